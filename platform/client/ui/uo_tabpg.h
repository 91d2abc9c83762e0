// The client's record pages: uo_tabpg_datawindow and its two kinds uo_tabpg_grid (a record
// type's list view) and uo_tabpg_form (its form view), each with its DataWindow dw_1.
//
// A page is opened with OpenTabWithParm and the name of a record view as its parameter. While it
// is built (its constructor event) it gives dw_1 that view, looked up in the registry by name,
// and binds it to the client's connection sqlca. A page whose view is unknown opens without a
// view: opened() is false, dw_1 has no DataWindow object and retrieves nothing (-1), and the
// opener is expected to close it again.
//
// The variables are the ones the library writes (is_sql ... is_haverelation); the page reads
// them itself. ue_refreshtab brings the client's toolbar in line with is_toolbarstatus;
// dw_1's ue_rowcountchanged shows the row count (logged on the property recorder as
// "dw_1.ue_rowcountchanged"); ii_rowcount keeps what the opener stored.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_tab.h"

namespace client {

class uo_tabpg_datawindow : public pb::ui::TabPage {
 public:
  explicit uo_tabpg_datawindow(std::u16string class_name = u"uo_tabpg_datawindow");

  // The page's DataWindow; owned by the page's control list.
  pb::ui::DataWindowControl* dw_1 = nullptr;

  std::u16string is_sql;
  std::int16_t ii_issingle = 0;
  std::int32_t ii_rowcount = 0;  // 32-bit: a page can hold more than 32767 rows
  std::u16string is_stringpara;
  std::u16string is_toolbarstatus;
  std::u16string is_haverelation;

  // dw_1 holds the view named by the opening parameter.
  bool opened() const { return opened_; }

 private:
  bool opened_ = false;
};

class uo_tabpg_grid : public uo_tabpg_datawindow {
 public:
  uo_tabpg_grid() : uo_tabpg_datawindow(u"uo_tabpg_grid") {}
};

class uo_tabpg_form : public uo_tabpg_datawindow {
 public:
  uo_tabpg_form() : uo_tabpg_datawindow(u"uo_tabpg_form") {}
};

// gf_dwinit: prepares a DataWindow control that has just taken a record view (binds it to
// sqlca). Returns 1, or -1 when the control has no DataWindow object.
int gf_dwinit(pb::ui::DataWindowControl& dw);

}  // namespace client
