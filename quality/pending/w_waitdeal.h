// w_waitdeal: the pending-items window. It lists the check items (the leaf entries of the
// client's module menu); its check button scans every item for records waiting to be completed
// or handled, marks due affairs with the record state 8, lists each item's pending categories
// and the total, and opens an item's pending records in a hidden record page of the client
// behind the rights gate.
//
// The window is an item window (quality/frame) with the frame's controls alone. Every member
// function REQUIRES the window to be open (its controls alive). The scripts live in several
// files of this folder: the design values and wiring (w_waitdeal.cc), the scan (scan.cc), the
// drill-down page (drilldown.cc), the item list (item_list.cc) and the category and record lists
// (records.cc).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quality/frame/item_window.h"

namespace quality {

class w_waitdeal : public ItemWindow {
 public:
  w_waitdeal();
  ~w_waitdeal() override;

  // --- window functions ---------------------------------------------------------------------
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
  // Opens the drill-down page of item row `as_row` and selects it (it becomes
  // client::guo_tabpg_now). A page that cannot be opened is closed again: nothing is selected.
  void wf_open(int as_row) override;

  // --- event scripts (the controls' event chains call them) ---------------------------------
  void cb_check_clicked();
  long dw_head_clicked(long row) override;
  void dw_detail_clicked(long row);
  void dw_content_clicked(int xpos, int ypos, long row, std::u16string_view dwo) override;
  void dw_content_passon(std::u16string_view event, int xpos, int ypos, long row,
                         std::u16string_view dwo) override;
  void dw_content_rowfocuschanged(long currentrow) override;
  void tab_1_selectionchanged(int oldindex, int newindex) override;

 private:
  void WireEvents();
  // The database's reason when the scan's reset of the person relations' states was refused.
  std::u16string reset_refused_;
};

// Makes "w_waitdeal" openable through client::w_main::wf_open.
void RegisterPendingWindow();

}  // namespace quality
