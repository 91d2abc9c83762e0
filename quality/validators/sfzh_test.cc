// Identity-card number check: lengths, the per-position classes of both forms, calendar rules of
// the birth date (leap years, 1900), the absent checksum, the null form, and agreement with the
// client's date-then-pattern formulation over date sweeps and near-miss numbers.
#include "quality/validators/sfzh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/pb/text/utf.h"
#include "quality/validators/script_reference.h"
#include "quality/validators/test_texts.h"

namespace quality {
namespace {

struct SfzhCase {
  std::u16string_view number;
  bool fault;
};

constexpr SfzhCase kSfzhCases[] = {
    // lengths
    {u"", true},
    {u"11010519491231", true},                 // 14
    {u"1101051949123100", true},               // 16
    {u"11010519491231002", true},              // 17
    {u"11010519491231002X1", true},            // 19
    {u" 11010519491231002X", true},            // 19 with a leading blank
    // 18-character form
    {u"11010519491231002X", false},
    {u"11010519491231002x", true},             // lower-case x
    {u"110105194912310021", false},            // last character disagrees with the checksum
    {u"11010519491231002*", false},
    {u"******19491231****", false},
    {u"1101051949123100X2", true},             // X only at the end
    {u"110105198002300011", true},             // 30 February
    {u"110105198013010011", true},             // month 13
    {u"110105198019010011", true},             // month 19 fits the pattern, not the calendar
    {u"110105198001320011", true},             // day 32
    {u"110105198000010011", true},             // month 00
    {u"110105198001000011", true},             // day 00
    {u"110105198004310011", true},             // 31 April
    {u"110105200002290011", false},            // 2000 is a leap year
    {u"110105200402290011", false},
    {u"110105200302290011", true},             // 2003 is not
    {u"110105190002290011", true},             // 1900 is not
    {u"1101051949*231002X", true},             // "*" in the birth date
    {u"11010519*91231002X", true},
    {u"110105179901010011", true},             // 1799: second year digit 7
    {u"110105210001010011", true},             // 2100: second year digit 1
    {u"110105185001010011", false},
    {u"110105199912310011", false},
    {u"110105200501010011", false},
    {u"110105100001010011", false},            // earliest year the pattern lets through
    {u"110105299912310011", false},            // latest
    {u"110105309901010011", true},             // first year digit 3
    {u"１１０１０５１９４９１２３１００２Ｘ", true},  // full-width digits
    {u"1101051949123100\U00020BB7", true},     // 18 units, the last two a surrogate pair
    // 15-character form
    {u"110105491231002", false},
    {u"110105000229001", true},                // 1900/02/29
    {u"110105800229001", false},               // 1980/02/29
    {u"110105810229001", true},
    {u"******491231***", false},
    {u"11010549123100X", true},                // no X in the 15-character form
    {u"1101054912310*2", false},
    {u"11010549*231002", true},
    {u"110105491331002", true},                // month 13
    {u"110105490132002", true},                // day 32
    {u"110105491231\uFF10\uFF10\uFF12", true},
};

TEST(ValidatorSfzh, Cases) {
  for (const SfzhCase& c : kSfzhCases) {
    SCOPED_TRACE(pb::Utf16ToUtf8(c.number));
    EXPECT_EQ(gf_sfzh_check(c.number), c.fault);
    EXPECT_EQ(gf_sfzh_check(pb::Value::Text(std::u16string(c.number))), c.fault);
  }
}

TEST(ValidatorSfzh, NullIsAFault) {
  EXPECT_TRUE(gf_sfzh_check(pb::Value::Null(pb::Kind::Text)));
}

TEST(ValidatorSfzh, TableAgreesWithClientFormulation) {
  for (const SfzhCase& c : kSfzhCases) {
    EXPECT_EQ(script_reference::SfzhCheck(c.number), c.fault) << pb::Utf16ToUtf8(c.number);
  }
}

std::u16string Ascii(const char* s) {
  return std::u16string(s, s + std::char_traits<char>::length(s));
}

// Every month 00-19 and day 00-39 that the patterns let through to the calendar.
TEST(ValidatorSfzh, BirthDateSweepAgreesWithClientFormulation) {
  char buf[32];
  for (int yy = 0; yy < 100; ++yy) {
    for (int mm = 0; mm < 20; ++mm) {
      for (int dd = 0; dd < 40; ++dd) {
        std::snprintf(buf, sizeof buf, "110105%02d%02d%02d002", yy, mm, dd);
        const std::u16string n = Ascii(buf);
        ASSERT_EQ(gf_sfzh_check(n), script_reference::SfzhCheck(n)) << buf;
      }
    }
  }
  for (const int year : {1000, 1099, 1100, 1799, 1800, 1896, 1899, 1900, 1904, 1996, 1999, 2000,
                         2004, 2099, 2100, 2400, 2800, 2900, 2999}) {
    for (int mm = 0; mm < 20; ++mm) {
      for (int dd = 0; dd < 40; ++dd) {
        std::snprintf(buf, sizeof buf, "110105%04d%02d%02d002X", year, mm, dd);
        const std::u16string n = Ascii(buf);
        ASSERT_EQ(gf_sfzh_check(n), script_reference::SfzhCheck(n)) << buf;
      }
    }
  }
}

TEST(ValidatorSfzh, NearMissesAgreeWithClientFormulation) {
  std::mt19937 rng(4104);
  const std::u16string bases[] = {u"11010519491231002X", u"110105200002290011",
                                  u"******19491231****", u"110105491231002", u"110105800229001"};
  for (int i = 0; i < 20'000; ++i) {
    const std::u16string n = test_texts::Mutate(rng, bases[i % std::size(bases)]);
    ASSERT_EQ(gf_sfzh_check(n), script_reference::SfzhCheck(n)) << pb::Utf16ToUtf8(n);
  }
}

}  // namespace
}  // namespace quality
