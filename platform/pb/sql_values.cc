// Conversions between the runtime's values and SQLite's storage classes.
//
// Binding is total: every value has a SQL form. Reading is partial: a column read into a target of
// another kind converts only when the stored value really is of that kind (a text that is a
// number, an integer in 32 bits, a text that is a date), because a SELECT INTO that silently turns
// "abc" into 0 would hide a broken statement behind a plausible answer.
#include "platform/pb/sql_values.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/pb/sql.h"
#include "platform/pb/strings.h"
#include "platform/pb/utf.h"

namespace pb {
namespace {

// Both bounds are inclusive and limit day numbers to four-digit years, the only year width
// ParseSqlDateTime can read back.
constexpr std::int64_t kMinJdn = 1721426;  // 0001-01-01
constexpr std::int64_t kMaxJdn = 5373484;  // 9999-12-31
constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads exactly `n` digits at `pos`.
bool ReadDigits(std::string_view s, std::size_t& pos, int n, int& out) {
  // Out and pos are written only on success, so a failed read leaves the caller's position where
  // it was.
  if (pos + n > s.size()) return false;
  int v = 0;
  for (int i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  pos += n;
  out = v;
  return true;
}

// [+-]digits[.digits][(e|E)[+-]digits] or [+-].digits..., nothing else.
bool IsNumberText(std::string_view s) {
  // Checks the shape only and converts nothing: "5.", ".5" and "-1e3" pass, while "", "+", "." and
  // "1e" fail. Blanks fail too, so callers trim first.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  }
  // One flag covers digits on either side of the point, which is what refuses a lone "." or sign.
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool exp = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, exp = true;
    if (!exp) return false;
  }
  return i == s.size();
}

// The view points into memory owned by SQLite. It stays valid only until the statement is stepped,
// reset or finalized or the column is converted to another type, so callers must use or copy it at
// once.
std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  // The byte count is asked for after the text, because sqlite3_column_text may convert the value
  // and the count must be that of the UTF-8 form.
  const int n = sqlite3_column_bytes(stmt, column);
  return p ? std::string_view(p, n) : std::string_view();
}

std::optional<double> NumberOfText(std::string_view text) {
  // strtod needs a terminating NUL, which a view into a column does not promise, hence the copy.
  const std::string s(TrimBlanks(text));
  // The shape check comes first because strtod alone would take "12abc" as 12 and would also
  // accept "inf", "nan" and "0x10".
  if (!IsNumberText(s)) return std::nullopt;
  const double d = std::strtod(s.c_str(), nullptr);
  // A well-shaped number can still overflow: "1e999" becomes infinity and is refused here.
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<std::int32_t> LongOfDouble(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  // The fraction is dropped toward zero before the range test, so 2.7 gives 2, -2.7 gives -2, and
  // 2147483647.9 still fits. Casting an out-of-range double would be undefined behaviour, so the
  // test must precede the cast.
  const double t = std::trunc(d);
  if (t < std::numeric_limits<std::int32_t>::min() || t > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(t);
}

std::optional<Date> DateOfJdn(std::int64_t jdn) {
  if (jdn < kMinJdn || jdn > kMaxJdn) return std::nullopt;
  return Date{static_cast<std::int32_t>(jdn)};
}

// A fractional Julian day (midnight is .5) as a day and the time of day.
std::optional<DateTime> DateTimeOfJulian(double jd) {
  if (!std::isfinite(jd)) return std::nullopt;
  // Julian days begin at noon, so adding 0.5 moves the boundary to midnight. For 2451545.0 the day
  // is floor(2451545.5) = 2451545 and the remaining 0.5 becomes 43,200,000,000 microseconds, which
  // is 12:00.
  const double day = std::floor(jd + 0.5);
  // A huge finite double does not fit an int64, so it is clamped before the cast. The clamp limits
  // lie far outside the valid day range, so DateOfJdn still refuses such values.
  auto date = DateOfJdn(static_cast<std::int64_t>(std::clamp(day, -1e12, 1e12)));
  if (!date) return std::nullopt;
  auto micros = static_cast<std::int64_t>(std::llround((jd + 0.5 - day) * kMicrosPerDay));
  // Rounding can reach a full day just before midnight; the clamp keeps the time on the same date,
  // at its last microsecond.
  micros = std::clamp<std::int64_t>(micros, 0, kMicrosPerDay - 1);
  return DateTime{*date, micros};
}

}  // namespace

// A high surrogate must be followed directly by a low one. D83D DE00 passes; a lone D800 or a
// leading DC00 fails.
bool IsWellFormedUtf16(std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      // Skips the low half of the pair, which the next round would otherwise take for an unpaired
      // one.
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// Accepts a date, optionally followed by a blank or 'T' and hh:mm[:ss[.fraction]]. Fields have
// fixed widths, so "2024-5-6" is refused. The whole trimmed text must match; otherwise the result
// is empty, not a partial date.
std::optional<DateTime> ParseSqlDateTime(std::string_view text) {
  const std::string_view s = TrimBlanks(text);
  std::size_t pos = 0;
  int y = 0, m = 0, d = 0;
  if (!ReadDigits(s, pos, 4, y) || pos >= s.size()) return std::nullopt;
  const char sep = s[pos];
  if (sep != '-' && sep != '/' && sep != '.') return std::nullopt;
  ++pos;
  // The second separator must equal the first, so "2024-05/06" is refused.
  if (!ReadDigits(s, pos, 2, m) || pos >= s.size() || s[pos] != sep) return std::nullopt;
  ++pos;
  // The calendar check runs before FromYmd, so a day such as February 30 never reaches the
  // conversion.
  if (!ReadDigits(s, pos, 2, d) || !Date::IsValidYmd(y, m, d)) return std::nullopt;
  DateTime out{Date::FromYmd(y, m, d), 0};
  if (pos == s.size()) return out;
  if (s[pos] != ' ' && s[pos] != 'T') return std::nullopt;
  ++pos;
  int hh = 0, mi = 0, ss = 0;
  if (!ReadDigits(s, pos, 2, hh) || pos >= s.size() || s[pos] != ':') return std::nullopt;
  ++pos;
  if (!ReadDigits(s, pos, 2, mi)) return std::nullopt;
  std::int64_t fraction = 0;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!ReadDigits(s, pos, 2, ss)) return std::nullopt;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      // Each digit is weighted by its place: ".5" adds 5 * 100000 = 500000, and ".1234567" gives
      // 123456, because scale has fallen to 0 by the seventh digit.
      int scale = 100000;  // microseconds; digits beyond six are dropped
      const std::size_t start = pos;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        if (scale > 0) fraction += (s[pos] - '0') * scale;
        scale /= 10;
        ++pos;
      }
      if (pos == start) return std::nullopt;
    }
  }
  // Anything left over, such as a zone suffix, refuses the text, as do 24:00 and a seconds value
  // of 60.
  if (pos != s.size() || hh > 23 || mi > 59 || ss > 59) return std::nullopt;
  // 01:02:03.5 gives 3723 * 1,000,000 + 500,000 = 3,723,500,000, which exceeds 32 bits, so the
  // product is taken in 64.
  out.micros = ((hh * 60 + mi) * 60 + ss) * std::int64_t{1'000'000} + fraction;
  return out;
}

