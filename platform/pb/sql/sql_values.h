// The texts and numbers that every database backend reads the same way: well-formed UTF-16, the
// date-time text both databases write, numbers in texts, Julian days.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pb/core/value.h"

namespace pb {

// False for unpaired surrogates, which have no UTF-8 form.
bool IsWellFormedUtf16(std::u16string_view s);

// "YYYY-MM-DD[( |T)hh:mm[:ss[.ffffff]]]" with '-', '/' or '.' between the date's fields; blanks
// around it are ignored. nullopt for anything else or a day that does not exist.
std::optional<DateTime> ParseSqlDateTime(std::string_view text);
// "YYYY-MM-DD HH:MM:SS" with ".ffffff" only when the microseconds are not zero.
std::string FormatSqlDateTime(const DateTime& v);

// `s` without the blanks around it.
std::string_view TrimBlanks(std::string_view s);
// [+-]digits[.digits][(e|E)[+-]digits] or [+-].digits..., nothing else.
bool IsNumberText(std::string_view s);
// The number a text holds (blanks around it allowed); nullopt for anything else.
std::optional<double> NumberOfText(std::string_view text);
// A finite number truncated to 32 bits; nullopt outside them.
std::optional<std::int32_t> LongOfDouble(double d);
// A Julian Day Number as a date from 0001-01-01 to 9999-12-31; nullopt outside. Inline: the
// backends' date functions read one per row of a check run.
inline std::optional<Date> DateOfJdn(std::int64_t jdn) {
  constexpr std::int64_t kMinJdn = 1721426;  // 0001-01-01
  constexpr std::int64_t kMaxJdn = 5373484;  // 9999-12-31
  if (jdn < kMinJdn || jdn > kMaxJdn) return std::nullopt;
  return Date{static_cast<std::int32_t>(jdn)};
}
// A fractional Julian day (midnight is .5) as a day and the time of day.
std::optional<DateTime> DateTimeOfJulian(double jd);

}  // namespace pb
