// The runtime's colour numbers and the colours they stand for on screen.
//
// A colour number is a plain RGB value (red + 256 * green + 65536 * blue), or one of the
// platform's codes: 33554432 window text, 67108864 button face, 1073741824 window background,
// 268435456 application workspace, 536870912 transparent, and 134217728 + n the Windows system
// colour n. System colours are drawn in the Windows Standard scheme at 96 DPI, the look every
// clerk's workstation had.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pb::ui {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr std::int64_t kTransparent = 536870912;
inline constexpr std::int64_t kSystemColorBase = 134217728;

// Windows system colours by index (COLOR_WINDOW is 5, COLOR_HIGHLIGHT 13, COLOR_INFOBK 24).
enum SystemColor : int {
  kScrollBar = 0,
  kDesktop = 1,
  kActiveCaption = 2,
  kInactiveCaption = 3,
  kMenu = 4,
  kWindow = 5,
  kWindowFrame = 6,
  kMenuText = 7,
  kWindowText = 8,
  kCaptionText = 9,
  kActiveBorder = 10,
  kInactiveBorder = 11,
  kAppWorkspace = 12,
  kHighlight = 13,
  kHighlightText = 14,
  kButtonFace = 15,
  kButtonShadow = 16,
  kGrayText = 17,
  kButtonText = 18,
  kInactiveCaptionText = 19,
  kButtonHighlight = 20,
  k3dDarkShadow = 21,
  k3dLight = 22,
  kInfoText = 23,
  kInfoBackground = 24,
  kHotLight = 26,
  kGradientActiveCaption = 27,
  kGradientInactiveCaption = 28,
};

// The colour of system colour `index` (0 to 30); black for an index the scheme lacks.
Rgb SystemRgb(int index);

// What colour number `number` draws; nullopt for transparent (nothing is painted). A number
// that is neither RGB nor a known code draws black.
std::optional<Rgb> ColorOf(std::int64_t number);
// The same for a number written as text ("33554432", "-1"); nullopt also for a text that is no
// whole number, so that a colour expression without a value leaves the default to the caller.
std::optional<std::int64_t> ParseColorNumber(std::u16string_view text);

// "#rrggbb".
std::string CssColor(Rgb c);

}  // namespace pb::ui
