// The drill-down page: wf_open opens the selected check item's records in a record page of the
// client inside the invisible tab_1 (the frame's wf_close closes it again).
//
// A list page gets its list view's SELECT narrowed to the item's failing, template-matching,
// temporarily saved and migrated records (the drill-down copy of the query rewrite: splice
// first, escape the whole statement after); a form page keeps its form view's own SELECT. The
// page receives the item's toolbar status with positions 3, 5 and 8 set, and 4 set for a user
// without right factor 5. A narrowing the page refuses would leave it on the whole list view,
// every record of it shown as failing: such a page retrieves nothing and receives -1 as its row
// count, as a refused statement's retrieval answers.
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/core/strings.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/common/query_rewrite.h"
#include "quality/frame/drilldown_page.h"

namespace quality {
namespace {

using pb::Value;

std::u16string TextOr(const Value& v, std::u16string fallback = u"") {
  return v.is_null() || v.kind() != pb::Kind::Text ? fallback : v.text();
}

// "( T.issave = 4 " and " or " + c + " " for each stored condition that is not blank.
std::u16string DrillDownCondition(std::u16string_view update_table,
                                  std::initializer_list<std::u16string_view> stored) {
  std::u16string condition = u"( " + std::u16string(update_table) + u".issave = 4 ";
  for (std::u16string_view c : stored) {
    if (pb::Trim(c).empty()) continue;
    condition += u" or " + std::u16string(c) + u" ";
  }
  return condition;
}

}  // namespace

void w_dorvex::wf_open(int as_row) {
  wf_close();

  const pb::DwEngine& head = dw_head->engine();
  const Value issingle = head.GetItemNumber(as_row, u"issingle");
  const bool list = !issingle.is_null() && pb::LongOf(issingle) == 0;
  OpenDrillDownPage(*tab_1, head, as_row, list, [&head, as_row](client::uo_tabpg_grid& grid) {
    pb::DwEngine& dw = grid.dw_1->engine();
    const std::u16string ls_sql = DrillDownCondition(
        dw.Describe(u"DataWindow.Table.UpdateTable"),
        {TextOr(head.GetItemString(as_row, u"querycondition")),
         TextOr(head.GetItemString(as_row, u"save1condition")),
         TextOr(head.GetItemString(as_row, u"save3condition"))});
    return dw.Modify(DrillDownRewrite(grid.is_sql, ls_sql)).empty();
  });
}

}  // namespace quality
