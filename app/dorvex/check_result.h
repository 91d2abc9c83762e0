// A finished check as plain values: read once from the check window when the run is over, then
// written as the text a clerk reads or as one JSON document. Nothing here looks at the window
// again, so both forms show the same run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/run_result.h"
#include "platform/pb/core/value.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/checkwindow/w_dorvex.h"

namespace dorvex_cli {

struct CheckResult {
  // What the run used: the day ages and due dates count from, the batch chosen in the picker
  // and the community its score is stored under.
  pb::Date today;
  std::int32_t batch = 0;
  std::u16string community;

  std::vector<ListRow> items;     // shown ones first in their order, then the filtered ones
  std::vector<ListRow> findings;  // item by item in the order of `items`, strays last
  ListRow report;                 // the statistics report's one row
  std::u16string rate;            // the pass rate as the window shows it
  std::vector<pb::ui::MessageBoxRecord> boxes;  // in the order shown
  bool none_counted = false;                    // no item could be counted: there is no rate
  std::vector<std::string> uncounted;           // "could not count ITEM: REASON", per item
};

CheckResult ReadCheckResult(const quality::w_dorvex& w, std::vector<pb::ui::MessageBoxRecord> boxes,
                            std::int32_t batch);

std::string CheckText(const CheckResult& r);
Json CheckJson(const CheckResult& r);

}  // namespace dorvex_cli
