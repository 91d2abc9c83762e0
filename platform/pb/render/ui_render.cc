// The window renderer (see ui_render.h): windows, their frames and title bars, the controls of
// the window model, and message boxes. DataWindow objects are drawn by ui_render_dw.cc.
#include "platform/pb/render/ui_render.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/pb/render/ui_color.h"
#include "platform/pb/render/ui_paint.h"
#include "platform/pb/render/ui_pictures.h"
#include "platform/pb/render/ui_render_dw.h"
#include "platform/pb/render/ui_units.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_tab.h"

namespace pb::ui {
namespace {

using paint::Align;
using paint::Canvas;
using paint::Edge;
using paint::Rect;
using paint::TextStyle;

// Metrics of the Windows Standard scheme at 96 DPI, in pixels.
constexpr int kFrame = 3;     // the fixed frame of a window with a title bar
constexpr int kCaption = 18;  // the title bar, with one more pixel of frame below it
constexpr int kTabHeight = 20;
constexpr int kTabClose = 11;   // the close mark of a tab header
constexpr int kMicroHelp = 20;  // the microhelp line at the bottom of a frame

bool BoolOf(const Value& v, bool fallback) {
  if (v.is_null()) return fallback;
  if (v.kind() == Kind::Boolean) return v.boolean();
  if (v.is_numeric()) return v.AsDouble() != 0;
  return fallback;
}

std::int64_t LongOf(const Value& v, std::int64_t fallback) {
  if (v.is_null() || !v.is_numeric()) return fallback;
  return static_cast<std::int64_t>(v.AsDouble());
}

Rgb ColorOr(std::int64_t number, Rgb fallback) { return ColorOf(number).value_or(fallback); }

Rect Pixels(const Control& c) {
  return {UnitsToPixelsX(c.X()), UnitsToPixelsY(c.Y()), UnitsToPixelsX(c.Width()),
          UnitsToPixelsY(c.Height())};
}

Rect Inset(const Rect& r, int by) { return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

std::string Id(std::u16string_view name) { return paint::Escape(name); }

TextStyle StyleOf(const Control& c) {
  TextStyle s;
  s.face = c.font().face;
  s.pixels = TextSizeToPixels(-c.font().size);
  s.weight = c.font().weight;
  s.color = ColorOr(c.TextColor(), SystemRgb(kWindowText));
  return s;
}

Align AlignOf(const Control& c) {
  switch (LongOf(c.GetProperty(u"alignment"), 0)) {
    case 1: return Align::Right;
    case 2: return Align::Center;
    default: return Align::Left;
  }
}

// The border a control draws: "border" off draws none; otherwise "borderstyle" picks the kind
// (the runtime's StyleBox! 2, StyleShadowBox! 1, StyleLowered! 5, StyleRaised! 6), `fallback`
// when the style is not set.
Edge BorderOf(const Control& c, bool border_default, Edge fallback) {
  if (!BoolOf(c.GetProperty(u"border"), border_default)) return Edge::None;
  const Value style = c.GetProperty(u"borderstyle");
  if (style.is_null()) return fallback;
  switch (LongOf(style, 0)) {
    case 1: return Edge::Shadow;
    case 2: return Edge::Flat;
    case 5: return Edge::Sunken;
    case 6: return Edge::Raised;
    default: return Edge::Flat;
  }
}

// Width of `text` in the 9-point faces the windows use: a full-width character is as wide as
// the character height, any other half of it.
int TextWidth(std::u16string_view text, int pixels) {
  int w = 0;
  for (char16_t ch : text) w += ch >= 0x2E80 ? pixels : (pixels + 1) / 2;
  return w;
}

void DrawControls(Canvas& c, const ControlList& list);

void DrawStaticText(Canvas& c, const Control& st, const Rect& r) {
  const Edge e = BorderOf(st, false, Edge::Flat);
  if (auto back = ColorOf(st.BackColor())) c.Fill(r, *back);
  c.Frame(r, e);
  TextStyle s = StyleOf(st);
  s.align = AlignOf(st);
  s.wrap = r.h >= 2 * (s.pixels + 2);
  c.Text(Inset(r, Canvas::EdgeWidth(e)), st.Text(), s, Id(st.name()));
}

// The frame and its caption are one element: a caption of another width (a count in it) then
// changes the group box alone, not the window around it.
void DrawGroupBox(Canvas& c, const Control& gb, const Rect& r) {
  TextStyle s = StyleOf(gb);
  c.Begin(r, Id(gb.name()), "overflow:visible");
  c.Etched({0, s.pixels / 2, r.w, r.h - s.pixels / 2});
  if (!gb.Text().empty()) {
    const int w = std::min(TextWidth(gb.Text(), s.pixels) + 4, r.w - 16);
    const Rect caption{8, 0, w, s.pixels + 2};
    if (auto back = ColorOf(gb.BackColor())) c.Fill(caption, *back);
    c.Text({caption.x + 2, caption.y, caption.w - 2, caption.h}, gb.Text(), s);
  }
  c.End();
}

void DrawEdit(Canvas& c, const SingleLineEdit& sle, const Rect& r) {
  const Edge e = BorderOf(sle, true, Edge::Sunken);
  // The page puts its own input over an edit that takes text; a display-only one stays a text.
  const bool takes_text = sle.Enabled() && !sle.DisplayOnly();
  c.Begin(r, Id(sle.name()), "", takes_text ? " data-edit" : "");
  if (auto back = ColorOf(sle.BackColor())) c.Fill({0, 0, r.w, r.h}, *back);
  c.Frame({0, 0, r.w, r.h}, e);
  const int inset = Canvas::EdgeWidth(e);
  TextStyle s = StyleOf(sle);
  s.align = AlignOf(sle);
  c.Text({inset + 2, inset + 1, r.w - 2 * inset - 4, r.h - 2 * inset - 1}, sle.Text(), s);
  c.End();
}

void DrawProgress(Canvas& c, const HProgressBar& bar, const Rect& r) {
  c.Fill(r, SystemRgb(kButtonFace));
  c.Frame(r, Edge::Thin);
  const Rect inner = Inset(r, 2);
  const double span = double(bar.MaxPosition()) - bar.MinPosition();
  double share = span <= 0 ? 0 : (double(bar.Position()) - bar.MinPosition()) / span;
  share = std::clamp(share, 0.0, 1.0);
  // Blocks two thirds as wide as the bar is high, two pixels apart, as the classic bar draws.
  const int block = std::max(inner.h * 2 / 3, 2);
  const int step = block + 2;
  int filled = int(share * inner.w);
  if (filled <= 0) return;
  filled = std::min(((filled + step - 1) / step) * step, inner.w);
  c.Raw("<div class=\"b\" id=\"" + Id(bar.name()) + "\" style=\"" +
        paint::Place({inner.x, inner.y, filled, inner.h}) +
        "background:repeating-linear-gradient(90deg," + CssColor(SystemRgb(kHighlight)) + " 0 " +
        std::to_string(block) + "px,transparent " + std::to_string(block) + "px " +
        std::to_string(step) + "px)\"></div>\n");
}

std::u16string PictureStem(std::u16string_view file) {
  const std::size_t slash = file.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) file.remove_prefix(slash + 1);
  const std::size_t dot = file.rfind(u'.');
  if (dot != std::u16string_view::npos && dot > 0) file = file.substr(0, dot);
  return std::u16string(file);
}

void DrawPictureButton(Canvas& c, const PictureButton& b, const Rect& r) {
  std::u16string label = b.Text();
  if (label.empty()) {
    const Value tip = b.GetProperty(u"powertiptext");
    if (!tip.is_null() && tip.kind() == Kind::Text) label = tip.text();
  }
  const Value picture = b.GetProperty(u"picturename");
  const bool has_picture =
      !picture.is_null() && picture.kind() == Kind::Text && !picture.text().empty();
  // A picture of the installation is the button's face; its own text, if any, goes with it.
  const Picture* art = has_picture ? FindPicture(picture.text()) : nullptr;
  if (art != nullptr) label = b.Text();
  if (label.empty() && has_picture && art == nullptr) label = PictureStem(picture.text());
  TextStyle s = StyleOf(b);
  // A disabled button is marked, so that the page sends no click from it, and its caption is
  // etched as the platform greys it: grey with a white copy one pixel down and right.
  const bool enabled = b.Enabled();
  if (!enabled) s.color = SystemRgb(kGrayText);
  c.Begin(r, Id(b.name()),
          enabled ? "" : "text-shadow:1px 1px 0 " + CssColor(SystemRgb(kButtonHighlight)),
          enabled ? "" : " data-disabled");
  c.Button({0, 0, r.w, r.h}, label, s, false);
  if (art != nullptr) {
    // Centred on the face, as the platform draws a picture; greyed on a disabled button.
    const Rect at{(r.w - art->width) / 2, (r.h - art->height) / 2, art->width, art->height};
    c.Raw("<svg class=\"b\" style=\"" + paint::Place(at) +
          (enabled ? "" : "filter:grayscale(1);opacity:.5") + "\" width=\"" +
          std::to_string(art->width) + "\" height=\"" + std::to_string(art->height) + "\">" +
          art->svg + "</svg>\n");
  } else if (has_picture) {
    // Where the picture would be: a dashed frame inside the face.
    c.Raw("<div class=\"b\" style=\"" + paint::Place(Inset({0, 0, r.w, r.h}, 4)) +
          "border:1px dashed " + CssColor(SystemRgb(kButtonShadow)) + "\"></div>\n");
  }
  c.End();
}

void DrawRectangle(Canvas& c, const Control& rc, const Rect& r) {
  const int t = std::max(UnitsToPixelsY(int(LongOf(rc.GetProperty(u"linethickness"), 4))), 1);
  if (auto fill = ColorOf(LongOf(rc.GetProperty(u"fillcolor"), 16777215))) c.Fill(r, *fill);
  const Rgb line = ColorOr(LongOf(rc.GetProperty(u"linecolor"), 0), SystemRgb(kWindowText));
  c.Raw("<div class=\"b\" id=\"" + Id(rc.name()) + "\" style=\"" + paint::Place(r) +
        "border:" + std::to_string(t) + "px solid " + CssColor(line) + "\"></div>\n");
}

void DrawLine(Canvas& c, const Control& ln) {
  auto at = [&](std::u16string_view p, bool x) {
    const int v = int(LongOf(ln.GetProperty(p), 0));
    return x ? UnitsToPixelsX(v) : UnitsToPixelsY(v);
  };
  const int t = std::max(UnitsToPixelsY(int(LongOf(ln.GetProperty(u"linethickness"), 4))), 1);
  c.Line(at(u"beginx", true), at(u"beginy", false), at(u"endx", true), at(u"endy", false), t,
         ColorOr(LongOf(ln.GetProperty(u"linecolor"), 0), SystemRgb(kWindowText)));
}

void DrawUserObject(Canvas& c, const UserObject& uo, const Rect& r) {
  const Edge e = BorderOf(uo, false, Edge::Flat);
  c.Begin(r, Id(uo.name()));
  if (auto back = ColorOf(uo.BackColor())) c.Fill({0, 0, r.w, r.h}, *back);
  c.Frame({0, 0, r.w, r.h}, e);
  DrawControls(c, uo.controls());
  c.End();
}

void DrawTab(Canvas& c, const Tab& tab, const Rect& r) {
  c.Begin(r, Id(tab.name()));
  const Rect body{0, kTabHeight - 2, r.w, r.h - kTabHeight + 2};
  c.Fill(body, SystemRgb(kButtonFace));
  c.Frame(body, Edge::Raised);
  TextStyle s = StyleOf(tab);
  const bool close_boxes = BoolOf(tab.GetProperty(u"closebox"), false);
  int x = 2;
  for (int i = 1; i <= tab.PageCount(); ++i) {
    const TabPage* page = tab.Page(i);
    const bool selected = i == tab.SelectedTab();
    const std::string index = std::to_string(i);
    const int w = TextWidth(page->Text(), s.pixels) + 12 + (close_boxes ? kTabClose + 2 : 0);
    const Rect t = selected ? Rect{x - 2, 0, w + 4, kTabHeight} : Rect{x, 2, w, kTabHeight - 2};
    // Each header is a box of its own, marked with its page index, so that the page knows
    // which tab a click lands on.
    c.Begin(t, "", "", " data-tab=\"" + index + "\"");
    c.Fill({0, 0, t.w, t.h}, SystemRgb(kButtonFace));
    c.Raw("<div class=\"b\" style=\"" + paint::Place({0, 0, t.w, t.h}) +
          "border:1px solid;border-bottom:0;" + "border-color:" +
          CssColor(SystemRgb(kButtonHighlight)) + " " + CssColor(SystemRgb(k3dDarkShadow)) +
          " transparent " + CssColor(SystemRgb(kButtonHighlight)) + "\"></div>\n");
    TextStyle p = s;
    p.align = Align::Center;
    p.middle = true;
    c.Text({0, 0, t.w - (close_boxes ? kTabClose + 2 : 0), t.h}, page->Text(), p);
    if (close_boxes) {
      const Rect mark{t.w - kTabClose - 4, (t.h - kTabClose) / 2, kTabClose, kTabClose};
      c.Raw("<svg class=\"b\" data-closetab=\"" + index + "\" style=\"" + paint::Place(mark) +
            "\" width=\"" + std::to_string(kTabClose) + "\" height=\"" +
            std::to_string(kTabClose) +
            "\"><path d=\"M2.5 2.5l6 6m0-6l-6 6\" stroke=\"#000\" stroke-width=\"1.4\"/></svg>\n");
    }
    c.End();
    x += w;
  }
  if (const TabPage* page = tab.Page(tab.SelectedTab())) {
    const Rect inner{2, kTabHeight, r.w - 4, r.h - kTabHeight - 2};
    c.Begin(inner, Id(page->name()));
    DrawControls(c, page->controls());
    c.End();
  }
  c.End();
}

void DrawDataWindowControl(Canvas& c, const DataWindowControl& dw, const Rect& r) {
  const Edge e = BorderOf(dw, true, Edge::Flat);
  c.Begin(r, Id(dw.name()));
  c.Frame({0, 0, r.w, r.h}, e);
  const int in = Canvas::EdgeWidth(e);
  c.Begin({in, in, r.w - 2 * in, r.h - 2 * in});
  render::DrawDataWindow(c, dw, {0, 0, r.w - 2 * in, r.h - 2 * in});
  c.End();
  c.End();
}

// The memo of the page being drawn (RenderPage with a memo), on the drawing's own thread: what
// the last drawing kept, and what this one keeps (only the controls it draws, so that the memo
// holds nothing of controls gone since).
thread_local const RedrawMemo* g_last = nullptr;
thread_local RedrawMemo* g_next = nullptr;

void DrawControlNow(Canvas& c, const Control& control);

void DrawControl(Canvas& c, const Control& control) {
  if (!control.Visible()) return;
  if (g_next == nullptr) return DrawControlNow(c, control);
  const auto it = g_last->shown.find(&control);
  const std::size_t start = c.out().size();
  if (!control.redraw() && it != g_last->shown.end() && it->second.name == control.name()) {
    c.Raw(it->second.html);
  } else {
    DrawControlNow(c, control);
  }
  g_next->shown[&control] = {control.name(), c.out().substr(start)};
}

void DrawControlNow(Canvas& c, const Control& control) {
  const Rect r = Pixels(control);
  if (const auto* dw = dynamic_cast<const DataWindowControl*>(&control)) {
    DrawDataWindowControl(c, *dw, r);
  } else if (const auto* tab = dynamic_cast<const Tab*>(&control)) {
    DrawTab(c, *tab, r);
  } else if (const auto* uo = dynamic_cast<const UserObject*>(&control)) {
    DrawUserObject(c, *uo, r);
  } else if (const auto* pb = dynamic_cast<const PictureButton*>(&control)) {
    DrawPictureButton(c, *pb, r);
  } else if (const auto* bar = dynamic_cast<const HProgressBar*>(&control)) {
    DrawProgress(c, *bar, r);
  } else if (const auto* sle = dynamic_cast<const SingleLineEdit*>(&control)) {
    DrawEdit(c, *sle, r);
  } else if (dynamic_cast<const GroupBox*>(&control) != nullptr) {
    DrawGroupBox(c, control, r);
  } else if (dynamic_cast<const RectangleControl*>(&control) != nullptr) {
    DrawRectangle(c, control, r);
  } else if (dynamic_cast<const LineControl*>(&control) != nullptr) {
    DrawLine(c, control);
  } else {
    DrawStaticText(c, control, r);
  }
}

// Rectangles and lines are no windows of their own: the platform paints them on the window's
// surface in the order of the list, each over the ones before, and every other control lies
// over all of them, the first of the list on top.
bool IsDrawingObject(const Control& c) {
  return dynamic_cast<const RectangleControl*>(&c) != nullptr ||
         dynamic_cast<const LineControl*>(&c) != nullptr;
}

void DrawControls(Canvas& c, const ControlList& list) {
  const auto& all = list.all();
  for (const auto& control : all) {
    if (IsDrawingObject(*control)) DrawControl(c, *control);
  }
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!IsDrawingObject(**it)) DrawControl(c, **it);
  }
}

