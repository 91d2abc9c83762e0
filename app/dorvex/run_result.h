// The pieces that a finished check and a finished pending scan share once they are read out of
// their window: a list row as plain values, and the message boxes as JSON.
#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/dorvex/cli_util.h"
#include "platform/pb/core/value.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/ui/ui_msgbox.h"

namespace dorvex_cli {

// One row of a list: whether the list shows it (or its filter hides it) and the columns that
// were read, by name, in the order they were asked for.
struct ListRow {
  bool listed = true;
  std::vector<std::pair<std::u16string_view, pb::Value>> columns;

  // The value of column `name`; null when it was not read.
  const pb::Value& operator[](std::u16string_view name) const;
};

// Row `row` of `dw` in `buf`. REQUIRES the names in `columns` to outlive the row.
ListRow ReadListRow(const pb::DwEngine& dw, long row, pb::DwBuffer buf,
                    std::span<const std::u16string_view> columns);

// The columns of `row` as one JSON object, in their order.
Json JsonOf(const ListRow& row);

// The boxes in the order shown: title, text, icon, buttons, default and answer of each.
Json MessagesJson(const std::vector<pb::ui::MessageBoxRecord>& boxes);

}  // namespace dorvex_cli
