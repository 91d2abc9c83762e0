// The item list dw_head: the rights gate on every change of the current item, the selected-item
// handling (drill-down page, record list sharing the page's rows, caption, the item's
// categories) and the click; and tab_1's page change, which sets the client's current page.
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/strings.h"
#include "platform/pb/ui_msgbox.h"
#include "quality/common/rights.h"
#include "quality/pending/w_waitdeal.h"

namespace quality {
namespace {

using pb::Value;

std::u16string TextOr(const Value& v) {
  return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
}

std::u16string Decimal(long n) { return pb::StringOf(Value::Long(static_cast<std::int32_t>(n))); }

}  // namespace

bool w_waitdeal::PassesGate(long row) {
  const pb::DwEngine& head = dw_head->engine();
  const std::int32_t ll_menuid = ItemId(head.GetItem(row, u"nameorder"));
  if (MayOpenItem(client::sqlca, ll_menuid, IsShow(head.GetItem(row, u"isshow")),
                  client::gl_userid)) {
    return true;
  }
  const std::u16string ls_disptitle = TextOr(head.GetItemString(row, u"cname"));
  pb::ui::MessageBox(u"提示信息", u"您没有操作【" + ls_disptitle + u"】的权限!");
  return false;
}

long w_waitdeal::dw_head_rowfocuschanging(long /*currentrow*/, long newrow) {
  // The nested move of the selected-item handling has passed the gate already.
  if (moving_row_) return 0;
  return PassesGate(newrow) ? 0 : 1;
}

void w_waitdeal::dw_head_rowfocuschanged(long currentrow) {
  if (currentrow <= 0 || moving_row_) return;
  pb::DwEngine& head = dw_head->engine();
  head.SelectRow(0, false);
  head.SelectRow(currentrow, true);
  if (head.GetRow() != currentrow) {
    moving_row_ = true;
    head.SetRow(currentrow);
    moving_row_ = false;
  }

  il_menuid = ItemId(head.GetItem(currentrow, u"nameorder"));
  is_ename = TextOr(head.GetItemString(currentrow, u"ename"));
  is_cname = TextOr(head.GetItemString(currentrow, u"cname"));

  if (sle_degree->Text().empty()) return;

  dw_content->SetRedraw(false);
  wf_open(static_cast<int>(currentrow));
  // Only a live page of this window's tab is shared: when the item's page could not be opened
  // the record list is emptied rather than showing the previous item's records.
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  if (page != nullptr && page->parent() == tab_1 && tab_1->IndexOf(*page) > 0) {
    dw_content->SetDataObject(page->dw_1->DataObject());
    page->dw_1->engine().ShareData(dw_content->engine());
    client::gf_dwinit(*dw_content);
  } else {
    dw_content->engine().ShareDataOff();
    dw_content->engine().Reset();
  }
  dw_content->engine().Modify(u"DataWindow.ReadOnly=yes");
  dw_content->SetRedraw(true);

  gb_3->SetText(u"【" + is_cname + u"】待办项目记录：共" + Decimal(dw_content->engine().RowCount()) +
                u"条");
  pb::DwEngine& detail = dw_detail->engine();
  detail.SetFilter(u"nameorder=" + Decimal(il_menuid));
  detail.Filter();
  detail.SetSort(u"rowcount D");
  detail.Sort();
}

long w_waitdeal::dw_head_clicked(long row) {
  if (row <= 0) return 0;
  pb::DwEngine& head = dw_head->engine();
  const long refused =
      dw_head
          ->TriggerEvent(u"rowfocuschanging",
                         {Value::Long(static_cast<std::int32_t>(head.GetRow())),
                          Value::Long(static_cast<std::int32_t>(row))})
          .value_or(0);
  if (refused != 0) return 1;
  // The click has passed the gate: the row change it makes does not ask again, and the
  // selected-item handling runs once, after the move.
  const long before = head.GetRow();
  moving_row_ = true;
  head.ScrollToRow(row);
  moving_row_ = false;
  if (head.GetRow() != before) {
    dw_head->TriggerEvent(u"rowfocuschanged", {Value::Long(static_cast<std::int32_t>(row))});
  }
  return 0;
}

void w_waitdeal::tab_1_selectionchanged(int /*oldindex*/, int newindex) {
  // A newindex that names no page leaves no current page rather than a dangling one.
  client::guo_tabpg_now =
      pb::ui::Ref<pb::ui::TabPage>(tab_1->Page(newindex)).As<client::uo_tabpg_datawindow>();
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  if (page == nullptr) return;
  page->dw_1->SetFocus();
  if (client::guo_tabpg_now.IsValid()) {
    client::guo_tabpg_now->dw_1->TriggerEvent(u"ue_rowcountchanged");
  }
}

}  // namespace quality