struct WindowBox {
  Rect outer;   // on the page
  Rect client;  // inside `outer`
  bool caption = false;
};

WindowBox Measure(const Window& w, int left, int top) {
  WindowBox b;
  b.outer = {left, top, UnitsToPixelsX(w.Width()), UnitsToPixelsY(w.Height())};
  b.caption = BoolOf(w.GetProperty(u"titlebar"), false);
  const bool border = BoolOf(w.GetProperty(u"border"), true);
  const int frame = b.caption || border ? kFrame : 0;
  const int caption = b.caption ? kCaption + 1 : 0;
  b.client = {frame, frame + caption, b.outer.w - 2 * frame, b.outer.h - 2 * frame - caption};
  return b;
}

// A title bar's close box: a raised button face with the cross.
void DrawCloseBox(Canvas& c, const Rect& r, std::string_view attributes) {
  c.Begin(r, "", "", attributes);
  c.Fill({0, 0, r.w, r.h}, SystemRgb(kButtonFace));
  c.Frame({0, 0, r.w, r.h}, Edge::Raised);
  c.Raw("<svg class=\"b\" style=\"" + paint::Place({0, 0, r.w, r.h}) +
        "\" width=\"16\" height=\"14\"><path d=\"M4.5 3.5l7 6m0-6l-7 6\" stroke=\"#000\" "
        "stroke-width=\"1.6\"/></svg>\n");
  c.End();
}

