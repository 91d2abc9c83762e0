// The item-list frame shared by the check window and the pending-items window (see the header).
#include "quality/frame/item_frame.h"

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/strings.h"
#include "platform/pb/ui_msgbox.h"
#include "quality/common/rights.h"

namespace quality {
namespace {

using pb::Value;

// Null and non-text values become an empty string, so callers can join the result into captions
// and messages without checking.
std::u16string TextOr(const Value& v) {
  return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
}

std::u16string Decimal(long n) { return pb::StringOf(Value::Long(static_cast<std::int32_t>(n))); }

}  // namespace

bool ItemGateAllows(const pb::DwEngine& head, long row) {
  const std::int32_t ll_menuid = ItemId(head.GetItem(row, u"nameorder"));
  // The decision rests on the item's id, its isshow flag and the current user. The name is read
  // only after a refusal, for the message.
  if (MayOpenItem(client::sqlca, ll_menuid, IsShow(head.GetItem(row, u"isshow")),
                  client::gl_userid)) {
    return true;
  }
  const std::u16string ls_disptitle = TextOr(head.GetItemString(row, u"cname"));
  pb::ui::MessageBox(u"提示信息", u"您没有操作【" + ls_disptitle + u"】的权限!");
  return false;
}

void ItemRowFocusChanged(const ItemListFrame& w, long currentrow, const ItemListTexts& texts) {
  // A row of 0 or less means there is no current row. The flag stops the nested event that SetRow
  // raises below from running the handling twice.
  if (currentrow <= 0 || w.moving_row) return;
  pb::DwEngine& head = w.dw_head.engine();
  // Row 0 stands for all rows, so the old highlight is cleared before the new row gets its own.
  head.SelectRow(0, false);
  head.SelectRow(currentrow, true);
  if (head.GetRow() != currentrow) {
    w.moving_row = true;
    head.SetRow(currentrow);
    w.moving_row = false;
  }

  // The frame is const but holds references, so these assignments write the window's own
  // variables.
  w.il_menuid = ItemId(head.GetItem(currentrow, u"nameorder"));
  w.is_ename = TextOr(head.GetItemString(currentrow, u"ename"));
  w.is_cname = TextOr(head.GetItemString(currentrow, u"cname"));

  // With an empty sle_degree the item is still highlighted and remembered, but no page opens and
  // the caption and findings keep their state.
  if (w.sle_degree.Text().empty()) return;

  pb::ui::DataWindowControl& content = w.dw_content;
  content.SetRedraw(false);
  w.wf_open(static_cast<int>(currentrow));
  // Only a page of this window's tab is shared: when the item's page could not be opened the
  // record list is emptied instead of showing the previous item's records under this caption.
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  if (page != nullptr && page->parent() == &w.tab_1 && w.tab_1.IndexOf(*page) > 0) {
    content.SetDataObject(page->dw_1->DataObject());
    page->dw_1->engine().ShareData(content.engine());
    client::gf_dwinit(content);
  } else {
    // Sharing ends before the reset, so that the reset empties this list alone and not the rows of
    // a page it was sharing.
    content.engine().ShareDataOff();
    content.engine().Reset();
  }
  // Repeated for each item because the branch above may have loaded a new object.
  content.engine().Modify(u"DataWindow.ReadOnly=yes");
  content.SetRedraw(true);

  w.gb_3.SetText(u"【" + w.is_cname + u"】" + std::u16string(texts.records) + u"：共" +
                 Decimal(content.engine().RowCount()) + u"条");
  pb::DwEngine& detail = w.dw_detail.engine();
  // SetFilter only stores the expression and Filter applies it: id 12 gives "nameorder=12".
  detail.SetFilter(u"nameorder=" + Decimal(w.il_menuid));
  detail.Filter();
  detail.SetSort(texts.finding_sort);
  detail.Sort();
}

void CloseSelectedPage(client::uo_tab& tab_1) {
  const int selected = tab_1.SelectedTab();
  if (selected <= 0) return;
  if (pb::ui::TabPage* page = tab_1.Page(selected)) tab_1.CloseTab(*page);
}

}  // namespace quality
