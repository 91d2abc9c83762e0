// The check-item list dw_head: the rights gate on every change of the current item, the
// selected-item handling (the drill-down page, the record list sharing the page's rows, the
// record-area caption, the findings narrowed to the item) and the click with its note reset.
#include "quality/frame/item_frame.h"
#include "quality/checkwindow/w_dorvex.h"

namespace quality {
namespace {

using pb::Value;

}  // namespace

long w_dorvex::dw_head_rowfocuschanging(long /*currentrow*/, long newrow) {
  // The nested move of the selected-item handling has passed the gate already.
  if (moving_row_) return 0;
  return ItemGateAllows(dw_head->engine(), newrow) ? 0 : 1;
}

void w_dorvex::dw_head_rowfocuschanged(long currentrow) {
  ItemRowFocusChanged({*dw_head, *dw_content, *dw_detail, *tab_1, *sle_degree, *gb_3, il_menuid,
                       is_ename, is_cname, moving_row_, [this](int row) { wf_open(row); }},
                      currentrow, {u"不合格记录", u"errorcount D"});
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