// The title bar: the caption gradient, the control-menu icon, the title and the close box.
void DrawCaption(Canvas& c, const Window& w, const WindowBox& b, bool active) {
  const Rect bar{kFrame, kFrame, b.outer.w - 2 * kFrame, kCaption};
  const Rgb from = SystemRgb(active ? kActiveCaption : kInactiveCaption);
  const Rgb to = SystemRgb(active ? kGradientActiveCaption : kGradientInactiveCaption);
  c.Raw("<div class=\"b\" style=\"" + paint::Place(bar) + "background:linear-gradient(90deg," +
        CssColor(from) + "," + CssColor(to) + ")\"></div>\n");
  int text_left = bar.x + 3;
  if (BoolOf(w.GetProperty(u"controlmenu"), false)) {
    // The application icon, drawn small: a window with a blue title strip.
    const Rect icon{bar.x + 1, bar.y + 1, 16, 16};
    c.Raw("<svg class=\"b\" style=\"" + paint::Place(icon) +
          "\" width=\"16\" height=\"16\"><rect x=\"1.5\" y=\"2.5\" width=\"13\" height=\"11\" "
          "fill=\"#fff\" stroke=\"#000\"/><rect x=\"2\" y=\"3\" width=\"12\" height=\"3\" fill=\"" +
          CssColor(SystemRgb(kActiveCaption)) + "\"/></svg>\n");
    text_left = icon.x + 18;
    // The close box, marked so that the page sends the window's close from it.
    DrawCloseBox(c, {bar.x + bar.w - 18, bar.y + 2, 16, 14}, " data-close");
  }
  TextStyle s;
  s.pixels = 12;
  s.weight = 700;
  s.color = SystemRgb(active ? kCaptionText : kInactiveCaptionText);
  s.middle = true;
  c.Text({text_left, bar.y, bar.x + bar.w - 20 - text_left, bar.h}, w.Title(), s);
}