std::string FormatSqlDateTime(const DateTime& v) {
  int y = 0, m = 0, d = 0;
  v.date.ToYmd(y, m, d);
  // An out-of-range time is pulled into the day so that the hour printed stays within 00 to 23.
  const std::int64_t micros = std::clamp<std::int64_t>(v.micros, 0, kMicrosPerDay - 1);
  const std::int64_t secs = micros / 1'000'000;
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d,
                        static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                        static_cast<int>(secs % 60));
  // The fraction is written only when there is one, always with six digits: 45,296,500,000
  // microseconds print as 12:34:56.500000, and a whole second ends after its seconds.
  if (micros % 1'000'000 != 0 && n > 0 && n < static_cast<int>(sizeof buf)) {
    std::snprintf(buf + n, sizeof buf - n, ".%06d", static_cast<int>(micros % 1'000'000));
  }
  return buf;
}

// A stored value as a date, from its storage class and the matching accessor's result.
template <typename Int, typename Real, typename Text>
std::optional<Date> DateOfStored(int type, Int as_int, Real as_real, Text as_text) {
  switch (type) {
    case SQLITE_INTEGER:
      return DateOfJdn(as_int());
    case SQLITE_FLOAT: {
      auto dt = DateTimeOfJulian(as_real());
      if (!dt) return std::nullopt;
      return dt->date;
    }
    case SQLITE_TEXT: {
      auto dt = ParseSqlDateTime(as_text());
      if (!dt) return std::nullopt;
      return dt->date;
    }
    default:
      return std::nullopt;
  }
}

std::optional<Date> DateOfSqlValue(sqlite3_value* v) {
  return DateOfStored(
      sqlite3_value_type(v), [v] { return sqlite3_value_int64(v); },
      [v] { return sqlite3_value_double(v); },
      [v] {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return p ? std::string_view(p, sqlite3_value_bytes(v)) : std::string_view();
      });
}

