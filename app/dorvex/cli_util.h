// What every dorvex subcommand needs besides its own job: reading option values and writing
// JSON. Kept strict and small: an option value is digits or a YYYY-MM-DD day, nothing looser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pb/value.h"

namespace dorvex_cli {

// Decimal digits only (no sign, no blanks), at most `max`; false for anything else.
bool ParseWhole(std::string_view text, std::uint64_t max, std::uint64_t& out);
// A whole number from 0 to 2147483647.
bool ParseInt32(std::string_view text, std::int32_t& out);
// A day written YYYY-MM-DD of the proleptic Gregorian calendar.
bool ParseDay(std::string_view text, pb::Date& out);

// A JSON string literal of UTF-8 text, appended to `out` or returned.
void AppendJsonString(std::string_view utf8, std::string& out);
std::string JsonString(std::string_view utf8);
std::string JsonString(std::u16string_view text);
// A value as JSON: null, a number as String() writes it, anything else as a string.
std::string JsonValue(const pb::Value& v);

// With an empty `problem`: the usage on stdout, 0. Otherwise "dorvex CMD: problem" and the
// usage on stderr, 2 (a usage error).
int Usage(std::string_view cmd, const char* usage, std::string_view problem);

}  // namespace dorvex_cli