bool IsFrame(const Window& w) {
  return w.Type() == WindowType::MDI || w.Type() == WindowType::MDIHelp;
}

// Where a frame's sheets sit, from the frame's top left: its client area below the bars its
// controls make at the top (a frame's controls are its toolbars) and above its microhelp line.
Rect SheetBox(const Window& frame, const WindowBox& b) {
  int bars = 0;
  for (const auto& control : frame.controls().all()) {
    if (!control->Visible()) continue;
    const Rect r = Pixels(*control);
    if (r.w > 0 && r.h > 0) bars = std::max(bars, r.y + r.h);
  }
  const int help = frame.Type() == WindowType::MDIHelp ? kMicroHelp : 0;
  bars = std::clamp(bars, 0, std::max(b.client.h - help, 0));
  return {b.client.x, b.client.y + bars, b.client.w, std::max(b.client.h - bars - help, 0)};
}

// The frame's own parts: the sunken workspace behind the sheets and the microhelp line.
// Drawn in the client area's coordinates, under the frame's controls.
void DrawFrameParts(Canvas& c, const Window& frame, const WindowBox& b) {
  Rect area = SheetBox(frame, b);
  area.x -= b.client.x;
  area.y -= b.client.y;
  c.Fill(area, SystemRgb(kAppWorkspace));
  c.Frame(area, Edge::Sunken);
  if (frame.Type() != WindowType::MDIHelp) return;
  const Rect help{0, b.client.h - kMicroHelp, b.client.w, kMicroHelp};
  c.Fill(help, SystemRgb(kButtonFace));
  c.Frame({help.x + 2, help.y + 2, help.w - 4, help.h - 3}, Edge::Thin);
}

