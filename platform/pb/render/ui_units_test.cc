// The platform's units-to-pixels rule and the colour numbers, by tables.
#include "platform/pb/render/ui_units.h"

#include <gtest/gtest.h>

#include "platform/pb/render/ui_color.h"

namespace pb::ui {
namespace {

TEST(UnitsToPixels, AcrossIsSevenThirtySecondsRoundedHalfAwayFromZero) {
  struct Case {
    std::int32_t units, pixels;
  } cases[] = {
      {0, 0},      {4, 1},     {5, 1},      {14, 3},     {16, 4},  // 3.5 rounds up
      {-16, -4},   {32, 7},    {-32, -7},   {279, 61},   {2007, 439},
      {1646, 360}, {3465, 758}, {1591, 348}, {-46, -10}, {32767, 7168},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitsToPixelsX(c.units), c.pixels) << c.units;
}

TEST(UnitsToPixels, DownIsOneQuarterRoundedHalfAwayFromZero) {
  struct Case {
    std::int32_t units, pixels;
  } cases[] = {
      {0, 0}, {1, 0},   {2, 1},     {-2, -1},   {3, 1},     {84, 21},   {68, 17},
      {72, 18}, {116, 29}, {2060, 515}, {720, 180}, {-48, -12}, {-32768, -8192},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitsToPixelsY(c.units), c.pixels) << c.units;
}

TEST(UnitsToPixels, PositionAndSizeAreConvertedApart) {
  // A control at x 16 and 16 wide ends at pixel 8, while 32 units convert to 7.
  EXPECT_EQ(UnitsToPixelsX(16) + UnitsToPixelsX(16), 8);
  EXPECT_EQ(UnitsToPixelsX(32), 7);
}

// A size the page drags out in pixels comes back as the same pixels once drawn.
TEST(UnitsToPixels, PixelsToUnitsComesBackToTheSamePixels) {
  for (std::int32_t px = -50; px <= 2000; ++px) {
    EXPECT_EQ(UnitsToPixelsX(PixelsToUnitsX(px)), px) << px;
    EXPECT_EQ(UnitsToPixelsY(PixelsToUnitsY(px)), px) << px;
  }
  // The smallest such count: 30 units are 6.56 pixels, drawn as 7.
  EXPECT_EQ(PixelsToUnitsX(7), 30);
  EXPECT_EQ(PixelsToUnitsY(100), 400);
  for (std::int32_t px = 1; px <= 2000; ++px) {
    EXPECT_LT(UnitsToPixelsX(PixelsToUnitsX(px) - 1), px) << px;
  }
}

TEST(UnitsToPixels, TextSizes) {
  struct Case {
    std::int32_t size, pixels;
  } cases[] = {{-9, 12}, {-10, 13}, {-12, 16}, {-8, 11}, {-14, 19}, {12, 12}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(TextSizeToPixels(c.size), c.pixels) << c.size;
}

TEST(Colors, NumbersAndPlatformCodes) {
  struct Case {
    std::int64_t number;
    std::optional<Rgb> rgb;
  } cases[] = {
      {0, Rgb{0, 0, 0}},
      {12278274, Rgb{2, 90, 187}},  // rgb(2,90,187)
      {16777215, Rgb{255, 255, 255}},
      {255, Rgb{255, 0, 0}},
      {33554432, Rgb{0, 0, 0}},          // window text
      {67108864, Rgb{212, 208, 200}},    // button face
      {1073741824, Rgb{255, 255, 255}},  // window background
      {268435456, Rgb{128, 128, 128}},   // application workspace
      {536870912, std::nullopt},         // transparent
      {134217728 + 24, Rgb{255, 255, 225}},  // tooltip background
      {134217728 + 9, Rgb{255, 255, 255}},   // caption text
      {134217728 + 13, Rgb{10, 36, 106}},    // highlight
      {134217728 + 99, Rgb{0, 0, 0}},        // no such system colour
      {-1, Rgb{0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorOf(c.number), c.rgb) << c.number;
}

TEST(Colors, NumberTexts) {
  EXPECT_EQ(ParseColorNumber(u"12278274"), 12278274);
  EXPECT_EQ(ParseColorNumber(u" 0 "), 0);
  EXPECT_EQ(ParseColorNumber(u"-1"), -1);
  EXPECT_EQ(ParseColorNumber(u"255.0"), 255);
  EXPECT_EQ(ParseColorNumber(u""), std::nullopt);
  EXPECT_EQ(ParseColorNumber(u"red"), std::nullopt);
  EXPECT_EQ(ParseColorNumber(u"12a"), std::nullopt);
  EXPECT_EQ(ParseColorNumber(u"99999999999"), std::nullopt);
  EXPECT_EQ(CssColor({2, 90, 187}), "#025abb");
}

}  // namespace
}  // namespace pb::ui
