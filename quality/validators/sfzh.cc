// Identity-card number check. The client's rule is a date test of the birth digits followed by
// an anchored pattern with one bracket per position. A number passes only when both pass, and the
// pattern already demands ASCII digits at every birth-date position, so the two tests together
// reduce to: every position in its allowed class, and the digits of the birth date naming a real
// day. That is what is checked here, position by position, without building the date text.
#include "quality/validators/sfzh.h"

#include <cassert>
#include <cstdint>
#include <string_view>

namespace quality {
namespace {

// One allowed class per position, as a set of the units U+0020..U+005F (every allowed
// character lies there): bit k stands for U+0020 + k. A lookup per position keeps the walk to
// one compare and one shift per unit.
using Cls = std::uint64_t;

constexpr Cls Of(std::string_view chars) {
  Cls set = 0;
  for (const char c : chars) set |= Cls{1} << (c - 0x20);
  return set;
}

constexpr Cls kDigit = Of("0123456789");
constexpr Cls kDigitStar = Of("0123456789*");
constexpr Cls kZeroOne = Of("01");
constexpr Cls kZeroThree = Of("0123");
constexpr Cls kOneTwo = Of("12");
constexpr Cls kEightNineZero = Of("890");
constexpr Cls kLast = Of("0123456789X*");

constexpr Cls kForm15[15] = {
    kDigitStar, kDigitStar, kDigitStar, kDigitStar, kDigitStar, kDigitStar,  // 1-6
    kDigit,     kDigit,                                                      // 7-8 year 19YY
    kZeroOne,   kDigit,                                                      // 9-10 month
    kZeroThree, kDigit,                                                      // 11-12 day
    kDigitStar, kDigitStar, kDigitStar,                                      // 13-15
};

constexpr Cls kForm18[18] = {
    kDigitStar, kDigitStar,     kDigitStar, kDigitStar, kDigitStar, kDigitStar,  // 1-6
    kOneTwo,    kEightNineZero, kDigit,     kDigit,                              // 7-10 year
    kZeroOne,   kDigit,                                                          // 11-12 month
    kZeroThree, kDigit,                                                          // 13-14 day
    kDigitStar, kDigitStar,     kDigitStar,                                      // 15-17
    kLast,                                                                       // 18
};

bool InClass(char16_t c, Cls cls) {
  const unsigned k = static_cast<unsigned>(c) - 0x20u;  // wraps for units below U+0020
  return k < 64 && ((cls >> k) & 1) != 0;
}

// REQUIRES: every unit of s[from, from + n) is an ASCII digit.
int DigitsAt(std::u16string_view s, std::size_t from, std::size_t n) {
  int v = 0;
  for (std::size_t i = from; i < from + n; ++i) v = v * 10 + (s[i] - u'0');
  return v;
}

bool IsGregorianDay(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = (month == 2 && leap) ? 29 : kDays[month - 1];
  return day <= last;
}

template <std::size_t N>
bool FitsForm(std::u16string_view s, const Cls (&form)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!InClass(s[i], form[i])) return false;
  }
  return true;
}

}  // namespace

bool gf_sfzh_check(std::u16string_view as_sfzh) {
  if (as_sfzh.size() == 15) {
    if (!FitsForm(as_sfzh, kForm15)) return true;
    return !IsGregorianDay(1900 + DigitsAt(as_sfzh, 6, 2), DigitsAt(as_sfzh, 8, 2),
                           DigitsAt(as_sfzh, 10, 2));
  }
  if (as_sfzh.size() == 18) {
    if (!FitsForm(as_sfzh, kForm18)) return true;
    return !IsGregorianDay(DigitsAt(as_sfzh, 6, 4), DigitsAt(as_sfzh, 10, 2),
                           DigitsAt(as_sfzh, 12, 2));
  }
  return true;
}

bool gf_sfzh_check(const pb::Value& as_sfzh) {
  assert(as_sfzh.kind() == pb::Kind::Text);
  if (as_sfzh.is_null()) return true;
  return gf_sfzh_check(std::u16string_view(as_sfzh.text()));
}

}  // namespace quality