void DrawWindow(Canvas& c, const Window& w, int left, int top, bool active) {
  const WindowBox b = Measure(w, left, top);
  // A window the person may size is marked: the page draws the grip at its lower right.
  c.Begin(b.outer, Id(w.name()), "",
          BoolOf(w.GetProperty(u"resizable"), false) ? " data-resizable" : "");
  const Rgb back = ColorOr(LongOf(w.GetProperty(u"backcolor"), 67108864), SystemRgb(kButtonFace));
  c.Fill({0, 0, b.outer.w, b.outer.h}, back);
  if (b.client.x > 0) {
    c.Fill({0, 0, b.outer.w, b.outer.h}, SystemRgb(kButtonFace));
    c.Frame({0, 0, b.outer.w, b.outer.h}, Edge::Raised);
  }
  if (b.caption) DrawCaption(c, w, b, active);
  c.Begin(b.client);
  if (b.client.x > 0) c.Fill({0, 0, b.client.w, b.client.h}, back);
  if (IsFrame(w)) DrawFrameParts(c, w, b);
  DrawControls(c, w.controls());
  c.End();
  c.End();
}

std::string IconSvg(Icon icon) {
  switch (icon) {
    case Icon::None: return "";
    case Icon::Exclamation:
      return "<path d=\"M16 2L31 29H1z\" fill=\"#ff0\" stroke=\"#000\"/>"
             "<rect x=\"14.5\" y=\"10\" width=\"3\" height=\"11\" fill=\"#000\"/>"
             "<rect x=\"14.5\" y=\"23\" width=\"3\" height=\"3\" fill=\"#000\"/>";
    case Icon::StopSign:
      return "<circle cx=\"16\" cy=\"16\" r=\"14.5\" fill=\"#f00\" stroke=\"#800000\"/>"
             "<path d=\"M10 10l12 12m0-12l-12 12\" stroke=\"#fff\" stroke-width=\"3.5\"/>";
    case Icon::Question:
      return "<circle cx=\"16\" cy=\"16\" r=\"14.5\" fill=\"#fff\" stroke=\"#000\"/>"
             "<path d=\"M11.5 12a4.5 4.5 0 1 1 6.5 4c-1.5 1-2 1.6-2 3.5\" fill=\"none\" "
             "stroke=\"#0000ff\" stroke-width=\"3\"/><rect x=\"14.5\" y=\"22\" width=\"3\" "
             "height=\"3\" fill=\"#0000ff\"/>";
    case Icon::Information: break;
  }
  return "<circle cx=\"16\" cy=\"16\" r=\"14.5\" fill=\"#fff\" stroke=\"#000\"/>"
         "<rect x=\"14.5\" y=\"7\" width=\"3\" height=\"3\" fill=\"#0000ff\"/>"
         "<rect x=\"14.5\" y=\"12\" width=\"3\" height=\"12\" fill=\"#0000ff\"/>";
}

