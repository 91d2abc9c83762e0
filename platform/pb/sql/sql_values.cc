// The texts and numbers both databases read the same way (see sql_values.h).
#include "platform/pb/sql/sql_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

namespace {

// Reads exactly `n` digits at `pos`.
bool ReadDigits(std::string_view s, std::size_t& pos, int n, int& out) {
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

}  // namespace

// [+-]digits[.digits][(e|E)[+-]digits] or [+-].digits..., nothing else.
bool IsNumberText(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  }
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

std::optional<double> NumberOfText(std::string_view text) {
  const std::string s(TrimBlanks(text));
  if (!IsNumberText(s)) return std::nullopt;
  const double d = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<std::int32_t> LongOfDouble(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  const double t = std::trunc(d);
  if (t < std::numeric_limits<std::int32_t>::min() || t > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(t);
}

// A fractional Julian day (midnight is .5) as a day and the time of day.
std::optional<DateTime> DateTimeOfJulian(double jd) {
  if (!std::isfinite(jd)) return std::nullopt;
  const double day = std::floor(jd + 0.5);
  auto date = DateOfJdn(static_cast<std::int64_t>(std::clamp(day, -1e12, 1e12)));
  if (!date) return std::nullopt;
  auto micros = static_cast<std::int64_t>(std::llround((jd + 0.5 - day) * kMicrosPerDay));
  micros = std::clamp<std::int64_t>(micros, 0, kMicrosPerDay - 1);
  return DateTime{*date, micros};
}

bool IsWellFormedUtf16(std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::optional<DateTime> ParseSqlDateTime(std::string_view text) {
  const std::string_view s = TrimBlanks(text);
  std::size_t pos = 0;
  int y = 0, m = 0, d = 0;
  if (!ReadDigits(s, pos, 4, y) || pos >= s.size()) return std::nullopt;
  const char sep = s[pos];
  if (sep != '-' && sep != '/' && sep != '.') return std::nullopt;
  ++pos;
  if (!ReadDigits(s, pos, 2, m) || pos >= s.size() || s[pos] != sep) return std::nullopt;
  ++pos;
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
  if (pos != s.size() || hh > 23 || mi > 59 || ss > 59) return std::nullopt;
  out.micros = ((hh * 60 + mi) * 60 + ss) * std::int64_t{1'000'000} + fraction;
  return out;
}

std::string FormatSqlDateTime(const DateTime& v) {
  int y = 0, m = 0, d = 0;
  v.date.ToYmd(y, m, d);
  const std::int64_t micros = std::clamp<std::int64_t>(v.micros, 0, kMicrosPerDay - 1);
  const std::int64_t secs = micros / 1'000'000;
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d,
                        static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                        static_cast<int>(secs % 60));
  if (micros % 1'000'000 != 0 && n > 0 && n < static_cast<int>(sizeof buf)) {
    std::snprintf(buf + n, sizeof buf - n, ".%06d", static_cast<int>(micros % 1'000'000));
  }
  return buf;
}

}  // namespace pb
