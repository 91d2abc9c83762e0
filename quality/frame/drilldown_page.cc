// The drill-down page shared by the check window and the pending-items window (see the header).
#include "quality/frame/drilldown_page.h"

#include <cstdint>
#include <string>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/core/strings.h"
#include "quality/common/rights.h"

namespace quality {
namespace {

using pb::Value;

std::u16string TextOr(const Value& v) {
  return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
}

}  // namespace

void OpenDrillDownPage(client::uo_tab& tab_1, const pb::DwEngine& head, int as_row, bool list,
                       const NarrowListPage& narrow) {
  const std::int32_t ll_menuid = ItemId(head.GetItem(as_row, u"nameorder"));
  const std::u16string ls_stringpara = pb::Trim(TextOr(head.GetItemString(as_row, u"ename")));
  const std::u16string ls_disptitle = TextOr(head.GetItemString(as_row, u"cname"));
  const Value ls_toolbarstatus = DrillDownToolbarStatus(
      client::sqlca, head.GetItemString(as_row, u"toolbarstatus"), ll_menuid, client::gl_userid);

  tab_1.SetRedraw(false);
  pb::ui::Ref<client::uo_tabpg_datawindow> luo_dw;
  bool narrowed = true;
  if (list) {
    pb::ui::Ref<client::uo_tabpg_grid> luo_grid;
    tab_1.OpenTabWithParm(luo_grid, pb::ui::Parm(u"d_" + ls_stringpara), 0);
    if (luo_grid.IsValid() && luo_grid->opened()) {
      luo_grid->is_sql = luo_grid->dw_1->engine().GetSQLSelect();
      narrowed = narrow(*luo_grid);
    }
    luo_dw = luo_grid;
  } else {
    pb::ui::Ref<client::uo_tabpg_form> luo_form;
    tab_1.OpenTabWithParm(luo_form, pb::ui::Parm(u"d_" + ls_stringpara + u"_f"), 0);
    luo_dw = luo_form;
  }

  // A record view the client does not know gives a page without a view: it is closed again and
  // nothing is selected, rather than a page that would show nothing as the item's records.
  if (!luo_dw.IsValid() || !luo_dw->opened()) {
    if (luo_dw.IsValid()) tab_1.CloseTab(*luo_dw);
    tab_1.SetRedraw(true);
    return;
  }

  luo_dw->ii_issingle = 1;
  const long rows = narrowed ? luo_dw->dw_1->engine().Retrieve() : -1;
  luo_dw->ii_rowcount = static_cast<decltype(luo_dw->ii_rowcount)>(rows);
  luo_dw->SetText(ls_disptitle);
  luo_dw->dw_1->SetTag(pb::StringOf(Value::Long(ll_menuid)));
  luo_dw->is_stringpara = ls_stringpara;
  luo_dw->is_toolbarstatus = TextOr(ls_toolbarstatus);
  // Assigned as one character: GCC 12 warns a false overlap (-Wrestrict) on the literal here.
  luo_dw->is_haverelation.assign(1, u'0');
  luo_dw->dw_1->SetTitle(ls_disptitle);
  luo_dw->SetVisible(true);

  tab_1.SelectTab(*luo_dw);
  // The selection's handlers run scripts: the page is used only while it still lives.
  if (luo_dw.IsValid()) luo_dw->dw_1->SetFocus();
  tab_1.SetRedraw(true);
}

}  // namespace quality