// A message box as the platform shows it: caption with the title and close box, the icon at
// the top left, the text beside it, the buttons centred at the bottom, the default one framed.
void DrawMessageBox(Canvas& c, const MessageBoxRecord& box, const Rect& over) {
  constexpr int kPixels = 12, kButtonW = 75, kButtonH = 23, kGap = 6, kMargin = 12;
  std::vector<std::u16string_view> lines;
  std::u16string_view rest = box.text;
  while (true) {
    const std::size_t nl = rest.find(u'\n');
    std::u16string_view line = rest.substr(0, nl);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::u16string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  int text_w = 0;
  for (auto l : lines) text_w = std::max(text_w, TextWidth(l, kPixels));
  const int text_h = int(lines.size()) * (kPixels + 2);
  const bool icon = box.icon != Icon::None;
  const int text_x = kMargin + (icon ? 32 + kMargin : 0);
  const int n = ButtonCount(box.buttons);
  const int buttons_w = n * kButtonW + (n - 1) * kGap;
  const int client_w = std::max(text_x + text_w + kMargin, buttons_w + 2 * kMargin);
  const int body_h = std::max(icon ? 32 : 0, text_h);
  const int client_h = kMargin + body_h + kMargin + kButtonH + kMargin;
  const int outer_w = client_w + 2 * kFrame, outer_h = client_h + 2 * kFrame + kCaption + 1;
  const Rect outer{over.x + (over.w - outer_w) / 2, over.y + (over.h - outer_h) / 2, outer_w,
                   outer_h};

  c.Begin(outer, "messagebox");
  c.Fill({0, 0, outer.w, outer.h}, SystemRgb(kButtonFace));
  c.Frame({0, 0, outer.w, outer.h}, Edge::Raised);
  const Rect bar{kFrame, kFrame, outer.w - 2 * kFrame, kCaption};
  c.Raw("<div class=\"b\" style=\"" + paint::Place(bar) + "background:linear-gradient(90deg," +
        CssColor(SystemRgb(kActiveCaption)) + "," + CssColor(SystemRgb(kGradientActiveCaption)) +
        ")\"></div>\n");
  TextStyle title;
  title.weight = 700;
  title.color = SystemRgb(kCaptionText);
  title.middle = true;
  c.Text({bar.x + 3, bar.y, bar.w - 24, bar.h}, box.title, title);
  // Marked when it answers the box (as its cancel button), so that the page sends that answer.
  DrawCloseBox(c, {bar.x + bar.w - 18, bar.y + 2, 16, 14},
               CancelButton(box.buttons) != 0 ? " data-boxclose" : "");

  const int top = kFrame + kCaption + 1;
  if (icon) {
    c.Raw("<svg class=\"b\" style=\"" + paint::Place({kFrame + kMargin, top + kMargin, 32, 32}) +
          "\" width=\"32\" height=\"32\">" + IconSvg(box.icon) + "</svg>\n");
  }
  TextStyle s;
  s.color = SystemRgb(kWindowText);
  const int text_top = top + kMargin + (body_h - text_h) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    c.Text({kFrame + text_x, text_top + int(i) * (kPixels + 2), text_w + 2, kPixels + 2}, lines[i],
           s);
  }
  const int buttons_top = top + kMargin + body_h + kMargin;
  int x = kFrame + (client_w - buttons_w) / 2;
  const int chosen = box.default_button >= 1 && box.default_button <= n ? box.default_button : 1;
  for (int i = 1; i <= n; ++i) {
    // Real buttons, numbered as the script counts them, so that a page can answer from them.
    c.Raw("<button type=\"button\" class=\"b\" data-button=\"" + std::to_string(i) + "\"" +
          (i == chosen ? " data-default" : "") + " style=\"" +
          paint::Place({x, buttons_top, kButtonW, kButtonH}) +
          "padding:0;border:0;background:none;font:inherit\">");
    c.Button({0, 0, kButtonW, kButtonH}, ButtonLabel(box.buttons, i), s, i == chosen);
    if (i == chosen) c.Focus({4, 4, kButtonW - 8, kButtonH - 8});
    c.Raw("</button>\n");
    x += kButtonW + kGap;
  }
  c.End();
}

