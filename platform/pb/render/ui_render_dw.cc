// DataWindow objects drawn by the window renderer (see ui_render_dw.h).
//
// Within a band, group boxes and texts are drawn first, then columns and computed fields, then
// lines, so that a frame never hides the values it encloses. Positions are converted from units
// one value at a time, as the platform converts them; a row's band starts at the header height
// plus its index on the page times the detail height, both in pixels.
#include "platform/pb/render/ui_render_dw.h"

#include <algorithm>
#include <cmath>

#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_display.h"
#include "platform/pb/dw/dw_presentation.h"
#include "platform/pb/render/ui_color.h"
#include "platform/pb/render/ui_units.h"

namespace pb::ui::render {
namespace {

using paint::Align;
using paint::Canvas;
using paint::Edge;
using paint::Escape;
using paint::Rect;
using paint::TextStyle;

// The grid lines of grid objects.
constexpr Rgb kGridLine{192, 192, 192};

bool BoolOf(const Value& v) {
  if (v.is_null()) return false;
  if (v.kind() == Kind::Boolean) return v.boolean();
  return v.is_numeric() && v.AsDouble() != 0;
}

Edge EdgeOf(DwBorder b) {
  switch (b) {
    case DwBorder::None: return Edge::None;
    case DwBorder::Shadow: return Edge::Shadow;
    case DwBorder::Box: return Edge::Flat;
    case DwBorder::Resize: return Edge::Raised;
    case DwBorder::Underline: return Edge::None;  // drawn as a line under the text
    case DwBorder::Lowered: return Edge::Sunken;
    case DwBorder::Raised: return Edge::Raised;
  }
  return Edge::None;
}

Align AlignOf(DwAlign a) {
  switch (a) {
    case DwAlign::Right: return Align::Right;
    case DwAlign::Center: return Align::Center;
    default: return Align::Left;
  }
}

Rect PixelsOf(const DwLook& l, int band_top) {
  return {UnitsToPixelsX(l.x), band_top + UnitsToPixelsY(l.y), UnitsToPixelsX(l.width),
          UnitsToPixelsY(l.height)};
}

// Everything one band of one row needs to draw its objects.
struct BandContext {
  const DwEngine& engine;
  const DwDefinition& def;
  DwBand band;
  long row;       // the row whose values and expressions the band shows (0: none)
  long first;     // the first row on the page
  int top;        // pixel top of the band in the client area
  bool selected;  // the row is selected: highlight colours
};

std::optional<Rgb> ColorFor(const BandContext& b, const DwPropValue& p) {
  const std::u16string text = b.engine.PropertyValue(p, b.row);
  if (auto n = ParseColorNumber(text)) return ColorOf(*n);
  if (auto n = ParseColorNumber(p.value)) return ColorOf(*n);
  return std::nullopt;
}

bool VisibleFor(const BandContext& b, const DwPropValue& p) {
  const std::u16string v = b.engine.PropertyValue(p, b.row);
  if (auto n = ParseColorNumber(v)) return *n != 0;
  return true;
}

TextStyle StyleFor(const BandContext& b, const DwLook& l, const Rect& r) {
  TextStyle s;
  s.face = l.font.face;
  s.pixels = TextSizeToPixels(l.font.height);
  s.weight = l.font.weight;
  s.color = ColorFor(b, l.color).value_or(SystemRgb(kWindowText));
  s.background = ColorFor(b, l.background_color);
  if (b.selected) {
    s.color = SystemRgb(kHighlightText);
    s.background.reset();
  }
  s.align = AlignOf(l.alignment);
  s.wrap = r.h >= 2 * (s.pixels + 2);
  s.middle = !s.wrap;
  return s;
}

// A column, computed field or text in its box. Texts break into lines at their width and are
// drawn from the top; values stay on one line, centred vertically, unless their box holds two.
void DrawBox(Canvas& c, const BandContext& b, const DwLook& l, std::u16string_view text,
             bool is_text = false) {
  const Rect r = PixelsOf(l, b.top);
  TextStyle s = StyleFor(b, l, r);
  if (is_text) {
    s.wrap = true;
    s.middle = false;
  }
  const Edge e = EdgeOf(l.border);
  if (s.background) {
    c.Fill(r, *s.background);
    s.background.reset();
  }
  c.Frame(r, e);
  const int in = Canvas::EdgeWidth(e);
  c.Text({r.x + in + 1, r.y + in, r.w - 2 * in - 2, r.h - 2 * in}, text, s);
  if (l.border == DwBorder::Underline)
    c.Line(r.x, r.y + r.h - 1, r.x + r.w - 1, r.y + r.h - 1, 1, s.color);
}

// The text a column or computed field shows in row `row`; a suppressed column leaves a repeat
// of the row above empty, except on the first row of the page.
std::u16string CellText(const BandContext& b, std::u16string_view name, std::u16string_view format,
                        bool suppress) {
  if (b.row <= 0) return u"";
  const Value v = b.engine.GetItem(b.row, name);
  if (suppress && b.row > b.first && b.engine.GetItem(b.row - 1, name) == v) return u"";
  return FormatForDisplay(v, format);
}

// A drop-down column shows the list's display value of the row whose data value it holds, or
// its own value when the list has no such row.
std::u16string DropDownText(const BandContext& b, const DwColumn& col) {
  const DwEngine* child = b.engine.FindChild(col.name);
  if (b.row <= 0 || child == nullptr) return CellText(b, col.name, col.format, col.suppress);
  const Value v = b.engine.GetItem(b.row, col.name);
  const DwDefinition* list = child->definition();
  for (long r = 1; list != nullptr && r <= child->RowCount(); ++r) {
    const Value data = child->GetItem(r, col.dropdown->data_column);
    if (data.is_null() || v.is_null()) continue;
    const bool same =
        data.is_numeric() && v.is_numeric() ? data.AsDouble() == v.AsDouble() : data == v;
    if (!same) continue;
    const int f = list->FindCompute(col.dropdown->display_column);
    const int c = list->FindColumn(col.dropdown->display_column);
    const std::u16string format = f >= 0   ? list->computes[std::size_t(f)].format
                                  : c >= 0 ? list->columns[std::size_t(c)].format
                                           : std::u16string();
    return FormatForDisplay(child->GetItem(r, col.dropdown->display_column), format);
  }
  return CellText(b, col.name, col.format, col.suppress);
}

// The most choices a drop-down cell hands the page. The list is drawn into every drawing of its
// control, so a child of thousands of rows would make each reply that large; past this many the
// page offers the first ones and the cell says the list was cut (data-choices-cut).
constexpr long kMaxChoices = 200;

// A text as a JSON string literal.
void AppendJson(std::u16string& out, std::u16string_view s) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  out += u'"';
  for (char16_t ch : s) {
    if (ch == u'"' || ch == u'\\') {
      out += u'\\';
      out += ch;
    } else if (ch < 0x20) {
      out += u"\\u00";
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    } else {
      out += ch;
    }
  }
  out += u'"';
}

// The HTML attributes of a drop-down cell: its column, and on the first row shown the list's
// choices as a JSON array of [data value, display text] pairs, so that the page opens the list
// without asking the server.
std::string DropDownAttributes(const BandContext& b, const DwColumn& col) {
  std::string out = " data-dropdown data-column=\"" + Escape(col.name) + "\"";
  const DwEngine* child = b.engine.FindChild(col.name);
  if (b.row != b.first || child == nullptr || child->definition() == nullptr) return out;
  const DwDefinition* list = child->definition();
  const int f = list->FindCompute(col.dropdown->display_column);
  const int c = list->FindColumn(col.dropdown->display_column);
  const std::u16string format = f >= 0   ? list->computes[std::size_t(f)].format
                                : c >= 0 ? list->columns[std::size_t(c)].format
                                         : std::u16string();
  std::u16string json = u"[";
  const long n = std::min(child->RowCount(), kMaxChoices);
  for (long r = 1; r <= n; ++r) {
    const Value data = child->GetItem(r, col.dropdown->data_column);
    if (r > 1) json += u',';
    json += u'[';
    AppendJson(json, data.is_null() ? u"" : StringOf(data));
    json += u',';
    AppendJson(json, FormatForDisplay(child->GetItem(r, col.dropdown->display_column), format));
    json += u']';
  }
  json += u']';
  out += " data-choices=\"" + Escape(json) + "\"";
  if (child->RowCount() > kMaxChoices) out += " data-choices-cut";
  return out;
}

void DrawBand(Canvas& c, const BandContext& b) {
  for (const DwText& t : b.def.texts) {
    if (!t.look.placed || t.look.band != b.band || !VisibleFor(b, t.look.visible)) continue;
    if (t.group_box) {
      const Rect r = PixelsOf(t.look, b.top);
      TextStyle s = StyleFor(b, t.look, r);
      s.middle = false;
      s.wrap = false;
      c.Etched({r.x, r.y + s.pixels / 2, r.w, r.h - s.pixels / 2});
      int w = 4;
      for (char16_t ch : t.text) w += ch >= 0x2E80 ? s.pixels : (s.pixels + 1) / 2;
      const Rect caption{r.x + 8, r.y, std::min(w, r.w - 16), s.pixels + 2};
      c.Fill(caption, s.background.value_or(ColorOf(kColorButtonFace).value()));
      s.background.reset();
      c.Text({caption.x + 2, caption.y, caption.w - 2, caption.h}, t.text, s);
      continue;
    }
    DrawBox(c, b, t.look, t.text, true);
  }
  for (const DwColumn& col : b.def.columns) {
    if (!col.look.placed || col.look.band != b.band || !VisibleFor(b, col.look.visible)) continue;
    if (col.dropdown && b.band == DwBand::Detail && b.row > 0) {
      // The cell is a box of its own that the page opens the list over.
      c.Begin(PixelsOf(col.look, b.top), "", "", DropDownAttributes(b, col));
      DwLook at = col.look;
      at.x = at.y = 0;
      BandContext inside = b;
      inside.top = 0;
      DrawBox(c, inside, at, DropDownText(b, col));
      c.End();
      continue;
    }
    DrawBox(c, b, col.look,
            col.dropdown ? DropDownText(b, col) : CellText(b, col.name, col.format, col.suppress));
  }
  for (const DwCompute& f : b.def.computes) {
    if (!f.look.placed || f.look.band != b.band || !VisibleFor(b, f.look.visible)) continue;
    DrawBox(c, b, f.look, CellText(b, f.name, f.format, false));
  }
  for (const DwLine& ln : b.def.lines) {
    if (ln.band != b.band || !VisibleFor(b, ln.visible)) continue;
    const Rgb color = b.selected ? SystemRgb(kHighlightText)
                                 : ColorFor(b, ln.pen_color).value_or(SystemRgb(kWindowText));
    c.Line(UnitsToPixelsX(ln.x1), b.top + UnitsToPixelsY(ln.y1), UnitsToPixelsX(ln.x2),
           b.top + UnitsToPixelsY(ln.y2), std::max(UnitsToPixelsX(ln.pen_width), 1), color);
  }
}

// The right edge, in pixels, of the object's widest placed object: how wide it is drawn.
int ContentWidth(const DwDefinition& def) {
  int w = 0;
  auto take = [&](const DwLook& l) {
    if (l.placed) w = std::max(w, UnitsToPixelsX(l.x) + UnitsToPixelsX(l.width));
  };
  for (const auto& col : def.columns) take(col.look);
  for (const auto& f : def.computes) take(f.look);
  for (const auto& t : def.texts) take(t.look);
  for (const auto& ln : def.lines) w = std::max({w, UnitsToPixelsX(ln.x1), UnitsToPixelsX(ln.x2)});
  return w;
}

// The right edges of the detail band's columns and computed fields: where a grid draws its
// vertical lines.
std::vector<int> GridColumns(const DwDefinition& def) {
  std::vector<int> edges;
  auto take = [&](const DwLook& l) {
    if (l.placed && l.band == DwBand::Detail)
      edges.push_back(UnitsToPixelsX(l.x) + UnitsToPixelsX(l.width));
  };
  for (const auto& col : def.columns) take(col.look);
  for (const auto& f : def.computes) take(f.look);
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

}  // namespace

long FirstRowOnPage(const DataWindowControl& dw, long rows_per_page) {
  const long n = dw.engine().RowCount();
  if (n <= 0) return 1;
  const long per_page = std::max(rows_per_page, 1L);
  long first = dw.FirstRowOnPage();
  // Only while that row is still current: a silent change since (a Retrieve) shows nothing new.
  const long show = dw.RowToShow();
  if (show >= 1 && show <= n && show == dw.engine().GetRow()) {
    if (show < first) first = show;
    if (show >= first + per_page) first = show - per_page + 1;
  }
  // Never scrolled past the last whole page: the end of the list stays at the bottom.
  return std::clamp(first, 1L, std::max(n - per_page + 1, 1L));
}

void DrawDataWindow(Canvas& c, const DataWindowControl& dw, const Rect& client) {
  const DwEngine& engine = dw.engine();
  const DwDefinition* def = engine.definition();
  const bool vscroll = BoolOf(dw.GetProperty(u"vscrollbar"));
  const bool hscroll = BoolOf(dw.GetProperty(u"hscrollbar"));
  const Rect area{client.x, client.y, client.w - (vscroll ? Canvas::kScrollBar : 0),
                  client.h - (hscroll ? Canvas::kScrollBar : 0)};
  Rgb back = SystemRgb(kWindow);
  if (def != nullptr) {
    const std::u16string color = engine.PropertyValue(def->color, 0);
    if (auto n = ParseColorNumber(color)) back = ColorOf(*n).value_or(back);
  }
  c.Fill(client, back);

  const long n = engine.RowCount();
  long first = 1, shown = 0, full = 1;
  int content_w = area.w;
  if (def != nullptr) {
    const int header = UnitsToPixelsY(def->bands.header),
              detail = UnitsToPixelsY(def->bands.detail);
    const int summary = UnitsToPixelsY(def->bands.summary),
              footer = UnitsToPixelsY(def->bands.footer);
    const int rows_area = area.h - header - footer;
    full = detail > 0 ? std::max(rows_area / detail, 1) : 1;
    const long on_page = detail > 0 ? std::max((rows_area + detail - 1) / detail, 1) : 0;
    first = FirstRowOnPage(dw, full);
    shown = std::clamp(n - first + 1, 0L, on_page);
    content_w = ContentWidth(*def);

    c.Begin(area);
    const bool grid = def->style == DwStyle::Grid;
    const long current = engine.GetRow();
    for (long i = 0; i < shown; ++i) {
      const long row = first + i;
      const bool selected = engine.IsSelected(row);
      // Each row's band is a box of its own, marked with its row number, so that a reader of
      // the page (the browser test) finds where a row is drawn.
      c.Begin({0, header + int(i) * detail, std::max(area.w, content_w), detail}, "", "",
              " data-row=\"" + std::to_string(row) + "\"" + (selected ? " data-selected" : ""));
      if (selected) c.Fill({0, 0, std::max(area.w, content_w), detail}, SystemRgb(kHighlight));
      DrawBand(c, {engine, *def, DwBand::Detail, row, first, 0, selected});
      if (grid) c.Line(0, detail - 1, content_w - 1, detail - 1, 1, kGridLine);
      // A list marks its current row; a free-form page is the row itself.
      if (row == current && def->style != DwStyle::Freeform)
        c.Focus({0, 0, std::min(area.w, content_w), detail});
      c.End();
    }
    const int rows_bottom = header + int(shown) * detail;
    if (summary > 0 && shown > 0 && first + shown - 1 == n)
      DrawBand(c, {engine, *def, DwBand::Summary, n, first, rows_bottom, false});
    // The header stays in place while the rows scroll under it.
    if (header > 0) {
      c.Fill({0, 0, area.w, header}, back);
      DrawBand(c, {engine, *def, DwBand::Header, n > 0 ? first : 0, first, 0, false});
      if (grid) c.Line(0, header - 1, content_w - 1, header - 1, 1, kGridLine);
    }
    if (footer > 0) {
      c.Fill({0, area.h - footer, area.w, footer}, back);
      DrawBand(c, {engine, *def, DwBand::Footer, n > 0 ? first : 0, first, area.h - footer, false});
    }
    if (grid) {
      for (int x : GridColumns(*def)) c.Line(x - 1, 0, x - 1, rows_bottom - 1, 1, kGridLine);
    }
    c.End();
  }

  using Thumb = Canvas::Thumb;
  if (vscroll) {
    std::optional<Thumb> thumb;
    if (n > full) thumb = Thumb{double(first - 1) / double(n), double(full) / double(n)};
    c.VScrollBar({client.x + client.w - Canvas::kScrollBar, client.y, Canvas::kScrollBar, area.h},
                 thumb);
  }
  if (hscroll) {
    std::optional<Thumb> thumb;
    if (content_w > area.w && content_w > 0) thumb = Thumb{0, double(area.w) / double(content_w)};
    c.HScrollBar({client.x, client.y + client.h - Canvas::kScrollBar, area.w, Canvas::kScrollBar},
                 thumb, BoolOf(dw.GetProperty(u"hsplitscroll")));
  }
  if (vscroll && hscroll) {
    c.Fill({client.x + area.w, client.y + area.h, Canvas::kScrollBar, Canvas::kScrollBar},
           SystemRgb(kButtonFace));
  }
}

}  // namespace pb::ui::render
