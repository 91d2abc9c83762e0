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
// The controls are created by the constructor in the window's creation order, with their
// design values; they are owned by the window's control list and live as long as the window.
// Every member function REQUIRES the window to be open (its controls alive).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pb/dw_engine.h"
#include "platform/pb/ui_control.h"
#include "platform/pb/ui_dwcontrol.h"
#include "platform/pb/ui_tab.h"
#include "platform/pb/ui_window.h"

namespace client {
class uo_button;
class uo_tab;
class uo_tabpg_datawindow;
}  // namespace client

namespace quality {

class w_dorvex : public pb::ui::Window {
 public:
  w_dorvex();
  ~w_dorvex() override;

  // controls (owned by the window's control list), in creation order:
  pb::ui::DataWindowControl* dw_note = nullptr;
  pb::ui::DataWindowControl* dw_dorvexcount = nullptr;
  pb::ui::DataWindowControl* dw_queryless = nullptr;
  pb::ui::DataWindowControl* dw_detail = nullptr;
  client::uo_button* cb_check = nullptr;
  pb::ui::HProgressBar* hpb_1 = nullptr;
  pb::ui::SingleLineEdit* sle_degree = nullptr;
  pb::ui::StaticText* st_1 = nullptr;
  pb::ui::DataWindowControl* dw_content = nullptr;
  pb::ui::GroupBox* gb_4 = nullptr;
  pb::ui::GroupBox* gb_2 = nullptr;
  pb::ui::GroupBox* gb_3 = nullptr;
  client::uo_tab* tab_1 = nullptr;
  pb::ui::DataWindowControl* dw_head = nullptr;
  pb::ui::GroupBox* gb_1 = nullptr;

  // instance variables of the window
  std::int32_t il_originalw_head = 0, il_originalw_detail = 0, il_originalh_head = 0,
               il_originalh_content = 0;
  std::int32_t il_now = 0, il_count = 0, il_menuid = 0, il_pc = 0, il_issavecount = 0,
               il_issavecount1 = 0;
  std::u16string is_ename, is_cname, is_issave;
  bool ib_notdo = false;
  // The check run's data store over the records of the item under check: created by the open
  // script without a DataWindow object, released by the close script.
  std::unique_ptr<pb::DwEngine> id_content;

  // --- window functions of the window (quality/checkwindow) ---------------------------------
  // The window's own resize function: lays the controls out for a client area of w x h and
  // leaves the window's own size alone. Returns 0.
  int resize(int w, int h);
  int Resize(std::int32_t w, std::int32_t h) override { return resize(w, h); }
  // Closes the drill-down page (when there is one) and forgets it.
  void wf_close();
  // Opens the drill-down page of item row `as_row` of dw_head and selects it (it becomes
  // client::guo_tabpg_now). When the page cannot be opened (its record view is unknown) nothing
  // is selected and tab_1 holds no page.
  void wf_open(int as_row);

  // --- event scripts of the controls ----------------------------------------------------------
  // They are the controls' event chains (the controls call them); public so that the check run
  // and tests can trigger them as scripts trigger events.
  // dw_head: the rights gate (1 refuses), the selected-item handling, the click (1 keeps the row).
  long dw_head_rowfocuschanging(long currentrow, long newrow);
  void dw_head_rowfocuschanged(long currentrow);
  long dw_head_clicked(long row);
  // dw_detail: the finding click (1 when the rights test refused the finding's item) and the
  // note of the current finding.
  long dw_detail_clicked(long row);
  void dw_detail_rowfocuschanged(long currentrow);
  // dw_content: the record list passes the user's actions on to the current page's dw_1.
  void dw_content_clicked(int xpos, int ypos, long row, std::u16string_view dwo);
  void dw_content_passon(std::u16string_view event, int xpos, int ypos, long row,
                         std::u16string_view dwo);
  void dw_content_rowfocuschanged(long currentrow);
  // tab_1: the selected page becomes client::guo_tabpg_now.
  void tab_1_selectionchanged(int oldindex, int newindex);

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
  void OpenScript();
  void CloseScript();
  // Set while the selected-item handling makes its row current, so that the nested row change
  // neither asks the gate again nor opens the page twice.
  bool moving_row_ = false;
};

// Makes "w_dorvex" openable through client::w_main::wf_open.
void RegisterCheckWindow();

// The script a click on cb_check runs, for every check window. Bound where the library is put
// together (quality::InstallCheckWindow binds the check run; a window's own tests bind their
// own or none); unbound, the click does nothing. Binding replaces the script bound before.
using CheckRunScript = std::function<void(w_dorvex&)>;
void BindCheckRun(CheckRunScript script);

}  // namespace quality
