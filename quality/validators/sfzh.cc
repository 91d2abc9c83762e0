// Identity-card number check. The client's rule is a date test of the birth digits followed by
// an anchored pattern with one bracket per position. A number passes only when both pass, and the
// pattern already demands ASCII digits at every birth-date position, so the two tests together
// reduce to: every position in its allowed class, and the digits of the birth date naming a real
// day. That is what is checked here, position by position, without building the date text.
#include "quality/validators/sfzh.h"

#include <cassert>

namespace quality {
namespace {

// One allowed class per position.
enum class Cls : unsigned char {
  Digit, DigitStar, ZeroOne, ZeroThree, OneTwo, EightNineZero, Last
};

constexpr Cls kForm15[15] = {
    Cls::DigitStar, Cls::DigitStar, Cls::DigitStar, Cls::DigitStar, Cls::DigitStar,
    Cls::DigitStar,                              // 1-6
    Cls::Digit,     Cls::Digit,                  // 7-8 year within the 1900s
    Cls::ZeroOne,   Cls::Digit,                  // 9-10 month
    Cls::ZeroThree, Cls::Digit,                  // 11-12 day
    Cls::DigitStar, Cls::DigitStar, Cls::DigitStar,  // 13-15
};

constexpr Cls kForm18[18] = {
    Cls::DigitStar, Cls::DigitStar, Cls::DigitStar, Cls::DigitStar, Cls::DigitStar,
    Cls::DigitStar,                                         // 1-6
    Cls::OneTwo,    Cls::EightNineZero, Cls::Digit, Cls::Digit,  // 7-10 year
    Cls::ZeroOne,   Cls::Digit,                             // 11-12 month
    Cls::ZeroThree, Cls::Digit,                             // 13-14 day
    Cls::DigitStar, Cls::DigitStar, Cls::DigitStar,         // 15-17
    Cls::Last,                                              // 18
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool InClass(char16_t c, Cls cls) {
  switch (cls) {
    case Cls::Digit: return IsDigit(c);
    case Cls::DigitStar: return IsDigit(c) || c == u'*';
    case Cls::ZeroOne: return c == u'0' || c == u'1';
    case Cls::ZeroThree: return c >= u'0' && c <= u'3';
    case Cls::OneTwo: return c == u'1' || c == u'2';
    case Cls::EightNineZero: return c == u'8' || c == u'9' || c == u'0';
    case Cls::Last: return IsDigit(c) || c == u'X' || c == u'*';
  }
  return false;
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
