// The conversions of ui_units.h, in integers: x units * 7 / 32 and y units / 4, each rounded
// half away from zero; back, the smallest count of units that gives the pixels.
#include "platform/pb/render/ui_units.h"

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

std::int32_t PixelsToUnitsX(std::int32_t pixels) {
  std::int32_t units = static_cast<std::int32_t>(std::int64_t{pixels} * 32 / kCharWidth);
  while (UnitsToPixelsX(units) < pixels) ++units;
  while (UnitsToPixelsX(units - 1) >= pixels) --units;
  return units;
}

std::int32_t PixelsToUnitsY(std::int32_t pixels) {
  return static_cast<std::int32_t>(std::int64_t{pixels} * 64 / kCharHeight);
}

std::int32_t TextSizeToPixels(std::int32_t text_size) {
  if (text_size >= 0) return text_size;
  return RoundDiv(std::int64_t(-text_size) * 96, 72);
}

}  // namespace pb::ui
