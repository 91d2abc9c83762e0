// The drawing primitives of the window renderer: boxes, edges, texts and lines written as
// absolutely positioned HTML elements, in pixels, relative to the box opened last.
//
// Internal to the renderer (ui_render.cc, ui_render_dw.cc). Everything is written in the order
// drawn; a later element paints over an earlier one, as the platform paints. Output is plain
// text and depends on nothing but the calls, so the same drawing gives the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pb/render/ui_color.h"

namespace pb::ui::paint {

struct Rect {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
};

enum class Edge {
  None,
  Flat,    // a one-pixel frame in window-frame black
  Sunken,  // the two-pixel lowered edge of edits and lists
  Raised,  // the two-pixel raised edge of buttons and window frames
  Shadow,  // a black frame with a shadow to the right and below
  Thin,    // a one-pixel lowered edge (progress bars, status panes)
};

enum class Align { Left, Right, Center };

struct TextStyle {
  std::u16string face = u"宋体";
  std::int32_t pixels = 12;  // character height
  std::int32_t weight = 400;
  Rgb color;
  std::optional<Rgb> background;  // none: transparent
  Align align = Align::Left;
  bool middle = false;  // centred vertically (one line), else from the top
  bool wrap = false;    // breaks into lines at the box's width
  bool underline = false;
};

// The CSS font family for a face name: the face itself first, then the fonts of this machine
// that draw it closest (the Song faces by a Ming face, the sans faces by a sans face); for a
// bold weight (600 and more) first a face that has a bold of its own at every size.
std::string FontFamily(std::u16string_view face, std::int32_t weight = 400);

// Text as HTML character data (&, <, > and " escaped), UTF-8.
std::string Escape(std::u16string_view text);

class Canvas {
 public:
  // Opens a box: children are placed relative to its top left and clipped to it. `id` names
  // it in the page ("" none); `extra` is more CSS for it, `attributes` more HTML attributes
  // (each with its leading blank).
  void Begin(const Rect& r, std::string_view id = "", std::string_view extra = "",
             std::string_view attributes = "");
  void End();

  void Fill(const Rect& r, Rgb c);
  // A frame of kind `e` drawn inside `r`; its width is EdgeWidth(e).
  void Frame(const Rect& r, Edge e);
  static std::int32_t EdgeWidth(Edge e);
  // The etched frame of a group box.
  void Etched(const Rect& r);
  // A text clipped to `r`.
  void Text(const Rect& r, std::u16string_view text, const TextStyle& s, std::string_view id = "");
  // A line `thickness` pixels wide (at least 1). Horizontal and vertical lines are boxes; any
  // other line is drawn as an SVG segment.
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
            std::int32_t thickness, Rgb c);
  // A dotted focus rectangle inside `r`.
  void Focus(const Rect& r);
  // A raised push-button face with `label` centred on it; `pressed_border` draws the black
  // frame of a default button.
  void Button(const Rect& r, std::u16string_view label, const TextStyle& s, bool default_button);
  // Scroll bars of `r` (its right column and/or bottom row, 16 pixels each). `thumb` gives the
  // thumb as a fraction of the track: start and length from 0 to 1, none when disabled.
  struct Thumb {
    double start = 0, length = 1;
  };
  void VScrollBar(const Rect& r, std::optional<Thumb> thumb);
  void HScrollBar(const Rect& r, std::optional<Thumb> thumb, bool split_box);
  static constexpr std::int32_t kScrollBar = 16;

  // Raw markup (an inline SVG icon).
  void Raw(std::string_view html) { out_ += html; }
  std::string& out() { return out_; }

 private:
  void Arrow(const Rect& r, char direction, bool enabled);
  std::string out_;
};

// "left:1px;top:2px;width:3px;height:4px;"
std::string Place(const Rect& r);

}  // namespace pb::ui::paint
