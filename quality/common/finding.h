// Finding: one row of the check window's findings list (d_checks) or of the pending-items
// window's category list (d_dealitem, which has only nameorder, content, rowcount and
// condition).
//
// `condition` is a DataWindow filter over the records that `tablesql` returns ("" when the
// statement alone selects them); `isbright` 1 draws the row blue, any other value black.
#pragma once

#include <optional>
#include <string>

#include "platform/pb/dw/dw_engine.h"

namespace quality {

// The filter stored on findings that list no records: no row meets it.
inline constexpr std::u16string_view kNoRecordsCondition = u"isnull(today())";

struct Finding {
  std::optional<double> nameorder;  // the check item's nameorder
  std::u16string content;           // the message
  std::optional<double> errorcount;
  std::optional<double> rowcount;
  std::optional<double> isbright;   // initial value 1
  std::optional<std::u16string> condition;
  std::optional<std::u16string> tablesql;
  std::optional<std::u16string> note;
};

// Reads row `row` of a findings or category list by column name; columns the list lacks stay
// empty.
Finding ReadFinding(const pb::DwEngine& list, long row);

}  // namespace quality
