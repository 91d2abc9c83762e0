// Check item: one leaf entry of the client's module menu as the item lists hold it (d_tables in
// the check window, d_waitdeal, its first nine columns, in the pending-items window).
//
// Scripts work on the list's rows by column name; this struct is the read-out of one row for
// code that reports or compares items (the command-line front, tests). Columns without an
// initial value are null in a new row, so they are optional here.
#pragma once

#include <optional>
#include <string>

#include "platform/pb/dw/dw_engine.h"

namespace quality {

struct CheckItem {
  std::u16string ename;   // record-type key, stem of "d_<ename>" and "d_<ename>_f"
  std::u16string cname;   // title
  std::u16string cat;     // module name
  std::optional<double> catorder;
  std::optional<double> nameorder;  // menu content id: key of findings and rights
  std::optional<double> issingle;   // 0: list page; anything else: form page
  std::optional<std::u16string> toolbarstatus;
  std::optional<std::int32_t> isshow;
  double rowcount = 0;    // records (check run) or pending records (pending scan)
  // Check window only (d_tables); zero or empty for a d_waitdeal row.
  double errorcount = 0;
  std::optional<std::u16string> querycondition;
  double issave1 = 0;
  double issave3 = 0;
  std::optional<std::u16string> save1condition;
  std::optional<std::u16string> save3condition;
};

// Reads row `row` of an item list by column name; columns the list lacks stay at their
// defaults, and a null text reads as empty for ename, cname and cat.
CheckItem ReadCheckItem(const pb::DwEngine& list, long row);

}  // namespace quality
