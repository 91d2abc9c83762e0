// The pending drill-down page: wf_open opens an item's records in a record page of the client
// inside the invisible tab_1 (the frame's wf_close closes it again).
//
// A list page's SELECT is narrowed to the records in the states 1, 2, 3 and 8 (the drill-down
// copy of the query rewrite: splice first, escape the whole statement after); a form page keeps
// its form view's own SELECT. A list view without an update table, or a statement the page
// refuses, would show every record of the view as pending: such a page retrieves nothing and
// receives -1 as its row count, as a refused statement's retrieval answers.
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/core/strings.h"
#include "quality/common/query_rewrite.h"
#include "quality/frame/drilldown_page.h"
#include "quality/pending/pending_conditions.h"
#include "quality/pending/w_waitdeal.h"

namespace quality {
using pb::Value;

void w_waitdeal::wf_open(int as_row) {
  wf_close();

  const pb::DwEngine& head = dw_head->engine();
  const Value issingle = head.GetItemNumber(as_row, u"issingle");
  const bool list = !issingle.is_null() && issingle.number() == 0;
  OpenDrillDownPage(*tab_1, head, as_row, list, [](client::uo_tabpg_grid& grid) {
    pb::DwEngine& dw = grid.dw_1->engine();
    const std::u16string table = dw.Describe(u"DataWindow.Table.UpdateTable");
    return table != u"?" && table != u"!" &&
           dw.Modify(DrillDownRewrite(grid.is_sql, DrillDownStateCondition(table))).empty();
  });
}

}  // namespace quality
