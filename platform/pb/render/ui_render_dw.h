// Drawing of a DataWindow control's object, for the window renderer (internal).
//
// The object is drawn in its presentation style inside the control's client area: the header
// band on top (it does not scroll), then one detail band per row from the first row on the
// page, as many as the area shows, then the summary band after the last row and the footer at
// the bottom. Grid objects get their grid lines. Each placed object is drawn at its band
// position with its font, alignment, border and its colours and visibility evaluated for the
// row; columns and computed fields show their display format, a suppressed column leaves a
// value equal to the row above empty (the first row on the page always shows it). Selected
// rows are drawn in the highlight colours, the current row gets a focus rectangle. The
// vertical and horizontal scroll bars are drawn where the control has them.
//
// Only the rows on the page are read: the cost does not grow with the number of rows.
#pragma once

#include "platform/pb/render/ui_paint.h"
#include "platform/pb/ui/ui_dwcontrol.h"

namespace pb::ui::render {

// Draws `dw` (its border already drawn) into `client`, the area inside the border, in the
// coordinates of the canvas's open box.
void DrawDataWindow(paint::Canvas& canvas, const DataWindowControl& dw, const paint::Rect& client);

// The first row on the page of `dw` whose detail area holds `rows_per_page` rows: the row the
// user scrolled to, else 1, moved just enough to show the row the last row change made current
// (unless the user scrolled since), and never past the last whole page.
long FirstRowOnPage(const DataWindowControl& dw, long rows_per_page);

}  // namespace pb::ui::render
