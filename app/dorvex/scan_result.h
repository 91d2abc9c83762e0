// A finished pending scan as plain values: read once from the pending-items window when the
// scan is over, then written as the text its user reads or as one JSON document.
#pragma once

#include <string>
#include <vector>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/run_result.h"
#include "platform/pb/core/value.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/pending/w_waitdeal.h"

namespace dorvex_cli {

struct ScanResult {
  // The day the scan counted due dates from. A scan stores nothing under a community, so
  // none is told.
  pb::Date today;

  std::vector<ListRow> items;  // the item list, in its order
  // Every category row, shown or filtered out, grouped by item in item-list order, each group
  // in list order: the window shows only the current item's rows, the result holds all.
  std::vector<ListRow> categories;
  std::u16string total;                         // the total as the window shows it
  std::u16string caption;                       // the record list's caption
  long records = 0;                             // rows of the record list
  std::vector<pb::ui::MessageBoxRecord> boxes;  // in the order shown
  std::vector<std::string> uncounted;           // "could not count ITEM: REASON", per item
};

ScanResult ReadScanResult(const quality::w_waitdeal& w,
                          std::vector<pb::ui::MessageBoxRecord> boxes);

std::string ScanText(const ScanResult& r);
Json ScanJson(const ScanResult& r);

}  // namespace dorvex_cli
