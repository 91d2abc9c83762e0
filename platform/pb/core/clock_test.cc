// today(): pinned for reproducible runs, the system date otherwise.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/pb/core/clock.h"

namespace pb {
namespace {

TEST(PbClock, ScopedPinsNestAndGiveBackWhatWasThere) {
  const Date outer = Date::FromYmd(2023, 6, 15), inner = Date::FromYmd(1999, 12, 31);
  SetToday(std::nullopt);
  const Date system = Today();
  {
    ScopedToday a(outer);
    EXPECT_EQ(Today(), outer);
    {
      ScopedToday b(inner);
      EXPECT_EQ(Today(), inner);
    }
    EXPECT_EQ(Today(), outer);
  }
  EXPECT_LE(std::abs(Today().jdn - system.jdn), 1);  // the system clock again
}

TEST(PbClock, PinnedAndSystemDate) {
  const Date pinned = Date::FromYmd(2023, 6, 15);
  SetToday(pinned);
  EXPECT_EQ(Today(), pinned);
  SetToday(std::nullopt);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const Date expected = Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  EXPECT_LE(std::abs(Today().jdn - expected.jdn), 1);  // a run across midnight moves a day
}

}  // namespace
}  // namespace pb