constexpr char kStyle[] =
    "body{margin:0;background:#3a6ea5;font-family:\"宋体\",SimSun,\"AR PL UMing CN\",serif}"
    ".b{position:absolute;overflow:hidden;box-sizing:border-box;margin:0}"
    ".t{white-space:pre}.w{white-space:pre-wrap;overflow-wrap:anywhere}";

}  // namespace

namespace {

// Where `target` sits among `list`, drawn with its top left at (x, y): the same walk as the
// drawing (a tab control's selected page inside its body, a user object's controls inside it).
std::optional<PixelBox> PlaceIn(const ControlList& list, const Control& target, int x, int y) {
  for (const auto& control : list.all()) {
    if (!control->Visible()) continue;
    const Rect r = Pixels(*control);
    if (control.get() == &target) return PixelBox{x + r.x, y + r.y, r.w, r.h};
    if (const auto* tab = dynamic_cast<const Tab*>(control.get())) {
      if (const TabPage* page = tab->Page(tab->SelectedTab())) {
        if (auto p = PlaceIn(page->controls(), target, x + r.x + 2, y + r.y + kTabHeight)) return p;
      }
    } else if (const auto* uo = dynamic_cast<const UserObject*>(control.get())) {
      if (auto p = PlaceIn(uo->controls(), target, x + r.x, y + r.y)) return p;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<PixelBox> ControlPlace(const Window& window, const Control& control) {
  const WindowBox b = Measure(window, 0, 0);
  return PlaceIn(window.controls(), control, b.client.x, b.client.y);
}

PixelBox SheetArea(const Window& frame) {
  if (!IsFrame(frame)) return {};
  const WindowBox b = Measure(frame, 0, 0);
  const Rect r = SheetBox(frame, b);
  return {r.x, r.y, r.w, r.h};
}

std::string RenderMessageBox(const MessageBoxRecord& box, const PixelBox& over) {
  Canvas c;
  DrawMessageBox(c, box, {over.x, over.y, over.w, over.h});
  return std::move(c.out());
}

std::string RenderPage(const Window& window, RedrawMemo& memo) {
  RedrawMemo next;
  g_last = &memo;
  g_next = &next;
  std::string page = RenderPage(window);
  g_last = nullptr;
  g_next = nullptr;
  memo = std::move(next);
  return page;
}

std::string RenderPage(const Window& window, const PageLayers& layers) {
  Canvas c;
  const WindowBox main = Measure(window, kPageMargin, kPageMargin);
  const bool covered = !layers.windows.empty() || layers.box != nullptr;
  DrawWindow(c, window, main.outer.x, main.outer.y, !covered);
  for (std::size_t i = 0; i < layers.windows.size(); ++i) {
    const Window& w = *layers.windows[i];
    const int ow = UnitsToPixelsX(w.Width()), oh = UnitsToPixelsY(w.Height());
    const bool top = i + 1 == layers.windows.size() && layers.box == nullptr;
    DrawWindow(c, w, main.outer.x + (main.outer.w - ow) / 2, main.outer.y + (main.outer.h - oh) / 2,
               top);
  }
  if (layers.box != nullptr) DrawMessageBox(c, *layers.box, main.outer);

  const int page_w = main.outer.w + 2 * kPageMargin, page_h = main.outer.h + 2 * kPageMargin;
  std::string page;
  page.reserve(c.out().size() + 1024);
  page += "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">\n<title>";
  page += paint::Escape(window.Title().empty() ? window.name() : window.Title());
  page += "</title>\n<style>";
  page += kStyle;
  page += "</style></head>\n<body style=\"width:" + std::to_string(page_w) +
          "px;height:" + std::to_string(page_h) + "px\">\n";
  page += c.out();
  page += "</body></html>\n";
  return page;
}

}  // namespace pb::ui
