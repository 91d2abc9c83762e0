// The look of a DataWindow object: its bands and, per drawn object (column, computed field,
// text, group box, line), where it stands and how it is drawn.
//
// Contract for readers (Describe, the renderer):
// - Positions and sizes are PowerBuilder units, measured from the top left of the object's band.
//   Bands stack from the top: header, then one detail band per row, then summary and footer.
// - An object without `placed` has no display object: it is never drawn (a column then holds
//   data only, and Describe answers "!" for its display properties). Lines are always placed.
//   A placed object is drawn where `visible` is "1" (per row when it is an expression).
// - Colours are the runtime's colour numbers: a plain RGB value (red + green*256 + blue*65536)
//   or one of the platform values: 33554432 window text, 67108864 button face, 536870912
//   transparent, 1073741824 window background, 134217728 + n the system colour n.
// - A property that can differ per row is a DwPropValue: a constant text, and an expression
//   that, when it is not empty, gives the value for each row (DwEngine::PropertyValue
//   evaluates it; the constant stands where the expression gives no value).
// - Font heights are the runtime's text sizes: negative counts points (-9 is 9 points).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

enum class DwBand : std::uint8_t { Header, Detail, Summary, Footer };

// The runtime's alignment numbers: 0 left, 1 right, 2 centre, 3 justified.
enum class DwAlign : std::uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

// The runtime's border numbers.
enum class DwBorder : std::uint8_t {
  None = 0, Shadow = 1, Box = 2, Resize = 3, Underline = 4, Lowered = 5, Raised = 6
};

inline constexpr std::int32_t kColorWindowText = 33554432;
inline constexpr std::int32_t kColorButtonFace = 67108864;
inline constexpr std::int32_t kColorTransparent = 536870912;
inline constexpr std::int32_t kColorWindowBackground = 1073741824;
inline constexpr std::int32_t kColorWhite = 16777215;

struct DwPropValue {
  std::u16string value;       // the constant, or the default of the expression
  std::u16string expression;  // empty: the property is the constant

  friend bool operator==(const DwPropValue&, const DwPropValue&) = default;
};

struct DwFont {
  std::u16string face = u"宋体";
  std::int32_t height = -9;
  std::int32_t weight = 400;
  std::int32_t charset = 134;  // GB2312

  friend bool operator==(const DwFont&, const DwFont&) = default;
};

// Place and look of one column, computed field, text or group box.
struct DwLook {
  bool placed = false;  // false: no display object
  DwBand band = DwBand::Detail;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  DwFont font;
  DwPropValue color{u"33554432", u""};              // text colour
  DwPropValue background_color{u"536870912", u""};  // transparent
  DwAlign alignment = DwAlign::Left;
  DwBorder border = DwBorder::None;
  DwPropValue visible{u"1", u""};
  std::int32_t tab_sequence = 0;  // columns only; 0: not in the tab order
  // A column whose width follows its values (fit_max > 0): after Retrieve, and when it takes
  // another engine's rows by ShareData, it is as wide as its widest value within [fit_min,
  // fit_max] (EstimatedTextWidth and the fit pad), and the objects right of it move along.
  std::int32_t fit_min = 0, fit_max = 0;

  friend bool operator==(const DwLook&, const DwLook&) = default;
};

// A straight line from (x1, y1) to (x2, y2) of its band.
struct DwLine {
  std::u16string name;
  DwBand band = DwBand::Detail;
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::int32_t pen_width = 4;
  DwPropValue pen_color{u"0", u""};
  DwPropValue visible{u"1", u""};

  friend bool operator==(const DwLine&, const DwLine&) = default;
};

// Band heights; a band of height 0 is not drawn.
struct DwBands {
  std::int32_t header = 72;
  std::int32_t detail = 84;
  std::int32_t summary = 0;
  std::int32_t footer = 0;

  std::int32_t& of(DwBand b) {
    switch (b) {
      case DwBand::Header: return header;
      case DwBand::Detail: return detail;
      case DwBand::Summary: return summary;
      case DwBand::Footer: break;
    }
    return footer;
  }
  std::int32_t of(DwBand b) const {
    switch (b) {
      case DwBand::Header: return header;
      case DwBand::Detail: return detail;
      case DwBand::Summary: return summary;
      case DwBand::Footer: break;
    }
    return footer;
  }

  friend bool operator==(const DwBands&, const DwBands&) = default;
};

// The width of `text` in units, estimated for 9-point 宋体: a full-width character about 55
// units, any other about 28.
std::int32_t EstimatedTextWidth(std::u16string_view text);
// The room a fitted column keeps beside its widest value (its box's inset and padding).
inline constexpr std::int32_t kFitPad = 18;

// Names as Describe answers them and the files spell them ("header", "detail", ...).
std::u16string_view BandName(DwBand b);
std::optional<DwBand> BandOfName(std::u16string_view name);  // any case
std::u16string_view AlignName(DwAlign a);                     // "left", "right", ...
// "left"/"right"/"center"/"justify" or the runtime's number "0".."3".
std::optional<DwAlign> AlignOfName(std::u16string_view name);
std::u16string_view BorderName(DwBorder b);  // "none", "shadow", "box", ...
std::optional<DwBorder> BorderOfName(std::u16string_view name);

// A whole number in the range of the runtime's 16-bit positions ("-46", "1641"); nullopt for
// anything else.
std::optional<std::int32_t> ParseUnits(std::u16string_view text);
// A whole 32-bit number (colours, font values); nullopt for anything else.
std::optional<std::int32_t> ParseWhole(std::u16string_view text);

}  // namespace pb
