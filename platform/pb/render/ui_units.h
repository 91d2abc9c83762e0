// PowerBuilder units and pixels: the platform's conversion of every position and size.
//
// A PowerBuilder unit is a fraction of the system font's average character cell: horizontally
// 1/32 of the average character width, vertically 1/64 of the character height. With the
// standard 96-DPI system font (average width 7 pixels, height 16 pixels) one unit is 7/32 of a
// pixel across and 1/4 of a pixel down. The runtime converts each value on its own and rounds
// half away from zero, so that -2 units are -1 pixel as 2 units are 1; a position and a size
// are converted separately, never their sum.
#pragma once

#include <cstdint>

namespace pb::ui {

// Pixels of `units` PowerBuilder units across (XUnitsToPixels!) and down (YUnitsToPixels!).
std::int32_t UnitsToPixelsX(std::int32_t units);
std::int32_t UnitsToPixelsY(std::int32_t units);
// Units of `pixels` across and down: the smallest count that converts back to those pixels.
std::int32_t PixelsToUnitsX(std::int32_t pixels);
std::int32_t PixelsToUnitsY(std::int32_t pixels);

// Font heights: a negative text size counts points (-9 is 9 points), a positive one pixels.
// Points become pixels at 96 per 72 points, rounded as the platform rounds (9 points: 12).
std::int32_t TextSizeToPixels(std::int32_t text_size);

}  // namespace pb::ui
