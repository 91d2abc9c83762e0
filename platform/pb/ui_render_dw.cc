// DataWindow objects drawn by the window renderer (see ui_render_dw.h): for now the control's
// white page and its scroll bars; the object's bands follow with the presentation model.
#include "platform/pb/ui_render_dw.h"

#include <algorithm>

#include "platform/pb/ui_color.h"

namespace pb::ui::render {
namespace {

using paint::Canvas;
using paint::Rect;

bool BoolOf(const Value& v) {
  if (v.is_null()) return false;
  if (v.kind() == Kind::Boolean) return v.boolean();
  return v.is_numeric() && v.AsDouble() != 0;
}

}  // namespace

long FirstRowOnPage(const DataWindowControl& dw, long rows_per_page) {
  const long n = dw.engine().RowCount();
  if (n <= 0) return 1;
  const long per_page = std::max(rows_per_page, 1L);
  long first = std::clamp(dw.FirstRowOnPage(), 1L, n);
  const long current = dw.engine().GetRow();
  if (current >= 1 && current <= n) {
    if (current < first) first = current;
    if (current >= first + per_page) first = current - per_page + 1;
  }
  return first;
}

void DrawDataWindow(Canvas& c, const DataWindowControl& dw, const Rect& client) {
  const bool vscroll = BoolOf(dw.GetProperty(u"vscrollbar"));
  const bool hscroll = BoolOf(dw.GetProperty(u"hscrollbar"));
  const Rect area{client.x, client.y, client.w - (vscroll ? Canvas::kScrollBar : 0),
                  client.h - (hscroll ? Canvas::kScrollBar : 0)};
  c.Fill(client, SystemRgb(kWindow));
  if (vscroll)
    c.VScrollBar({client.x + area.w, client.y, Canvas::kScrollBar, area.h}, std::nullopt);
  if (hscroll)
    c.HScrollBar({client.x, client.y + area.h, area.w, Canvas::kScrollBar}, std::nullopt,
                 BoolOf(dw.GetProperty(u"hsplitscroll")));
  if (vscroll && hscroll)
    c.Fill({client.x + area.w, client.y + area.h, Canvas::kScrollBar, Canvas::kScrollBar},
           SystemRgb(kButtonFace));
}

}  // namespace pb::ui::render
