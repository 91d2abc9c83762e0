// Colour numbers (see ui_color.h).
#include "platform/pb/render/ui_color.h"

#include <array>
#include <cstdio>

namespace pb::ui {
namespace {

// The Windows Standard scheme.
constexpr std::array<Rgb, 31> kScheme = {{
    {212, 208, 200},  // 0 scroll bar
    {58, 110, 165},   // 1 desktop
    {10, 36, 106},    // 2 active caption
    {128, 128, 128},  // 3 inactive caption
    {212, 208, 200},  // 4 menu
    {255, 255, 255},  // 5 window
    {0, 0, 0},        // 6 window frame
    {0, 0, 0},        // 7 menu text
    {0, 0, 0},        // 8 window text
    {255, 255, 255},  // 9 caption text
    {212, 208, 200},  // 10 active border
    {212, 208, 200},  // 11 inactive border
    {128, 128, 128},  // 12 application workspace
    {10, 36, 106},    // 13 highlight
    {255, 255, 255},  // 14 highlight text
    {212, 208, 200},  // 15 button face
    {128, 128, 128},  // 16 button shadow
    {128, 128, 128},  // 17 grey text
    {0, 0, 0},        // 18 button text
    {212, 208, 200},  // 19 inactive caption text
    {255, 255, 255},  // 20 button highlight
    {64, 64, 64},     // 21 3D dark shadow
    {212, 208, 200},  // 22 3D light
    {0, 0, 0},        // 23 tooltip text
    {255, 255, 225},  // 24 tooltip background
    {181, 181, 181},  // 25 (unused by the scheme)
    {0, 0, 128},      // 26 hot light
    {166, 202, 240},  // 27 gradient of the active caption
    {192, 192, 192},  // 28 gradient of the inactive caption
    {212, 208, 200},  // 29 menu highlight (flat menus)
    {212, 208, 200},  // 30 menu bar
}};

}  // namespace

Rgb SystemRgb(int index) {
  if (index < 0 || index >= int(kScheme.size())) return {};
  return kScheme[std::size_t(index)];
}

std::optional<Rgb> ColorOf(std::int64_t number) {
  if (number >= 0 && number <= 0xFFFFFF)
    return Rgb{std::uint8_t(number & 0xFF), std::uint8_t((number >> 8) & 0xFF),
               std::uint8_t((number >> 16) & 0xFF)};
  switch (number) {
    case kTransparent: return std::nullopt;
    case 33554432: return SystemRgb(kWindowText);
    case 67108864: return SystemRgb(kButtonFace);
    case 1073741824: return SystemRgb(kWindow);
    case 268435456: return SystemRgb(kAppWorkspace);
    default: break;
  }
  if (number >= kSystemColorBase && number < kSystemColorBase + std::int64_t(kScheme.size()))
    return SystemRgb(int(number - kSystemColorBase));
  return Rgb{};
}

std::optional<std::int64_t> ParseColorNumber(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t v = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
    v = v * 10 + (text[i] - u'0');
    if (v > 0xFFFFFFFFll) return std::nullopt;
  }
  // The runtime's expressions answer numbers as their shortest text ("1.2e7" never occurs for
  // a colour); a decimal point with zeros after it still names the whole number.
  if (i < text.size() && text[i] == u'.') {
    for (++i; i < text.size() && text[i] == u'0'; ++i) {
    }
  }
  while (i < text.size() && text[i] == u' ') ++i;
  if (digits == 0 || i != text.size()) return std::nullopt;
  return negative ? -v : v;
}

std::string CssColor(Rgb c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

}  // namespace pb::ui
