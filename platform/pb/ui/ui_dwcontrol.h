// The DataWindow control: a control that owns a DataWindow engine and turns the engine's focus
// and edit hooks, and the user's clicks, into the control's events.
//
// Events (each a chain, ui_object.h): "rowfocuschanging"(currentrow, newrow), whose result 1
// refuses the row change; "rowfocuschanged"(currentrow); "itemchanged"(row, column, data),
// 0 accept, 1 reject, 2 reject silently; "clicked", "doubleclicked", "rbuttondown"(xpos, ypos,
// row, dwo) with dwo given as the name of the display object under the pointer. A control
// without a script for an event allows what the event would decide.
//
// A user's click runs "clicked"; when that answers 0 and hits a row that is not the current
// one, the row becomes current through the engine (so rowfocuschanging / rowfocuschanged run
// as for any row change). A click answered 1 keeps the current row.
#pragma once

#include <string>
#include <string_view>

#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/ui/ui_control.h"

namespace pb::ui {

class DataWindowControl : public Control {
 public:
  explicit DataWindowControl(std::u16string class_name = u"datawindow",
                             const DwRegistry* registry = &DwRegistry::Global());
  ~DataWindowControl() override;

  // The rows and everything done to them (Retrieve, SetItem, Filter, ShareData ...).
  DwEngine& engine() { return engine_; }
  const DwEngine& engine() const { return engine_; }

  // DataObject: recorded as "dataobject"; the engine's answer (1, or -1 for an unknown name).
  int SetDataObject(std::u16string_view name);
  const std::u16string& DataObject() const { return engine_.DataObject(); }
  // Title (recorded as "title").
  const std::u16string& Title() const { return title_; }
  void SetTitle(std::u16string_view t);

  // Redraw of the control and its engine, recorded.
  int SetRedraw(bool on) override;

  // The row the user scrolled to the top of the list (scroll bar or wheel; the current row
  // stays where it is, even off the page). 1 until the user scrolls, and again once the rows
  // are replaced (a new DataObject, Retrieve, Reset, Filter, Sort, ShareData).
  long FirstRowOnPage() const { return first_row_on_page_; }
  // The row the last SetRow / ScrollToRow / click / keyboard move made current, which the page
  // must show (moving the first row on the page just enough); 0 once the user scrolled since.
  long RowToShow() const { return row_to_show_; }

  // --- the user -----------------------------------------------------------------------------
  // Click in row `row` (0: outside the rows). Returns the clicked event's answer (0 when there
  // is no script).
  long Click(long row, int xpos = 0, int ypos = 0, std::u16string_view dwo = u"datawindow");
  long DoubleClick(long row, int xpos = 0, int ypos = 0, std::u16string_view dwo = u"datawindow");
  long RButtonDown(long row, int xpos = 0, int ypos = 0, std::u16string_view dwo = u"datawindow");
  // A keyboard move to `row`: the engine's ScrollToRow, with the focus events.
  int KeyTo(long row);
  // The user types `data` into row/column: the engine's EditItem (itemchanged runs).
  int Type(long row, DwCol column, std::u16string_view data);
  // The user scrolls the list so that `row` is the first row on the page (the drawing clamps
  // it to the rows). The current row stays; it is no longer pulled into view.
  void ScrollTo(long row);

 private:
  long Raise(std::u16string_view event, long row, int xpos, int ypos, std::u16string_view dwo);

  DwEngine engine_;
  std::u16string title_;
  long first_row_on_page_ = 1;
  long row_to_show_ = 0;
};

}  // namespace pb::ui
