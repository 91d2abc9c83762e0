// The conversions of ui_units.h, in integers: x units * 7 / 32 and y units / 4 (and back),
// each rounded half away from zero.
#include "platform/pb/ui_units.h"

namespace pb::ui {
namespace {

constexpr std::int64_t kCharWidth = 7;    // average character width of the system font, pixels
constexpr std::int64_t kCharHeight = 16;  // character height of the system font, pixels

// n / d rounded half away from zero (d > 0).
std::int32_t RoundDiv(std::int64_t n, std::int64_t d) {
  const std::int64_t half = d / 2;
  return static_cast<std::int32_t>(n >= 0 ? (n + half) / d : (n - half) / d);
}

}  // namespace

std::int32_t UnitsToPixelsX(std::int32_t units) { return RoundDiv(units * kCharWidth, 32); }

std::int32_t UnitsToPixelsY(std::int32_t units) { return RoundDiv(units * kCharHeight, 64); }

std::int32_t PixelsToUnitsX(std::int32_t pixels) { return RoundDiv(pixels * std::int64_t{32}, kCharWidth); }

std::int32_t PixelsToUnitsY(std::int32_t pixels) { return RoundDiv(pixels * std::int64_t{64}, kCharHeight); }

std::int32_t TextSizeToPixels(std::int32_t text_size) {
  if (text_size >= 0) return text_size;
  return RoundDiv(std::int64_t(-text_size) * 96, 72);
}

}  // namespace pb::ui