// Returns an SQLite result code. A date is bound as its integer day number and a DateTime as text,
// both forms that ReadColumn accepts back.
int BindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  if (v.is_null()) return sqlite3_bind_null(stmt, index);
  switch (v.kind()) {
    case Kind::Text: {
      const std::u16string& s = v.text();
      // An unpaired surrogate has no valid UTF-8 form, so the bind fails instead of storing
      // altered text.
      if (!IsWellFormedUtf16(s)) return SQLITE_MISUSE;
      const std::string utf8 = Utf16ToUtf8(s);
      // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because the local string
      // is gone when this function returns.
      return sqlite3_bind_text64(stmt, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
    case Kind::Long:
      return sqlite3_bind_int(stmt, index, v.long_value());
    case Kind::Boolean:
      return sqlite3_bind_int(stmt, index, v.boolean() ? 1 : 0);
    case Kind::Number:
      return sqlite3_bind_double(stmt, index, v.number());
    case Kind::Decimal:
      return sqlite3_bind_double(stmt, index, v.decimal().ToDouble());
    case Kind::Date:
      return sqlite3_bind_int(stmt, index, v.date().jdn);
    case Kind::DateTime: {
      const std::string s = FormatSqlDateTime(v.datetime());
      return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
  return SQLITE_MISUSE;
}

// An empty result means the stored value does not convert to this kind; SQL NULL is a successful
// read and gives a null Value of the requested kind.
std::optional<Value> ReadColumn(sqlite3_stmt* stmt, int column, Kind kind) {
  // The storage class is read before any accessor, since SQLite leaves the reported type undefined
  // after a conversion.
  const int type = sqlite3_column_type(stmt, column);
  if (type == SQLITE_NULL) return Value::Null(kind);
  switch (kind) {
    case Kind::Text:
      switch (type) {
        case SQLITE_INTEGER:
          return Value::Text(Utf8ToUtf16(std::to_string(sqlite3_column_int64(stmt, column))));
        case SQLITE_FLOAT:
          return Value::Text(StringOf(Value::Number(sqlite3_column_double(stmt, column))));
        default:
          return Value::Text(Utf8ToUtf16(ColumnText(stmt, column)));
      }
    case Kind::Long:
    case Kind::Boolean: {
      std::optional<std::int32_t> n;
      if (type == SQLITE_INTEGER) {
        const std::int64_t i = sqlite3_column_int64(stmt, column);
        // A boolean is decided before the 32-bit check, so a large nonzero integer is true rather
        // than refused.
        if (kind == Kind::Boolean) return Value::Bool(i != 0);
        if (i >= std::numeric_limits<std::int32_t>::min() &&
            i <= std::numeric_limits<std::int32_t>::max())
          n = static_cast<std::int32_t>(i);
      } else {
        const std::optional<double> d = type == SQLITE_FLOAT
                                            ? std::optional<double>(sqlite3_column_double(stmt, column))
                                            : NumberOfText(ColumnText(stmt, column));
        if (d && kind == Kind::Boolean) return Value::Bool(*d != 0);
        // "7.9" reads as 7, while "3000000000" leaves n empty and the read fails.
        if (d) n = LongOfDouble(*d);
      }
      if (!n) return std::nullopt;
      return Value::Long(*n);
    }
    case Kind::Number: {
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return Value::Number(sqlite3_column_double(stmt, column));
      const auto d = NumberOfText(ColumnText(stmt, column));
      if (!d) return std::nullopt;
      return Value::Number(*d);
    }
    case Kind::Decimal: {
      // Integers go in directly, not by way of a double, which could not hold every 64-bit value
      // exactly.
      if (type == SQLITE_INTEGER)
        return Value::Dec(Decimal::FromLong(sqlite3_column_int64(stmt, column)));
      if (type == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(stmt, column);
        if (!std::isfinite(d)) return std::nullopt;
        return Value::Dec(Decimal::FromDouble(d));
      }
      const std::string_view text = TrimBlanks(ColumnText(stmt, column));
      if (!IsNumberText(text)) return std::nullopt;
      // Text is parsed as a decimal from its own digits, so "0.1" does not pass through binary
      // floating point.
      auto dec = Decimal::Parse(Utf8ToUtf16(text));
      if (!dec) return std::nullopt;
      return Value::Dec(*dec);
    }
    case Kind::Date: {
      auto d = DateOfStored(
          type, [=] { return sqlite3_column_int64(stmt, column); },
          [=] { return sqlite3_column_double(stmt, column); },
          [=] { return ColumnText(stmt, column); });
      if (!d) return std::nullopt;
      return Value::FromDate(*d);
    }
    case Kind::DateTime: {
      std::optional<DateTime> dt;
      if (type == SQLITE_INTEGER) {
        // A whole day number carries no time, so it reads as midnight of that day.
        if (auto d = DateOfJdn(sqlite3_column_int64(stmt, column))) dt = DateTime{*d, 0};
      } else if (type == SQLITE_FLOAT) {
        dt = DateTimeOfJulian(sqlite3_column_double(stmt, column));
      } else {
        dt = ParseSqlDateTime(ColumnText(stmt, column));
      }
      if (!dt) return std::nullopt;
      return Value::FromDateTime(*dt);
    }
  }
  return std::nullopt;
}

}  // namespace pb
