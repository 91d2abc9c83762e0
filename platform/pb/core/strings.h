// The runtime's built-in string, number and date functions.
//
// Positions and lengths count UTF-16 code units from 1, as the runtime does; 0 means "not found".
// The plain overloads take non-null texts; the Value overloads propagate null: any null argument
// gives a null result of the function's type, as the runtime does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pb/core/value.h"

namespace pb {

// --- texts (non-null) ---------------------------------------------------------------------
std::int32_t Len(std::u16string_view s);
// First occurrence of `find` at or after `start` (1-based); 0 when absent, when `find` is empty
// or when start is out of range.
std::int32_t Pos(std::u16string_view s, std::u16string_view find, std::int32_t start = 1);
// Last occurrence of `find` lying wholly within the first `searchlength` units of `s`
// (default: all of it); 0 when absent, when `find` is empty or when searchlength <= 0.
std::int32_t LastPos(std::u16string_view s, std::u16string_view find);
std::int32_t LastPos(std::u16string_view s, std::u16string_view find, std::int32_t searchlength);
std::u16string Left(std::u16string_view s, std::int32_t n);
std::u16string Right(std::u16string_view s, std::int32_t n);
// Mid(s, start) takes the rest; a start beyond the end gives "".
std::u16string Mid(std::u16string_view s, std::int32_t start);
std::u16string Mid(std::u16string_view s, std::int32_t start, std::int32_t n);
std::u16string Lower(std::u16string_view s);  // ASCII letters only, so positions do not move
std::u16string Upper(std::u16string_view s);  // ASCII letters only
std::u16string Trim(std::u16string_view s);   // U+0020 only, both ends
std::u16string LeftTrim(std::u16string_view s);
std::u16string RightTrim(std::u16string_view s);
// Replace(s, pos, n, with): `n` units from `pos` replaced; a pos beyond the end does nothing.
std::u16string Replace(std::u16string_view s, std::int32_t pos, std::int32_t n,
                       std::u16string_view with);
// `chars` repeated to `n` units; n blanks. A count above 2^27 is taken as 2^27.
std::u16string Fill(std::u16string_view chars, std::int32_t n);
std::u16string Space(std::int32_t n);
std::int32_t Asc(std::u16string_view s);      // first UTF-16 unit, 0 for ""
std::u16string Char(std::int32_t code);
bool IsNumber(std::u16string_view s);
// IsDate accepts "YYYY/MM/DD", "YYYY-MM-DD" and "YYYY.MM.DD" (month and day of one or two
// digits, one separator throughout, nothing around) naming a day of the proleptic Gregorian
// calendar in the years 1..9999.
bool IsDate(std::u16string_view s);
// Match(s, pattern): the runtime's pattern matcher. Anchors ^ and $, '.', bracket sets with
// ranges and ^ negation, the repeaters * + ?, and '\' quoting; unanchored means "anywhere".
// A malformed pattern (unclosed '[', trailing '\', reversed range) and the empty pattern
// match nothing. Linear in the text for a given pattern: no input makes it backtrack.
bool Match(std::u16string_view s, std::u16string_view pattern);

// --- conversions ----------------------------------------------------------------------------
// Long("abc") is 0; a decimal text truncates ("12.9" -> 12); a leading number is read up to
// the first character that cannot continue it. Out of range wraps as the runtime does.
std::int32_t LongOf(std::u16string_view s);
double DoubleOf(std::u16string_view s);
std::optional<Date> DateOf(std::u16string_view s);  // the IsDate forms
// String() of each kind as the runtime writes it: a long in decimal, a number with up to 15
// significant digits and no trailing zeros, a decimal by Decimal::ToString, a date
// "YYYY-MM-DD", a datetime "YYYY-MM-DD hh:mm:ss", a boolean "true"/"false"; null -> "".
std::u16string StringOf(const Value& v);
// The value converted to a long as Long() does (text read as LongOf, numbers truncated).
std::int32_t LongOf(const Value& v);
double DoubleOf(const Value& v);

// --- numbers --------------------------------------------------------------------------------
Decimal Round(const Decimal& d, std::int32_t places);   // half away from zero
double Round(double d, std::int32_t places);            // as Round of the double's decimal

// --- null-propagating forms for scripts and expressions --------------------------------------
Value Len(const Value& s);
Value Pos(const Value& s, const Value& find, const Value& start);
Value Left(const Value& s, const Value& n);
Value Right(const Value& s, const Value& n);
Value Mid(const Value& s, const Value& start, const Value& n);
Value Lower(const Value& s);
Value Upper(const Value& s);
Value Trim(const Value& s);
Value Replace(const Value& s, const Value& pos, const Value& n, const Value& with);
Value Asc(const Value& s);
Value IsNumber(const Value& s);
Value IsDate(const Value& s);
Value Match(const Value& s, const Value& pattern);
Value String(const Value& v);
Value Long(const Value& v);
Value Round(const Value& v, const Value& places);

}  // namespace pb
