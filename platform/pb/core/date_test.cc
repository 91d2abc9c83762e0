// Calendar days: fixed Julian Day Numbers, the leap-year rules and a round trip over the whole
// supported range.
#include <gtest/gtest.h>

#include "platform/pb/core/value.h"

namespace pb {
namespace {

TEST(PbDate, KnownDayNumbers) {
  struct Case {
    int y, m, d;
    std::int32_t jdn;
  };
  const Case cases[] = {
      {2000, 1, 1, 2451545}, {1970, 1, 1, 2440588}, {1, 1, 1, 1721426},
      {9999, 12, 31, 5373484}, {1582, 10, 15, 2299161},
      {1582, 10, 4, 2299150},  // proleptic: no ten-day gap at the reform
      {2024, 2, 29, 2460370},  {1900, 3, 1, 2415080},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Date::FromYmd(c.y, c.m, c.d).jdn, c.jdn) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    Date{c.jdn}.ToYmd(y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.jdn;
  }
}

TEST(PbDate, ValidDays) {
  struct Case {
    int y, m, d;
    bool valid;
  };
  const Case cases[] = {
      {2000, 2, 29, true},   {1900, 2, 29, false}, {2024, 2, 29, true},  {2023, 2, 29, false},
      {2023, 2, 28, true},   {2023, 4, 31, false}, {2023, 4, 30, true},  {2023, 12, 31, true},
      {2023, 13, 1, false},  {2023, 0, 10, false}, {2023, 1, 0, false},  {2023, 1, 32, false},
      {0, 1, 1, false},      {1, 1, 1, true},      {9999, 12, 31, true}, {10000, 1, 1, false},
      {-5, 1, 1, false},     {1600, 2, 29, true},  {1700, 2, 29, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Date::IsValidYmd(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(PbDate, OutOfRangeFieldsCarry) {
  EXPECT_EQ(Date::FromYmd(2023, 13, 1), Date::FromYmd(2024, 1, 1));
  EXPECT_EQ(Date::FromYmd(2024, 0, 1), Date::FromYmd(2023, 12, 1));
  EXPECT_EQ(Date::FromYmd(2024, -13, 1), Date::FromYmd(2022, 11, 1));
  EXPECT_EQ(Date::FromYmd(2023, 1, 32), Date::FromYmd(2023, 2, 1));
  EXPECT_EQ(Date::FromYmd(2024, 3, 0), Date::FromYmd(2024, 2, 29));
}

TEST(PbDate, EveryDayOfTheRangeRoundTrips) {
  std::int32_t expected = Date::FromYmd(1, 1, 1).jdn;
  for (int y = 1; y <= 9999; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; Date::IsValidYmd(y, m, d); ++d, ++expected) {
        const Date date = Date::FromYmd(y, m, d);
        ASSERT_EQ(date.jdn, expected) << y << "-" << m << "-" << d;
        int yy, mm, dd;
        date.ToYmd(yy, mm, dd);
        ASSERT_TRUE(yy == y && mm == m && dd == d) << date.jdn;
      }
    }
  }
  EXPECT_EQ(expected - Date::FromYmd(1, 1, 1).jdn, 3652059);  // days in years 1..9999
}

}  // namespace
}  // namespace pb
