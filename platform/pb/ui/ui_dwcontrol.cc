// The DataWindow control: the engine's hooks routed as the control's events.
//
// The hooks capture `this`: the engine is a member, so it never outlives the control; and a
// destroyed control answers every event with nothing, so the engine then decides alone.
#include "platform/pb/ui/ui_dwcontrol.h"

#include <algorithm>

namespace pb::ui {

DataWindowControl::DataWindowControl(std::u16string class_name, const DwRegistry* registry)
    : Control(std::move(class_name)), engine_(registry) {
  engine_.events.rowfocuschanging = [this](long currentrow, long newrow) {
    return static_cast<int>(
        TriggerEvent(u"rowfocuschanging", {Value::Long(currentrow), Value::Long(newrow)})
            .value_or(0));
  };
  engine_.events.rowfocuschanged = [this](long currentrow) {
    TriggerEvent(u"rowfocuschanged", {Value::Long(currentrow)});
  };
  // The row to show is kept, not the first row of the page: how many rows fit depends on the
  // control's size and the drawing, which may change before the next drawing.
  engine_.events.rowshown = [this](long row) { row_to_show_ = row; };
  // Other rows are not the page the person scrolled to: they start at the top.
  engine_.events.rowsreplaced = [this] {
    first_row_on_page_ = 1;
    row_to_show_ = 0;
  };
  engine_.events.itemchanged = [this](long row, int column, std::u16string_view data) {
    return static_cast<int>(
        TriggerEvent(u"itemchanged",
                     {Value::Long(row), Value::Long(column), Value::Text(std::u16string(data))})
            .value_or(0));
  };
}

DataWindowControl::~DataWindowControl() = default;

int DataWindowControl::SetDataObject(std::u16string_view name) {
  RecordWrite(*this, u"dataobject", Value::Text(std::u16string(name)));
  return engine_.SetDataObject(name);
}

void DataWindowControl::SetTitle(std::u16string_view t) {
  title_ = std::u16string(t);
  RecordWrite(*this, u"title", Value::Text(title_));
}

int DataWindowControl::SetRedraw(bool on) {
  Control::SetRedraw(on);
  return engine_.SetRedraw(on);
}

long DataWindowControl::Raise(std::u16string_view event, long row, int xpos, int ypos,
                              std::u16string_view dwo) {
  return TriggerEvent(event, {Value::Long(xpos), Value::Long(ypos), Value::Long(row),
                              Value::Text(std::u16string(dwo))})
      .value_or(0);
}

long DataWindowControl::Click(long row, int xpos, int ypos, std::u16string_view dwo) {
  if (!alive() || !Visible() || !Enabled()) return -1;
  const long answer = Raise(u"clicked", row, xpos, ypos, dwo);
  // The script may have closed the window: the control is then gone for good.
  if (alive() && answer == 0 && row > 0 && row <= engine_.RowCount() && row != engine_.GetRow()) {
    engine_.SetRow(row);
  }
  return answer;
}

long DataWindowControl::DoubleClick(long row, int xpos, int ypos, std::u16string_view dwo) {
  if (!alive() || !Visible() || !Enabled()) return -1;
  return Raise(u"doubleclicked", row, xpos, ypos, dwo);
}

long DataWindowControl::RButtonDown(long row, int xpos, int ypos, std::u16string_view dwo) {
  if (!alive() || !Visible() || !Enabled()) return -1;
  return Raise(u"rbuttondown", row, xpos, ypos, dwo);
}

void DataWindowControl::ScrollTo(long row) {
  first_row_on_page_ = std::max(row, 1L);
  row_to_show_ = 0;
}

int DataWindowControl::KeyTo(long row) {
  if (!alive() || !Visible() || !Enabled()) return -1;
  return engine_.ScrollToRow(row);
}

int DataWindowControl::Type(long row, DwCol column, std::u16string_view data) {
  if (!alive() || !Visible() || !Enabled()) return -1;
  return engine_.EditItem(row, column, data);
}

}  // namespace pb::ui
