// w_waitdeal: the pending-items window. It lists the check items (the leaf entries of the
// client's module menu); its check button scans every item for records waiting to be completed
// or handled, marks due affairs with the record state 8, lists each item's pending categories
// and the total, and opens an item's pending records in a hidden record page of the client
// behind the rights gate.
//
// The controls are created by the constructor in the window's creation order with their design
// values, owned by the window's control list for the window's life. Every member function
// REQUIRES the window to be open (its controls alive). The scripts live in several files of this
// folder: the frame (w_waitdeal.cc), the scan (scan.cc), the drill-down page (drilldown.cc), the
// item list (item_list.cc) and the category and record lists (records.cc).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pb/dw_engine.h"
#include "platform/pb/ui_control.h"
#include "platform/pb/ui_dwcontrol.h"
#include "platform/pb/ui_window.h"

namespace client {
class uo_button;
class uo_tab;
}  // namespace client

namespace quality {

class w_waitdeal : public pb::ui::Window {
 public:
  w_waitdeal();
  ~w_waitdeal() override;

  // controls (owned by the window's control list), in creation order:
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

  // instance variables
  std::int32_t il_originalw_head = 0, il_originalw_detail = 0, il_originalh_head = 0,
               il_originalh_content = 0;
  std::int32_t il_now = 0, il_menuid = 0;
  std::u16string is_ename, is_cname, is_issave;
  // The data store of the scan: each item's record view and pending records (created by open,
  // destroyed by close).
  std::unique_ptr<pb::DwEngine> id_content;

  // --- window functions ---------------------------------------------------------------------
  // Lays the controls out for w x h and leaves the window's own size alone. Returns 0.
  int resize(int w, int h);
  int Resize(std::int32_t w, std::int32_t h) override { return resize(w, h); }
  // The scan's item loop, from the row after il_now to the last item.
  void wf_check();
  // Filters id_content with `as_filter` and returns the rows left; appends the category
  // {il_menuid, as_msg, count, as_filter} when the count is not 0. A filter the data store
  // refuses counts 0.
  std::int32_t wf_check_filter(const std::u16string& as_filter, const std::u16string& as_msg);
  // Narrows id_content to the current item's pending records and retrieves: the count, 0 after
  // the "?.issave" box for a view without update table, negative when the view refused the
  // statement or the retrieval failed.
  std::int32_t wf_retrieve();
  // The deadline category of the current item, its marks with state 8, the save.
  void wf_recheck();
  void wf_recheck_filter(const std::u16string& as_filter, const std::u16string& as_msg);
  // Closes the selected drill-down page, if any.
  void wf_close();
  // Opens the drill-down page of item row `as_row` and selects it (it becomes
  // client::guo_tabpg_now). A page that cannot be opened is closed again: nothing is selected.
  void wf_open(int as_row);

  // --- event scripts (the controls' event chains call them) ---------------------------------
  void cb_check_clicked();
  long dw_head_rowfocuschanging(long currentrow, long newrow);
  void dw_head_rowfocuschanged(long currentrow);
  long dw_head_clicked(long row);
  void dw_detail_clicked(long row);
  void dw_content_clicked(int xpos, int ypos, long row, std::u16string_view dwo);
  void dw_content_passon(std::u16string_view event, int xpos, int ypos, long row,
                         std::u16string_view dwo);
  void dw_content_rowfocuschanged(long currentrow);
  void tab_1_selectionchanged(int oldindex, int newindex);

 private:
  void WireEvents();
  void OpenScript();
  void CloseScript();
  // Set while the selected-item handling makes its row current, so that the nested row change
  // neither asks the gate again nor opens the page twice.
  bool moving_row_ = false;
};

// Makes "w_waitdeal" openable through client::w_main::wf_open.
void RegisterPendingWindow();

}  // namespace quality
