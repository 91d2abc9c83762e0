// The drill-down page: wf_open opens the selected check item's records in a record page of the
// client inside the invisible tab_1, wf_close closes it again.
//
// A list page gets its list view's SELECT narrowed to the item's failing, template-matching,
// temporarily saved and migrated records (the drill-down copy of the query rewrite: splice
// first, escape the whole statement after); a form page keeps its form view's own SELECT. The
// page receives the item's toolbar status with positions 3, 5 and 8 set, and 4 set for a user
// without right factor 5.
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/strings.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/checkwindow/item_frame.h"
#include "quality/common/query_rewrite.h"
#include "quality/common/rights.h"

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

void w_dorvex::wf_close() { CloseSelectedPage(*tab_1); }

void w_dorvex::wf_open(int as_row) {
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
  if (!issingle.is_null() && pb::LongOf(issingle) == 0) {
    pb::ui::Ref<client::uo_tabpg_grid> luo_grid;
    tab_1->OpenTabWithParm(luo_grid, pb::ui::Parm(u"d_" + ls_stringpara), 0);
    if (luo_grid.IsValid() && luo_grid->opened()) {
      pb::DwEngine& dw = luo_grid->dw_1->engine();
      luo_grid->is_sql = dw.GetSQLSelect();
      const std::u16string ls_sql = DrillDownCondition(
          dw.Describe(u"DataWindow.Table.UpdateTable"),
          {TextOr(head.GetItemString(as_row, u"querycondition")),
           TextOr(head.GetItemString(as_row, u"save1condition")),
           TextOr(head.GetItemString(as_row, u"save3condition"))});
      dw.Modify(DrillDownRewrite(luo_grid->is_sql, ls_sql));
    }
    luo_dw = luo_grid;
  } else {
    pb::ui::Ref<client::uo_tabpg_form> luo_form;
    tab_1->OpenTabWithParm(luo_form, pb::ui::Parm(u"d_" + ls_stringpara + u"_f"), 0);
    luo_dw = luo_form;
  }

  // A record view the client does not know gives a page without a view: it is closed again and
  // nothing is selected, rather than a page that would show nothing as the item's records.
  if (!luo_dw.IsValid() || !luo_dw->opened()) {
    if (luo_dw.IsValid()) tab_1->CloseTab(*luo_dw);
    tab_1->SetRedraw(true);
    return;
  }

  luo_dw->ii_issingle = 1;
  luo_dw->ii_rowcount = luo_dw->dw_1->engine().Retrieve();
  luo_dw->SetText(ls_disptitle);
  luo_dw->dw_1->SetTag(pb::StringOf(Value::Long(ll_menuid)));
  luo_dw->is_stringpara = ls_stringpara;
  luo_dw->is_toolbarstatus = TextOr(ls_toolbarstatus);
  luo_dw->is_haverelation = u"0";
  luo_dw->dw_1->SetTitle(ls_disptitle);
  luo_dw->SetVisible(true);

  tab_1->SelectTab(*luo_dw);
  // The selection's handlers run scripts: the page is used only while it still lives.
  if (luo_dw.IsValid()) luo_dw->dw_1->SetFocus();
  tab_1->SetRedraw(true);
}

}  // namespace quality
