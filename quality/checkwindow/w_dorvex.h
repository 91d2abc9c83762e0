// w_dorvex: the data-quality check window. It lists the check items (the leaf entries of the
// client's module menu), runs the check over them, shows the findings with their notes and the
// statistics report, and opens an item's records in a hidden record page of the client.
//
// The window's own scripts (open/close, layout, drill-down page, list events, batch picker) live
// in quality/checkwindow, on the frame it shares with the pending-items window (quality/frame).
// The check run builds on the window: its window functions are declared here and defined in
// quality/checkrun, and nothing in this target calls them. The check button reaches the run
// through the script bound with BindCheckRun, so this target links without the run.
//
// The window is an item window (quality/frame) with three controls of its own: the note of the
// current finding, the statistics report and the list of template queries. Every member function
// REQUIRES the window to be open (its controls alive).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pb/ui/ui_dwcontrol.h"
#include "quality/frame/item_window.h"

namespace quality {

class w_dorvex : public ItemWindow {
 public:
  w_dorvex();
  ~w_dorvex() override;

  // the window's own controls (owned by the window's control list), created before the frame's:
  pb::ui::DataWindowControl* dw_note = nullptr;
  pb::ui::DataWindowControl* dw_dorvexcount = nullptr;
  pb::ui::DataWindowControl* dw_queryless = nullptr;

  // the window's own instance variables
  std::int32_t il_count = 0, il_pc = 0, il_issavecount = 0, il_issavecount1 = 0;
  bool ib_notdo = false;
  // Set by a check run in which no item that may hold records could be counted (each one's
  // record view failed): that run showed and stored no rate. Cleared by every run that starts.
  bool ib_uncounted = false;

  // --- window functions of the window (quality/checkwindow) ---------------------------------
  // Opens the drill-down page of item row `as_row` (its record view unknown: nothing selected,
  // tab_1 holds no page).
  void wf_open(int as_row) override;

  // --- event scripts of the controls ----------------------------------------------------------
  // dw_head: the click (1 keeps the row).
  long dw_head_clicked(long row) override;
  // dw_detail: the finding click (1 when the rights test refused the finding's item) and the
  // note of the current finding.
  long dw_detail_clicked(long row);
  void dw_detail_rowfocuschanged(long currentrow);
  void dw_content_clicked(int xpos, int ypos, long row, std::u16string_view dwo) override;
  void dw_content_passon(std::u16string_view event, int xpos, int ypos, long row,
                         std::u16string_view dwo) override;
  void dw_content_rowfocuschanged(long currentrow) override;
  void tab_1_selectionchanged(int oldindex, int newindex) override;

  // --- window functions of the check run (quality/checkrun) ---------------------------------
  void cb_check_clicked();  // the check button's clicked script (what InstallCheckWindow binds)
  void wf_check();
  std::int32_t wf_check_filter(const std::u16string& as_filter, const std::u16string& as_msg);
  std::int32_t wf_retrieve();
  void wf_recheck();
  void wf_recheck_filter(const std::u16string& as_filter, const std::u16string& as_msg,
                         bool ab_must);
  void wf_rowcount();
  std::int32_t wf_modelretrieve();
  std::int32_t wf_getcount(const std::u16string& as_where);
  std::int32_t wf_issave1();
  std::int32_t wf_save3();

 private:
  void NoteReset();
  void WireEvents();
  void OpenScript() override;
  // The findings list gives its lowest 500 to the note, the record list its right-most 800 to
  // the statistics report.
  void LayoutOwnControls() override;
};

// Makes "w_dorvex" openable through client::w_main::wf_open.
void RegisterCheckWindow();

// The script a click on cb_check runs, for every check window. Bound where the library is put
// together (quality::InstallCheckWindow binds the check run; a window's own tests bind their
// own or none); unbound, the click does nothing. Binding replaces the script bound before.
using CheckRunScript = std::function<void(w_dorvex&)>;
void BindCheckRun(CheckRunScript script);

}  // namespace quality
