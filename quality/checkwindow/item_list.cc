// The check-item list dw_head's click with its note reset (the gate and the selected-item
// handling are the frame's).
#include "quality/checkwindow/w_dorvex.h"

namespace quality {
namespace {

using pb::Value;

}  // namespace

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
