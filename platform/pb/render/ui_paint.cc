// Drawing primitives (see ui_paint.h). Every element carries the class "b" (absolute, clipped,
// border-box); the page's style sheet defines it once.
#include "platform/pb/render/ui_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/pb/text/utf.h"

namespace pb::ui::paint {
namespace {

std::string Px(std::int32_t v) { return std::to_string(v) + "px"; }

const std::string& C(int system) {
  static const std::string* names = [] {
    auto* n = new std::string[31];
    for (int i = 0; i < 31; ++i) n[i] = CssColor(SystemRgb(i));
    return n;
  }();
  return names[system];
}

std::string EdgeCss(Edge e) {
  switch (e) {
    case Edge::None: return "";
    case Edge::Flat: return "border:1px solid #000;";
    case Edge::Thin:
      return "border:1px solid;border-color:" + C(kButtonShadow) + " " + C(kButtonHighlight) + " " +
             C(kButtonHighlight) + " " + C(kButtonShadow) + ";";
    case Edge::Sunken:
      return "border:1px solid;border-color:" + C(kButtonShadow) + " " + C(kButtonHighlight) + " " +
             C(kButtonHighlight) + " " + C(kButtonShadow) + ";box-shadow:inset 1px 1px " +
             C(k3dDarkShadow) + ",inset -1px -1px " + C(k3dLight) + ";";
    case Edge::Raised:
      return "border:1px solid;border-color:" + C(kButtonHighlight) + " " + C(k3dDarkShadow) + " " +
             C(k3dDarkShadow) + " " + C(kButtonHighlight) + ";box-shadow:inset 1px 1px " +
             C(k3dLight) + ",inset -1px -1px " + C(kButtonShadow) + ";";
    case Edge::Shadow: return "border:1px solid #000;box-shadow:2px 2px " + C(kButtonShadow) + ";";
  }
  return "";
}

}  // namespace

std::string Place(const Rect& r) {
  return "left:" + Px(r.x) + ";top:" + Px(r.y) + ";width:" + Px(std::max(r.w, 0)) +
         ";height:" + Px(std::max(r.h, 0)) + ";";
}

// The Ming face draws 宋体 closest, but from bitmaps up to about 16 pixels, which a browser does
// not embolden: bold text takes a Song face that has a bold of its own first. Names are quoted
// with ' as the family goes into a style attribute quoted with ".
std::string FontFamily(std::u16string_view face, std::int32_t weight) {
  static constexpr std::u16string_view kSong[] = {u"宋体", u"新宋体", u"SimSun", u"NSimSun"};
  const bool bold = weight >= 600;
  const std::string quoted = "'" + Escape(face) + "'";
  for (std::u16string_view s : kSong) {
    if (face == s) {
      return quoted + (bold ? ",SimSun,'Noto Serif CJK SC','AR PL UMing CN',serif"
                            : ",SimSun,'AR PL UMing CN',serif");
    }
  }
  return quoted + (bold ? ",Arial,'DejaVu Sans','Noto Sans CJK SC','AR PL UMing CN',sans-serif"
                        : ",Arial,'DejaVu Sans','AR PL UMing CN',sans-serif");
}

std::string Escape(std::u16string_view text) {
  std::string s = pb::Utf16ToUtf8(text), out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void Canvas::Begin(const Rect& r, std::string_view id, std::string_view extra,
                   std::string_view attributes) {
  out_ += "<div class=\"b\"";
  out_ += attributes;
  if (!id.empty()) {
    out_ += " id=\"";
    out_ += id;
    out_ += "\"";
  }
  out_ += " style=\"" + Place(r);
  out_ += extra;
  out_ += "\">";
}

void Canvas::End() { out_ += "</div>\n"; }

void Canvas::Fill(const Rect& r, Rgb c) {
  if (r.w <= 0 || r.h <= 0) return;
  out_ += "<div class=\"b\" style=\"" + Place(r) + "background:" + CssColor(c) + "\"></div>\n";
}

std::int32_t Canvas::EdgeWidth(Edge e) {
  switch (e) {
    case Edge::None: return 0;
    case Edge::Sunken:
    case Edge::Raised: return 2;
    default: return 1;
  }
}

void Canvas::Frame(const Rect& r, Edge e) {
  if (e == Edge::None || r.w <= 0 || r.h <= 0) return;
  out_ += "<div class=\"b\" style=\"" + Place(r) + EdgeCss(e) + "\"></div>\n";
}

void Canvas::Etched(const Rect& r) {
  if (r.w <= 1 || r.h <= 1) return;
  out_ += "<div class=\"b\" style=\"" + Place({r.x, r.y, r.w - 1, r.h - 1}) + "border:1px solid " +
          C(kButtonShadow) + ";box-shadow:1px 1px " + C(kButtonHighlight) + ",inset 1px 1px " +
          C(kButtonHighlight) + ";overflow:visible\"></div>\n";
}

void Canvas::Text(const Rect& r, std::u16string_view text, const TextStyle& s,
                  std::string_view id) {
  if (r.w <= 0 || r.h <= 0) return;
  out_ += "<div class=\"b ";
  out_ += s.wrap ? "w" : "t";
  out_ += "\"";
  if (!id.empty()) {
    out_ += " id=\"";
    out_ += id;
    out_ += "\"";
  }
  out_ += " style=\"" + Place(r);
  if (s.face != u"宋体" || s.weight >= 600) {
    out_ += "font-family:" + FontFamily(s.face, s.weight) + ";";
  }
  out_ += "font-size:" + Px(s.pixels) + ";";
  if (s.weight != 400) out_ += "font-weight:" + std::to_string(s.weight) + ";";
  // Lines of wrapped text follow each other at the character height, as the platform spaces
  // them; a single line centred vertically takes the box's height.
  out_ += "line-height:" + Px(s.wrap ? s.pixels : s.middle ? std::max(r.h, 1) : s.pixels + 2) + ";";
  out_ += "color:" + CssColor(s.color) + ";";
  if (s.background) out_ += "background:" + CssColor(*s.background) + ";";
  if (s.align == Align::Right) out_ += "text-align:right;";
  if (s.align == Align::Center) out_ += "text-align:center;";
  if (s.underline) out_ += "text-decoration:underline;";
  out_ += "\">" + Escape(text) + "</div>\n";
}

void Canvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::int32_t thickness, Rgb c) {
  const std::int32_t t = std::max(thickness, 1);
  if (y1 == y2 || x1 == x2) {
    const std::int32_t left = std::min(x1, x2), top = std::min(y1, y2);
    Rect r = y1 == y2 ? Rect{left, top - t / 2, std::abs(x2 - x1) + 1, t}
                      : Rect{left - t / 2, top, t, std::abs(y2 - y1) + 1};
    Fill(r, c);
    return;
  }
  const std::int32_t left = std::min(x1, x2) - t, top = std::min(y1, y2) - t;
  const std::int32_t w = std::abs(x2 - x1) + 2 * t, h = std::abs(y2 - y1) + 2 * t;
  out_ += "<svg class=\"b\" style=\"" + Place({left, top, w, h}) + "\" width=\"" +
          std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"><line x1=\"" +
          std::to_string(x1 - left) + "\" y1=\"" + std::to_string(y1 - top) + "\" x2=\"" +
          std::to_string(x2 - left) + "\" y2=\"" + std::to_string(y2 - top) + "\" stroke=\"" +
          CssColor(c) + "\" stroke-width=\"" + std::to_string(t) + "\"/></svg>\n";
}

void Canvas::Focus(const Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  out_ += "<div class=\"b\" style=\"" + Place(r) + "border:1px dotted #000\"></div>\n";
}

void Canvas::Button(const Rect& r, std::u16string_view label, const TextStyle& s,
                    bool default_button) {
  if (r.w <= 0 || r.h <= 0) return;
  Rect face = r;
  if (default_button) {
    Frame(r, Edge::Flat);
    face = {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
  }
  Fill(face, SystemRgb(kButtonFace));
  Frame(face, Edge::Raised);
  TextStyle t = s;
  t.align = Align::Center;
  t.middle = true;
  t.background.reset();
  Text({face.x + 2, face.y + 2, face.w - 4, face.h - 4}, label, t);
}

void Canvas::Arrow(const Rect& r, char direction, bool enabled) {
  Fill(r, SystemRgb(kButtonFace));
  Frame(r, Edge::Raised);
  // A classic arrow glyph: seven pixels across its base, four deep, in the middle of the button.
  const std::int32_t cx = r.w / 2, cy = r.h / 2;
  std::string points;
  char buf[96];
  switch (direction) {
    case 'u':
      std::snprintf(buf, sizeof buf, "%d,%d %d,%d %d,%d", cx - 4, cy + 2, cx + 4, cy + 2, cx,
                    cy - 2);
      break;
    case 'd':
      std::snprintf(buf, sizeof buf, "%d,%d %d,%d %d,%d", cx - 4, cy - 2, cx + 4, cy - 2, cx,
                    cy + 2);
      break;
    case 'l':
      std::snprintf(buf, sizeof buf, "%d,%d %d,%d %d,%d", cx + 2, cy - 4, cx + 2, cy + 4, cx - 2,
                    cy);
      break;
    default:
      std::snprintf(buf, sizeof buf, "%d,%d %d,%d %d,%d", cx - 2, cy - 4, cx - 2, cy + 4, cx + 2,
                    cy);
      break;
  }
  points = buf;
  out_ += "<svg class=\"b\" style=\"" + Place(r) + "\" width=\"" + std::to_string(r.w) +
          "\" height=\"" + std::to_string(r.h) + "\"><polygon points=\"" + points + "\" fill=\"" +
          (enabled ? std::string("#000") : C(kGrayText)) + "\"/></svg>\n";
}

namespace {

std::string Track() {
  return "background:repeating-conic-gradient(" + C(kButtonHighlight) + " 0 25%," + C(kScrollBar) +
         " 0 50%) 0 0/2px 2px;";
}

}  // namespace

void Canvas::VScrollBar(const Rect& r, std::optional<Thumb> thumb) {
  if (r.w <= 0 || r.h <= 0) return;
  // The bar's parts carry markers (a page scrolls from them); empty boxes over the drawing.
  auto mark = [&](const Rect& part, std::string_view attribute) {
    out_ += "<div class=\"b\" ";
    out_ += attribute;
    out_ += " style=\"" + Place(part) + "\"></div>\n";
  };
  out_ += "<div class=\"b\" data-vscroll style=\"" + Place(r) + Track() + "\"></div>\n";
  const std::int32_t b = std::min(kScrollBar, r.h / 2);
  Arrow({r.x, r.y, r.w, b}, 'u', thumb.has_value());
  mark({r.x, r.y, r.w, b}, "data-scroll=\"-1\"");
  Arrow({r.x, r.y + r.h - b, r.w, b}, 'd', thumb.has_value());
  mark({r.x, r.y + r.h - b, r.w, b}, "data-scroll=\"1\"");
  const std::int32_t track = r.h - 2 * b;
  if (!thumb || track <= 0) return;
  const std::int32_t len = std::clamp(std::int32_t(std::lround(thumb->length * track)), 8, track);
  const std::int32_t top =
      std::clamp(std::int32_t(std::lround(thumb->start * track)), 0, track - len);
  Fill({r.x, r.y + b + top, r.w, len}, SystemRgb(kButtonFace));
  Frame({r.x, r.y + b + top, r.w, len}, Edge::Raised);
  mark({r.x, r.y + b + top, r.w, len}, "data-thumb");
}

void Canvas::HScrollBar(const Rect& r, std::optional<Thumb> thumb, bool split_box) {
  if (r.w <= 0 || r.h <= 0) return;
  Rect bar = r;
  if (split_box) {
    // The split box at the left end: dragging it splits the list into two panes.
    Fill({r.x, r.y, 6, r.h}, SystemRgb(kButtonFace));
    Frame({r.x, r.y, 6, r.h}, Edge::Raised);
    bar = {r.x + 6, r.y, r.w - 6, r.h};
  }
  if (bar.w <= 0) return;
  out_ += "<div class=\"b\" style=\"" + Place(bar) + Track() + "\"></div>\n";
  const std::int32_t b = std::min(kScrollBar, bar.w / 2);
  Arrow({bar.x, bar.y, b, bar.h}, 'l', thumb.has_value());
  Arrow({bar.x + bar.w - b, bar.y, b, bar.h}, 'r', thumb.has_value());
  const std::int32_t track = bar.w - 2 * b;
  if (!thumb || track <= 0) return;
  const std::int32_t len = std::clamp(std::int32_t(std::lround(thumb->length * track)), 8, track);
  const std::int32_t left =
      std::clamp(std::int32_t(std::lround(thumb->start * track)), 0, track - len);
  Fill({bar.x + b + left, bar.y, len, bar.h}, SystemRgb(kButtonFace));
  Frame({bar.x + b + left, bar.y, len, bar.h}, Edge::Raised);
}

}  // namespace pb::ui::paint
