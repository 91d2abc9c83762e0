// Calendar days as Julian Day Numbers on the proleptic Gregorian calendar.
//
// The conversions are the classic integer formulas (valid for every day from 4801 BC on), done
// in 64-bit arithmetic so that no input overflows. Day numbers are what the database stores, so
// these two functions decide what every stored date means.
#include "platform/pb/core/value.h"

namespace pb {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool Date::IsValidYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  return day <= DaysInMonth(year, month);
}

Date Date::FromYmd(int year, int month, int day) {
  // A month outside 1..12 carries into the year and a day outside the month into the next
  // months, so callers may step by adding to either field.
  std::int64_t y = year, m = month - 1;
  y += (m >= 0 ? m : m - 11) / 12;
  m = ((m % 12) + 12) % 12 + 1;
  const std::int64_t a = (14 - m) / 12;
  const std::int64_t yy = y + 4800 - a;
  const std::int64_t mm = m + 12 * a - 3;
  const std::int64_t jdn =
      day + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
  return Date{static_cast<std::int32_t>(jdn)};
}

void Date::ToYmd(int& year, int& month, int& day) const {
  const std::int64_t a = std::int64_t{jdn} + 32044;
  const std::int64_t b = (4 * a + 3) / 146097;
  const std::int64_t c = a - 146097 * b / 4;
  const std::int64_t d = (4 * c + 3) / 1461;
  const std::int64_t e = c - 1461 * d / 4;
  const std::int64_t m = (5 * e + 2) / 153;
  day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

}  // namespace pb
