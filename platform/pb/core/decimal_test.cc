// Decimal: exact parsing, the 15-digit double conversion, half-away rounding and arithmetic at
// the edges of its 28 digits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/pb/core/value.h"

namespace pb {
namespace {

std::u16string U(std::string_view s) { return std::u16string(s.begin(), s.end()); }

Decimal D(std::string_view s) {
  const auto d = Decimal::Parse(U(s));
  EXPECT_TRUE(d.has_value()) << s;
  return d.value_or(Decimal());
}

std::string Str(const Decimal& d) {
  const std::u16string s = d.ToString();
  return std::string(s.begin(), s.end());
}

const char* const kMax = "9999999999999999999999999999";  // 28 nines: the saturated value

TEST(PbDecimal, ParseWritesBackWithoutTrailingZeros) {
  struct Case {
    const char* text;
    const char* written;  // nullptr: not a decimal text
  };
  const Case cases[] = {
      {"100", "100"},
      {"50.50", "50.5"},
      {"66.670", "66.67"},
      {"-0.0", "0"},
      {"+7", "7"},
      {".5", "0.5"},
      {"5.", "5"},
      {"1e3", "1000"},
      {"1.5E-2", "0.015"},
      {"-2.5e0", "-2.5"},
      {"000123.4500", "123.45"},
      {"9999999999999999999999999999", kMax},  // 28 digits fit
      {"0.000000000000000001", "0.000000000000000001"},
      {"0.0000000000000000001", "0"},                     // 19th place rounds away
      {"0.0000000000000000005", "0.000000000000000001"},  // ... half away from zero
      {"-0.0000000000000000005", "-0.000000000000000001"},
      {"1.23456789012345678901234567890", "1.234567890123456789"},  // 18 places at most
      {"123456789012345678901234.56789", "123456789012345678901234.5679"},  // 28 digits
      {"1e-40", "0"},
      {"", nullptr},
      {".", nullptr},
      {"-", nullptr},
      {"abc", nullptr},
      {"1e", nullptr},
      {"1e+", nullptr},
      {"12a", nullptr},
      {" 1", nullptr},
      {"1 ", nullptr},
      {"1,5", nullptr},
      {"99999999999999999999999999999", nullptr},  // 29 integer digits
      {"1e28", nullptr},
      {"1e99999999999", nullptr},
  };
  for (const Case& c : cases) {
    const auto d = Decimal::Parse(U(c.text));
    if (c.written == nullptr) {
      EXPECT_FALSE(d.has_value()) << c.text;
    } else {
      ASSERT_TRUE(d.has_value()) << c.text;
      EXPECT_EQ(Str(*d), c.written) << c.text;
    }
  }
  EXPECT_FALSE(Decimal::Parse(u"１２").has_value());  // full-width digits are not digits
}

TEST(PbDecimal, FromDoubleKeepsFifteenSignificantDigits) {
  struct Case {
    double v;
    const char* written;
  };
  const Case cases[] = {
      {3 * 100 / 20000.0, "0.015"},  // the double is 0.01499999999999999944...
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {-1.005, "-1.005"},
      {100.0, "100"},
      {1e20, "100000000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {1e-20, "0"},
      {0.0, "0"},
      {-0.0, "0"},
      {1e30, kMax},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), "-9999999999999999999999999999"},
      {std::nan(""), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Str(Decimal::FromDouble(c.v)), c.written) << c.v;
}

TEST(PbDecimal, RoundsHalfAwayFromZero) {
  struct Case {
    const char* text;
    int places;
    const char* rounded;
  };
  const Case cases[] = {
      {"0.015", 2, "0.02"},
      {"-0.015", 2, "-0.02"},
      {"0.014999", 2, "0.01"},
      {"2.5", 0, "3"},
      {"-2.5", 0, "-3"},
      {"2.4999999999", 0, "2"},
      {"66.666666", 2, "66.67"},
      {"99.995", 2, "100"},
      {"5", 2, "5"},
      {"1.5", 5, "1.5"},
      {"1234.5", -2, "1200"},
      {"1250", -2, "1300"},
      {"-1250", -2, "-1300"},
      {"0.5", -1, "0"},
      {"123", -50, "0"},
      {kMax, -1, kMax},  // 10^28 does not fit: saturates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(D(c.text).Round(c.places)), c.rounded) << c.text << " @" << c.places;
  }
}

TEST(PbDecimal, PassRateFromWholeCounts) {
  // rate = 100 - Round(error * 100 / all, 2), the quotient taken from a double.
  struct Case {
    int error, all;
    const char* rate;
  };
  const Case cases[] = {
      {3, 20000, "99.98"},  // 0.015 rounds up to 0.02
      {1, 3, "66.67"},
      {1, 2, "50"},
      {99, 200, "50.5"},
      {0, 7, "100"},
      {7, 7, "0"},
      {1, 30000, "100"},  // 0.00333 rounds to 0: nothing below 100 shows as 100 otherwise
      {1, 20000, "99.99"},
  };
  for (const Case& c : cases) {
    const double quotient = double(c.error * 100) / c.all;
    const Decimal rate = Decimal::FromLong(100) - Decimal::FromDouble(quotient).Round(2);
    EXPECT_EQ(Str(rate), c.rate) << c.error << "/" << c.all;
  }
}

TEST(PbDecimal, Arithmetic) {
  struct Case {
    char op;
    const char* a;
    const char* b;
    const char* result;
  };
  const Case cases[] = {
      {'+', "0.1", "0.2", "0.3"},
      {'+', "-5", "5", "0"},
      {'+', "1e27", "0.000000000000000001", "1000000000000000000000000000"},  // 28 digits kept
      {'+', kMax, "1", kMax},
      {'-', "100", "33.33", "66.67"},
      {'-', "0.1", "0.1", "0"},
      {'-', "-9999999999999999999999999999", "1", "-9999999999999999999999999999"},
      {'*', "1.5", "1.5", "2.25"},
      {'*', "-2", "0.5", "-1"},
      {'*', "0.000000001", "0.000000001", "0.000000000000000001"},
      {'*', "0.0000000001", "0.000000001", "0"},
      {'*', "123456789012345678.9", "123456789012345678.9", kMax},
      {'*', "1234567890.123456789", "1234567890.123456789", "1524157875323883675.019051999"},
      {'/', "1", "3", "0.333333333333333333"},
      {'/', "2", "3", "0.666666666666666667"},
      {'/', "10", "4", "2.5"},
      {'/', "-7", "2", "-3.5"},
      {'/', "7", "-2", "-3.5"},
      {'/', "1", "7", "0.142857142857142857"},
      {'/', "0.000000000000000001", "3", "0"},
      {'/', "9999999999999999999999999999", "3", "3333333333333333333333333333"},
      {'/', kMax, "0.5", kMax},
      {'/', "1", "0", "0"},  // division by zero gives zero
      {'/', "0", "5", "0"},
  };
  for (const Case& c : cases) {
    const Decimal a = D(c.a), b = D(c.b);
    Decimal r;
    switch (c.op) {
      case '+': r = a + b; break;
      case '-': r = a - b; break;
      case '*': r = a * b; break;
      default: r = a / b; break;
    }
    EXPECT_EQ(Str(r), c.result) << c.a << " " << c.op << " " << c.b;
  }
  EXPECT_EQ(Str(-D("2.5")), "-2.5");

  // Two 28-digit operands overflow 128 bits; the product still comes out at 28 digits.
  const Decimal wide = D("1234567890.123456789012345678");
  const Decimal sq = wide * wide;
  EXPECT_LT(std::fabs(sq.ToDouble() - 1524157875323883675.0190519988), 1e3);
  EXPECT_EQ(Str(sq).substr(0, 24), "1524157875323883675.0190");
}

TEST(PbDecimal, ComparesAcrossScales) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // -1 a < b, 0 equal, 1 a > b
  };
  const Case cases[] = {
      {"1.0", "1", 0},
      {"0.1", "0.10000000001", -1},
      {"-1", "0", -1},
      {"-0.5", "-0.6", 1},
      {"2", "1.999999999999999999", 1},
      {kMax, "0.000000000000000001", 1},  // aligning the scales would overflow
      {"-9999999999999999999999999999", "-0.000000000000000001", -1},
      {"0.000000000000000001", kMax, -1},
  };
  for (const Case& c : cases) {
    const auto cmp = D(c.a) <=> D(c.b);
    const int order = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
    EXPECT_EQ(order, c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(D(c.a) == D(c.b), c.order == 0) << c.a << " vs " << c.b;
  }
}

TEST(PbDecimal, ToNumbers) {
  EXPECT_EQ(D("12.9").Truncate(), 12);
  EXPECT_EQ(D("-12.9").Truncate(), -12);
  EXPECT_EQ(D(kMax).Truncate(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(D("-" + std::string(kMax)).Truncate(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(D("0.015").ToDouble(), 0.015);
  EXPECT_EQ(D("-66.67").ToDouble(), -66.67);
  EXPECT_EQ(Decimal::FromLong(-42).ToDouble(), -42.0);
  EXPECT_EQ(Str(Decimal::FromUnits(12345, 2)), "123.45");
  EXPECT_EQ(Str(Decimal::FromUnits(12, -3)), "12000");
  EXPECT_EQ(Decimal::FromUnits(1500, 3).scale(), 1);  // trailing zeros dropped
}

// Identities that hold exactly while no result needs more than 28 digits or 18 places: they
// catch misaligned scales, lost carries and wrong signs across random operands.
TEST(PbDecimal, ExactIdentitiesOnRandomOperands) {
  std::mt19937_64 rng(1729);
  const auto random_decimal = [&rng] {
    const std::int64_t units =
        std::uniform_int_distribution<std::int64_t>(-999'999'999'999, 999'999'999'999)(rng);
    const int scale = std::uniform_int_distribution<int>(0, 6)(rng);
    return Decimal::FromUnits(units, scale);
  };
  for (int i = 0; i < 20000; ++i) {
    const Decimal a = random_decimal(), b = random_decimal();
    ASSERT_EQ((a + b) - b, a) << Str(a) << " " << Str(b);
    ASSERT_EQ(a + b, b + a) << Str(a) << " " << Str(b);
    ASSERT_EQ(a * b, b * a) << Str(a) << " " << Str(b);
    if (!b.is_zero()) {
      ASSERT_EQ((a * b) / b, a) << Str(a) << " " << Str(b);
    }
    ASSERT_EQ(Decimal::Parse(a.ToString()), a) << Str(a);
    const auto cmp = a <=> b;
    const double diff = a.ToDouble() - b.ToDouble();
    ASSERT_EQ(cmp < 0, diff < 0) << Str(a) << " " << Str(b);
    ASSERT_EQ(cmp > 0, diff > 0) << Str(a) << " " << Str(b);
    ASSERT_EQ((a - b).is_zero(), cmp == 0);
  }
}

}  // namespace
}  // namespace pb
