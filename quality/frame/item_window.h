// ItemWindow: what the check window w_dorvex and the pending-items window w_waitdeal are both
// made of. Each lists the check items (the leaf entries of the client's module menu) in dw_head,
// shows what it found per item in dw_detail and opens an item's records in a hidden record page
// of the client inside tab_1, shared into the record list dw_content; a progress row (hpb_1,
// st_1, sle_degree, cb_check) and four group boxes frame them.
//
// The frame owns what the two windows do alike: the twelve controls with their design values
// (each window's own values come in through FrameDesign), the instance variables both hold, the
// open and close scripts' shared part, the layout of the shared controls, the rights gate of the
// item list, the selected-item handling, the closing of the drill-down page and the wiring of
// the shared events to the scripts. What each window does apart (its own controls, how its page
// opens, the clicks on its lists, the check button) it keeps in its own class.
//
// The controls are owned by the window's control list and live as long as the window. Every
// member function REQUIRES the window to be open (its controls alive).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/ui/ui_control.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_window.h"

namespace client {
class uo_button;
class uo_tab;
}  // namespace client

namespace quality {

// The rights gate for item row `row` of the item list `head`: true when the current user may
// open the item, otherwise the refusal box is shown and false returned.
bool ItemGateAllows(const pb::DwEngine& head, long row);

// The design values in which the two windows' frames differ. The texts are literals (they stay
// valid for the program's life).
struct FrameDesign {
  std::u16string_view detail_object;  // dw_detail's DataWindow object
  int detail_height;                  // dw_detail's design height
  int progress_width;                 // hpb_1's design width
  std::u16string_view rate_text;      // st_1's text, x and width
  int rate_x, rate_width;
  std::u16string_view head_object;  // dw_head's DataWindow object
  // The title of dw_detail, dw_content and dw_head; empty keeps the control's own.
  std::u16string_view list_title;
  // The record area's caption reads "【<item>】" + records + "：共<n>条" (gb_3's design text is
  // records + "："); the findings of the selected item are sorted by finding_sort.
  std::u16string_view records;
  std::u16string_view finding_sort;
};

class ItemWindow : public pb::ui::Window {
 public:
  ~ItemWindow() override;

  // the frame's controls (owned by the window's control list), in creation order, after the
  // controls a window creates before them:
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

  // instance variables both windows hold
  std::int32_t il_originalw_head = 0, il_originalw_detail = 0, il_originalh_head = 0,
               il_originalh_content = 0;
  std::int32_t il_now = 0, il_menuid = 0;
  std::u16string is_ename, is_cname, is_issave;
  // The window's data store over the records of the item at hand: created by the open script
  // without a DataWindow object, released by the close script.
  std::unique_ptr<pb::DwEngine> id_content;
  // The items the last run of the check button could not count (their record view, a count or
  // a write the count rests on failed), in the order met, with the database's reason where it
  // gave one. Their counts take no part in the run's rate or total. Emptied when a run starts.
  struct UncountedItem {
    std::u16string ename, reason;
  };
  std::vector<UncountedItem> uncounted;

  // --- window functions ---------------------------------------------------------------------
  // The window's resize function: lays the controls out for a client area of w x h and leaves
  // the window's own size alone. Returns 0.
  int resize(int w, int h);
  int Resize(std::int32_t w, std::int32_t h) override { return resize(w, h); }
  // Closes the drill-down page (when there is one) and forgets it.
  void wf_close();
  // Opens the drill-down page of item row `as_row` of dw_head and selects it (it becomes
  // client::guo_tabpg_now). When the page cannot be opened nothing is selected.
  virtual void wf_open(int as_row) = 0;

  // --- event scripts of the frame's controls --------------------------------------------------
  // The controls' event chains call them; public so that scripts and tests can trigger them.
  // dw_head: the rights gate (1 refuses), the selected-item handling (the row made current, the
  // item read, its drill-down page opened and shared into the record list, the record-area
  // caption, the findings narrowed to the item), the click (1 keeps the row).
  long dw_head_rowfocuschanging(long currentrow, long newrow);
  void dw_head_rowfocuschanged(long currentrow);
  virtual long dw_head_clicked(long row) = 0;
  // dw_content: the record list passes the user's actions on to the current page's dw_1.
  virtual void dw_content_clicked(int xpos, int ypos, long row, std::u16string_view dwo) = 0;
  virtual void dw_content_passon(std::u16string_view event, int xpos, int ypos, long row,
                                 std::u16string_view dwo) = 0;
  virtual void dw_content_rowfocuschanged(long currentrow) = 0;
  // tab_1: the selected page becomes client::guo_tabpg_now.
  virtual void tab_1_selectionchanged(int oldindex, int newindex) = 0;

 protected:
  // A borderless maximized popup of the item windows' design size; the library's record views
  // are registered with the client before the first item window exists.
  ItemWindow(std::u16string name, const FrameDesign& design);

  // Adds the frame's twelve controls to the control list, in their creation order. REQUIRES:
  // called once, by the window's constructor, where its creation script creates them.
  void CreateFrameControls();
  // Wires open, close and resize to the scripts below and the frame's events to the event
  // scripts above. REQUIRES: the frame's controls exist.
  void WireFrameEvents();

  // The open script: tab_1's first page, the layout bases, the item list read from the module
  // menu, dw_detail given its own view, the progress bar set for the items, the record buttons
  // of the toolbar disabled and id_content created. A window that does more calls it first.
  virtual void OpenScript();
  // The close script: id_content released and the toolbar left to the client's current page.
  virtual void CloseScript();
  // The rows of the layout for the window's own controls, after the frame's rows and before the
  // lists' scroll bars are set.
  virtual void LayoutOwnControls() {}

  // Set while the selected-item handling makes its row current, so that the nested row change
  // neither asks the gate again nor opens the page twice.
  bool moving_row_ = false;

 private:
  const FrameDesign design_;
};

}  // namespace quality
