// The category list dw_detail and the record list dw_content: a chosen category filters the
// record list (behind the rights gate of the category's item), and the record list keeps the
// hidden page's DataWindow on the record the user sees and hands the user's clicks on to it.
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/core/strings.h"
#include "quality/common/rights.h"
#include "quality/pending/w_waitdeal.h"

namespace quality {
namespace {

using pb::Value;

std::u16string TextOr(const Value& v) {
  return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
}

pb::ui::EventArgs MouseArgs(int xpos, int ypos, long row, std::u16string_view dwo) {
  return {Value::Long(xpos), Value::Long(ypos), Value::Long(static_cast<std::int32_t>(row)),
          Value::Text(std::u16string(dwo))};
}

}  // namespace

void w_waitdeal::dw_detail_clicked(long row) {
  if (row <= 0) return;
  pb::DwEngine& detail = dw_detail->engine();
  if (row > detail.RowCount()) return;

  // The category's records are the item's records: the item's gate comes first, as for a
  // change of the current item.
  const std::int32_t item = ItemId(detail.GetItem(row, u"nameorder"));
  pb::DwEngine& head = dw_head->engine();
  const long item_row =
      head.Find(u"nameorder=" + pb::StringOf(Value::Long(item)), 1, head.RowCount());
  if (item_row <= 0 || !ItemGateAllows(dw_head->engine(), item_row)) return;

  detail.SelectRow(0, false);
  detail.SelectRow(row, true);
  detail.SetRow(row);
  const std::u16string condition = TextOr(detail.GetItemString(row, u"condition"));

  pb::DwEngine& content = dw_content->engine();
  dw_content->SetRedraw(false);
  content.SetFilter(condition);
  content.Filter();
  dw_content->SetRedraw(true);
  gb_3->SetText(u"【" + is_cname + u"】待办项目记录：共" +
                pb::StringOf(Value::Long(static_cast<std::int32_t>(content.RowCount()))) + u"条");
}

void w_waitdeal::dw_content_clicked(int xpos, int ypos, long row, std::u16string_view dwo) {
  if (row > 0) dw_content->engine().ScrollToRow(row);
  if (client::guo_tabpg_now.IsValid()) {
    client::guo_tabpg_now->dw_1->TriggerEvent(u"clicked", MouseArgs(xpos, ypos, row, dwo));
  }
}

void w_waitdeal::dw_content_passon(std::u16string_view event, int xpos, int ypos, long row,
                                   std::u16string_view dwo) {
  if (client::guo_tabpg_now.IsValid()) {
    client::guo_tabpg_now->dw_1->TriggerEvent(event, MouseArgs(xpos, ypos, row, dwo));
  }
}

void w_waitdeal::dw_content_rowfocuschanged(long currentrow) {
  if (currentrow <= 0) return;
  if (client::guo_tabpg_now.IsValid()) client::guo_tabpg_now->dw_1->engine().ScrollToRow(currentrow);
  if (pb::Right(dw_content->DataObject(), 2) != u"_f") {
    pb::DwEngine& content = dw_content->engine();
    content.SelectRow(0, false);
    content.SelectRow(currentrow, true);
    content.SetRow(currentrow);
  }
}

}  // namespace quality
