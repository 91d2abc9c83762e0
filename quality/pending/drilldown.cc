// The pending drill-down page: wf_open opens an item's records in a record page of the client
// inside the invisible tab_1, wf_close closes it again.
//
// A list page's SELECT is narrowed to the records in the states 1, 2, 3 and 8 (the drill-down
// copy of the query rewrite: splice first, escape the whole statement after); a form page keeps
// its form view's own SELECT. A list view without an update table, or a statement the page
// refuses, would show every record of the view as pending: such a page retrieves nothing and
// receives -1 as its row count, as a refused statement's retrieval answers.
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/strings.h"
#include "quality/checkwindow/item_frame.h"
#include "quality/common/query_rewrite.h"
#include "quality/common/rights.h"
#include "quality/pending/pending_conditions.h"
#include "quality/pending/w_waitdeal.h"

namespace quality {
namespace {

using pb::Value;

std::u16string TextOr(const Value& v) {
  return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
}

}  // namespace

void w_waitdeal::wf_close() { CloseSelectedPage(*tab_1); }

void w_waitdeal::wf_open(int as_row) {
  wf_close();

  const pb::DwEngine& head = dw_head->engine();
  const std::int32_t ll_menuid = ItemId(head.GetItem(as_row, u"nameorder"));
  const Value issingle = head.GetItemNumber(as_row, u"issingle");
  const std::u16string ls_stringpara = pb::Trim(TextOr(head.GetItemString(as_row, u"ename")));
  const std::u16string ls_disptitle = TextOr(head.GetItemString(as_row, u"cname"));
  const Value ls_toolbarstatus = DrillDownToolbarStatus(
      client::sqlca, head.GetItemString(as_row, u"toolbarstatus"), ll_menuid, client::gl_userid);

  tab_1->SetRedraw(false);
  pb::ui::Ref<client::uo_tabpg_datawindow> luo_dw;
  bool narrowed = true;
  if (!issingle.is_null() && issingle.number() == 0) {
    pb::ui::Ref<client::uo_tabpg_grid> luo_grid;
    tab_1->OpenTabWithParm(luo_grid, pb::ui::Parm(u"d_" + ls_stringpara), 0);
    if (luo_grid.IsValid() && luo_grid->opened()) {
      pb::DwEngine& dw = luo_grid->dw_1->engine();
      luo_grid->is_sql = dw.GetSQLSelect();
      const std::u16string table = dw.Describe(u"DataWindow.Table.UpdateTable");
      narrowed = table != u"?" && table != u"!" &&
                 dw.Modify(DrillDownRewrite(luo_grid->is_sql, DrillDownStateCondition(table)))
                     .empty();
    }
    luo_dw = luo_grid;
  } else {
    pb::ui::Ref<client::uo_tabpg_form> luo_form;
    tab_1->OpenTabWithParm(luo_form, pb::ui::Parm(u"d_" + ls_stringpara + u"_f"), 0);
    luo_dw = luo_form;
  }

  // A record view the client does not know gives a page without a view: it is closed again and
  // nothing is selected.
  if (!luo_dw.IsValid() || !luo_dw->opened()) {
    if (luo_dw.IsValid()) tab_1->CloseTab(*luo_dw);
    tab_1->SetRedraw(true);
    return;
  }

  pb::DwEngine& dw = luo_dw->dw_1->engine();
  luo_dw->ii_issingle = 1;
  const long rows = narrowed ? dw.Retrieve() : -1;
  luo_dw->ii_rowcount = static_cast<decltype(luo_dw->ii_rowcount)>(rows);
  luo_dw->SetText(ls_disptitle);
  luo_dw->dw_1->SetTag(pb::StringOf(Value::Long(ll_menuid)));
  luo_dw->is_stringpara = ls_stringpara;
  luo_dw->is_toolbarstatus = TextOr(ls_toolbarstatus);
  luo_dw->is_haverelation.assign(1, u'0');
  luo_dw->dw_1->SetTitle(ls_disptitle);
  luo_dw->SetVisible(true);

  tab_1->SelectTab(*luo_dw);
  // The selection's handlers run scripts: the page is used only while it still lives.
  if (luo_dw.IsValid()) luo_dw->dw_1->SetFocus();
  tab_1->SetRedraw(true);
}

}  // namespace quality
