// The design helpers of the item windows' creation scripts (the check window and the
// pending-items window): both are a borderless maximized popup of the same design size whose
// controls are placed, fonted and grouped the same way. Each window keeps its own design values;
// only the way they are applied lives here.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/pb/ui/ui_control.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_window.h"

namespace quality::design {

// Registers the library's record views with the client once per process, before the first
// item window is created.
void EnsureLibraryViews();

// The item windows' own window properties: 3465 x 2060, no border, title bar or control menu,
// an empty title, maximized, the button-face back colour.
void SetItemWindow(pb::ui::Window& w);

// Places `c` at its design position; a tab order of 0 leaves the control out of the tab order.
void Geometry(pb::ui::Control& c, int x, int y, int w, int h, int tab_order);

// A font of `size` points in character set `charset` (134 is GB2312).
pb::ui::Font FontOf(int size, int charset);

// Adds a group box with its caption, position, back colour and 9-point font to `c` and returns
// it (owned by `c`).
pb::ui::GroupBox* AddGroupBox(pb::ui::ControlList& c, std::u16string name, std::u16string_view text,
                              int x, int y, int w, int h, int tab_order);

// Enables or disables the named buttons of the main window's toolbar; nothing without a main
// window.
void SetToolbar(std::initializer_list<std::pair<std::u16string_view, bool>> calls);

// The open script's shared part: the leaf entries of the module menu read through dw_detail
// (view "d_dorvex") into dw_head, dw_detail then given the window's own read-only view
// `detail_object`, the progress bar set for the items, and the record buttons of the toolbar
// disabled (close enabled).
void OpenItemFrame(pb::ui::DataWindowControl& dw_head, pb::ui::DataWindowControl& dw_detail,
                   pb::ui::HProgressBar& hpb_1, std::u16string_view detail_object);

// The close script's shared part: the client's current record page refreshes the toolbar;
// without one the record buttons are disabled.
void CloseItemFrame();

// A list narrower than its design width scrolls horizontally (split), a wider one does not.
void ScrollWhenNarrow(pb::ui::DataWindowControl& list, std::int32_t design_width);

}  // namespace quality::design
