// The client's bulk corrections: a popup menu over a record page, and the two sheet events that
// correct the records the current record page holds.
//
// The menu itself is the data-quality library's; the client only knows it as a menu to create,
// so the library (or whoever links both) installs its factory with InstallCorrectionMenu. A
// right-click (rbuttondown) on a record page's dw_1 then creates the menu, enables every item it
// offers, attaches it to the frame w_main, pops up its first item at the mouse and destroys the
// menu once the person has picked or dismissed. Nothing is popped while no factory is installed.
//
// The menu's two corrections post ue_xm_blank and ue_sfzh_x to the frame's active sheet. The
// client gives every sheet it opens (w_main::wf_open) these events: each runs over the rows of
// the current record page (guo_tabpg_now), changes what needs changing in its column and saves
// through the page's DataWindow on sqlca. On success the work is committed; on failure it is
// rolled back, the rows go back to what they held and the person is told so in a message box.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pb/ui/ui_menu.h"
#include "platform/pb/ui/ui_window.h"

namespace client {

class uo_tabpg_datawindow;

struct CorrectionMenu {
  // Creates the popup menu; its first item is the one popped up.
  std::function<std::unique_ptr<pb::ui::Menu>()> create;
  // Strips the blanks from a name. Empty: every U+0020 is removed.
  std::function<std::u16string(std::u16string_view)> remove_blanks;
};

// Installs (or, with an empty `create`, removes) the menu a record page pops up. Process-wide.
void InstallCorrectionMenu(CorrectionMenu menu);

// The right-click of a record page: pops the installed menu at (x, y) over the frame. Returns 1
// when a menu was popped, 0 when none is installed or no frame is open.
int PopCorrectionMenu(int x, int y);

// Gives `sheet` the user events ue_xm_blank and ue_sfzh_x (no arguments).
void AddCorrectionEvents(pb::ui::Window& sheet);

// The corrections behind the two events, on `page`'s rows in its primary buffer. The number of
// records changed and saved (0: nothing to change, nothing sent), or -1 when the save failed
// (rolled back; the rows hold their old values again and a message box said so).
//
// ue_sfzh_x: an identity-card number (column idcard) whose last character is a lowercase "x"
// gets an uppercase "X" there.
long CorrectIdCardX(uo_tabpg_datawindow& page);
// ue_xm_blank: the blanks go out of every name column the page's view has (personname,
// hostname, candidatename, membername, eldername).
long RemoveNameBlanks(uo_tabpg_datawindow& page);

}  // namespace client
