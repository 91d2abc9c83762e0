// The window renderer: a window as the platform draws it, written as one HTML page.
//
// RenderPage is a pure function of the window's state (its properties, its controls' properties
// and the rows of its DataWindows): the same window gives the same bytes, so pages can be kept
// as golden files and compared byte for byte. The page is self-contained: HTML and CSS with
// inline SVG, no script, nothing fetched; a browser shows it as it is.
//
// What is drawn: the window at its position on a desktop, with its frame and title bar when it
// has them (a frame window also with the workspace where its sheets sit and its microhelp
// line), and its visible controls in their geometry converted to pixels (ui_units.h), stacked
// as the platform stacks them: rectangles and lines painted on the window in the order of its
// control list, every other control over them, the first of the list on top. Static texts, group
// boxes, single-line edits, progress bars, picture buttons, rectangles, lines, user objects, tab
// controls with the selected page, and DataWindow controls drawing their object in its
// presentation style with only the rows that show (ui_render_dw.h). Response windows and a
// message box can be drawn over the window, each centred over it.
//
// Markers for a page that lets a person act on the drawing (attributes, not drawn): each control
// is the element whose id is its name; a DataWindow's rows carry data-row="N" (and
// data-selected), its vertical scroll bar data-vscroll with data-scroll="-1" / "1" on its arrows
// and data-thumb on its thumb; tab headers data-tab="N" (the page index from 1) and, where the
// tab control's "closebox" is on, their close marks data-closetab="N"; a title bar's close box
// data-close; a message box's close box, where it answers the box, data-boxclose; an edit that
// takes text data-edit; a window whose "resizable" is on, data-resizable.
//
// Picture files belong to the installation: a picture it registered (ui_pictures.h) is drawn
// inline on its button; for any other file the button shows the file's name in a frame where the
// picture would be, so that a person can tell the buttons apart.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/pb/ui/ui_msgbox.h"
#include "platform/pb/ui/ui_window.h"

namespace pb::ui {

// What lies over the window on the page.
struct PageLayers {
  // Response windows open over the window, the one opened first at the bottom.
  std::vector<const Window*> windows;
  // A message box over them all.
  const MessageBoxRecord* box = nullptr;
};

// The page (UTF-8) showing `window` with `layers` over it.
std::string RenderPage(const Window& window, const PageLayers& layers = {});

// What a screen last showed of each control: a control with its redraw off is not drawn anew
// until its redraw is on again, as on the platform. Kept by whoever shows a window more than
// once (the live session); it holds the controls the last drawing drew, and is only read for a
// control with its redraw off.
struct RedrawMemo {
  struct Shown {
    std::u16string name;
    std::string html;
  };
  std::map<const Control*, Shown> shown;
};

// RenderPage of `window` alone that keeps each drawn control in `memo` and shows a control with
// its redraw off as `memo` last kept it (drawn anew when it holds none).
std::string RenderPage(const Window& window, RedrawMemo& memo);

// A box on the page, in pixels.
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where `control` is drawn in `window`, from the window's top left on the page: nothing when
// it is not drawn (hidden, on a tab page not selected, or not the window's).
std::optional<PixelBox> ControlPlace(const Window& window, const Control& control);

// Where the sheets of `frame` (an MDI window) sit, from the frame's top left: the client area
// below the bars the frame's controls make at the top (its toolbars) and above the microhelp
// line; a sheet is drawn there at its own X and Y. Empty when the window is no frame.
PixelBox SheetArea(const Window& frame);

// The message box alone, as RenderPage draws it over a window: centred over `over`, a box in
// the same pixel coordinates as the fragment returned. Its buttons are <button> elements with
// data-button="N" (N as the script counts them), the default one also with data-default.
std::string RenderMessageBox(const MessageBoxRecord& box, const PixelBox& over);

// The margin of desktop around the window on the page, in pixels.
inline constexpr int kPageMargin = 8;

}  // namespace pb::ui
