// The check-item list dw_head: the rights gate on every change of the current item, the
// selected-item handling (the drill-down page, the record list sharing the page's rows, the
// record-area caption, the findings narrowed to the item) and the click with its note reset.
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/strings.h"
#include "platform/pb/ui_msgbox.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/common/rights.h"

namespace quality {
namespace {

using pb::Value;

std::u16string TextOr(const Value& v) {
  return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
}

}  // namespace

long w_dorvex::dw_head_rowfocuschanging(long /*currentrow*/, long newrow) {
  // The nested move of the selected-item handling has passed the gate already.
  if (moving_row_) return 0;
  const pb::DwEngine& head = dw_head->engine();
  const std::int32_t ll_menuid = ItemId(head.GetItem(newrow, u"nameorder"));
  if (MayOpenItem(client::sqlca, ll_menuid, IsShow(head.GetItem(newrow, u"isshow")),
                  client::gl_userid)) {
    return 0;
  }
  const std::u16string ls_disptitle = TextOr(head.GetItemString(newrow, u"cname"));
  pb::ui::MessageBox(u"提示信息", u"您没有操作【" + ls_disptitle + u"】的权限!");
  return 1;
}

void w_dorvex::dw_head_rowfocuschanged(long currentrow) {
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
  // Only a page of this window's tab is shared: when the item's page could not be opened the
  // record list is emptied instead of showing the previous item's records under this caption.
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

  gb_3->SetText(u"【" + is_cname + u"】不合格记录：共" +
                pb::StringOf(Value::Long(static_cast<std::int32_t>(dw_content->engine().RowCount()))) +
                u"条");
  pb::DwEngine& detail = dw_detail->engine();
  detail.SetFilter(u"nameorder=" + pb::StringOf(Value::Long(il_menuid)));
  detail.Filter();
  detail.SetSort(u"errorcount D");
  detail.Sort();
}

long w_dorvex::dw_head_clicked(long row) {
  if (row <= 0) return 0;
  pb::DwEngine& head = dw_head->engine();
  const long allowed =
      dw_head->TriggerEvent(u"rowfocuschanging", {Value::Long(static_cast<std::int32_t>(head.GetRow())),
                                                  Value::Long(static_cast<std::int32_t>(row))})
          .value_or(0);
  if (allowed == 0) {
    head.ScrollToRow(row);
    NoteReset();
    return 0;
  }
  NoteReset();
  return 1;
}

void w_dorvex::NoteReset() {
  if (dw_note->engine().RowCount() < 1) return;
  dw_note->engine().SetItem(1, u"note", Value::Text(u""));
  if (dw_detail->engine().RowCount() >= 1) {
    dw_detail->TriggerEvent(u"rowfocuschanged", {Value::Long(1)});
  }
}

}  // namespace quality
