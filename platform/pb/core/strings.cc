// The runtime's built-in string functions and conversions.
//
// Every position is a 1-based count of UTF-16 units, so that a script's Pos, Mid and Replace
// agree with each other whatever the text holds. Out-of-range arguments never fail: they give
// the empty text, 0 or the text unchanged, as the runtime does. Number texts are read with
// std::from_chars / to_chars, which do not depend on the process locale.
#include "platform/pb/core/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace pb {
namespace {

// Texts built from a count (Fill, Space) stop here, so that a wild count from a script or an
// expression cannot exhaust memory.
constexpr std::int32_t kMaxBuiltUnits = 1 << 27;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// End of the longest number at `i` ([sign] digits [. digits] [e [sign] digits], at least one
// mantissa digit), or `i` when there is none.
std::size_t NumberEnd(std::u16string_view s, std::size_t i) {
  const std::size_t start = i;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  bool digits = false;
  while (i < s.size() && IsDigit(s[i])) ++i, digits = true;
  if (i < s.size() && s[i] == u'.') {
    std::size_t j = i + 1;
    while (j < s.size() && IsDigit(s[j])) ++j, digits = true;
    if (digits) i = j;
  }
  if (!digits) return start;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

std::size_t SkipBlanks(std::u16string_view s, std::size_t i) {
  while (i < s.size() && s[i] == u' ') ++i;
  return i;
}

// The value's text as a text argument: a text as it is, any other kind as String() writes it.
std::u16string TextOf(const Value& v) {
  return v.kind() == Kind::Text ? v.text() : StringOf(v);
}

std::int32_t ClampLen(std::size_t n) {
  return n > std::size_t(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(n);
}

std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

void AppendPadded(std::u16string& out, int v, int width) {
  std::u16string digits = Ascii(std::to_string(v < 0 ? -v : v));
  if (v < 0) out.push_back(u'-');
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), u'0');
  out += digits;
}

std::u16string DateText(Date d) {
  int y, m, day;
  d.ToYmd(y, m, day);
  std::u16string out;
  AppendPadded(out, y, 4);
  out.push_back(u'-');
  AppendPadded(out, m, 2);
  out.push_back(u'-');
  AppendPadded(out, day, 2);
  return out;
}

std::int32_t WrapToLong(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

std::int32_t LongOfDouble(double d) {
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
  return WrapToLong(static_cast<std::int64_t>(d));  // truncates toward zero
}

Decimal DecimalOf(const Value& v) {
  switch (v.kind()) {
    case Kind::Decimal: return v.decimal();
    case Kind::Long: return Decimal::FromLong(v.long_value());
    case Kind::Number: return Decimal::FromDouble(v.number());
    case Kind::Text: {
      const std::u16string& t = v.text();
      const std::size_t b = SkipBlanks(t, 0);
      std::size_t e = t.size();
      while (e > b && t[e - 1] == u' ') --e;
      if (auto d = Decimal::Parse(std::u16string_view(t).substr(b, e - b))) return *d;
      return Decimal::FromDouble(DoubleOf(t));
    }
    default: return Decimal();
  }
}

}  // namespace

// --- texts -------------------------------------------------------------------------------------

std::int32_t Len(std::u16string_view s) { return ClampLen(s.size()); }

std::int32_t Pos(std::u16string_view s, std::u16string_view find, std::int32_t start) {
  if (find.empty() || start < 1 || std::size_t(start) > s.size()) return 0;
  const std::size_t at = s.find(find, std::size_t(start) - 1);
  return at == std::u16string_view::npos ? 0 : ClampLen(at + 1);
}

std::int32_t LastPos(std::u16string_view s, std::u16string_view find) {
  return LastPos(s, find, Len(s));
}

std::int32_t LastPos(std::u16string_view s, std::u16string_view find, std::int32_t searchlength) {
  if (find.empty() || searchlength <= 0) return 0;
  const std::u16string_view head = s.substr(0, std::size_t(searchlength));
  const std::size_t at = head.rfind(find);
  return at == std::u16string_view::npos ? 0 : ClampLen(at + 1);
}

std::u16string Left(std::u16string_view s, std::int32_t n) {
  if (n <= 0) return {};
  return std::u16string(s.substr(0, std::size_t(n)));
}

std::u16string Right(std::u16string_view s, std::int32_t n) {
  if (n <= 0) return {};
  const std::size_t take = std::min(s.size(), std::size_t(n));
  return std::u16string(s.substr(s.size() - take));
}

std::u16string Mid(std::u16string_view s, std::int32_t start) {
  if (start < 1 || std::size_t(start) > s.size()) return {};
  return std::u16string(s.substr(std::size_t(start) - 1));
}

std::u16string Mid(std::u16string_view s, std::int32_t start, std::int32_t n) {
  if (n <= 0 || start < 1 || std::size_t(start) > s.size()) return {};
  return std::u16string(s.substr(std::size_t(start) - 1, std::size_t(n)));
}

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c + (u'a' - u'A'));
  }
  return out;
}

std::u16string Upper(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = char16_t(c - (u'a' - u'A'));
  }
  return out;
}

std::u16string LeftTrim(std::u16string_view s) {
  return std::u16string(s.substr(SkipBlanks(s, 0)));
}

std::u16string RightTrim(std::u16string_view s) {
  std::size_t e = s.size();
  while (e > 0 && s[e - 1] == u' ') --e;
  return std::u16string(s.substr(0, e));
}

std::u16string Trim(std::u16string_view s) {
  const std::size_t b = SkipBlanks(s, 0);
  std::size_t e = s.size();
  while (e > b && s[e - 1] == u' ') --e;
  return std::u16string(s.substr(b, e - b));
}

std::u16string Replace(std::u16string_view s, std::int32_t pos, std::int32_t n,
                       std::u16string_view with) {
  // A position outside the text or a negative count leaves the text as it is: a flag string
  // shorter than the flag being set must not grow a character in the wrong place.
  if (pos < 1 || std::size_t(pos) > s.size() || n < 0) return std::u16string(s);
  std::u16string out(s.substr(0, std::size_t(pos) - 1));
  out += with;
  const std::size_t rest = std::size_t(pos) - 1 + std::size_t(n);
  if (rest < s.size()) out += s.substr(rest);
  return out;
}

std::u16string Fill(std::u16string_view chars, std::int32_t n) {
  if (n <= 0 || chars.empty()) return {};
  n = std::min(n, kMaxBuiltUnits);
  std::u16string out;
  out.reserve(std::size_t(n));
  while (out.size() < std::size_t(n)) {
    out += chars.substr(0, std::min(chars.size(), std::size_t(n) - out.size()));
  }
  return out;
}

std::u16string Space(std::int32_t n) {
  if (n <= 0) return {};
  return std::u16string(std::size_t(std::min(n, kMaxBuiltUnits)), u' ');
}

std::int32_t Asc(std::u16string_view s) { return s.empty() ? 0 : std::int32_t{s[0]}; }

std::u16string Char(std::int32_t code) {
  if (code < 1 || code > 0xFFFF) return {};
  return std::u16string(1, char16_t(code));
}

bool IsNumber(std::u16string_view s) {
  const std::size_t b = SkipBlanks(s, 0);
  const std::size_t e = NumberEnd(s, b);
  return e > b && SkipBlanks(s, e) == s.size();
}

std::optional<Date> DateOf(std::u16string_view s) {
  // year (4 digits), separator, month (1-2 digits), the same separator, day (1-2 digits).
  std::size_t i = 0;
  const auto number = [&](std::size_t min_digits, std::size_t max_digits, int& out) {
    const std::size_t start = i;
    out = 0;
    while (i < s.size() && IsDigit(s[i]) && i - start < max_digits) out = out * 10 + (s[i++] - u'0');
    return i - start >= min_digits;
  };
  int year, month, day;
  if (!number(4, 4, year) || i >= s.size()) return std::nullopt;
  const char16_t sep = s[i++];
  if (sep != u'/' && sep != u'-' && sep != u'.') return std::nullopt;
  if (!number(1, 2, month) || i >= s.size() || s[i++] != sep) return std::nullopt;
  if (!number(1, 2, day) || i != s.size()) return std::nullopt;
  if (!Date::IsValidYmd(year, month, day)) return std::nullopt;
  return Date::FromYmd(year, month, day);
}

bool IsDate(std::u16string_view s) { return DateOf(s).has_value(); }

// --- conversions -----------------------------------------------------------------------------

std::int32_t LongOf(std::u16string_view s) {
  std::size_t i = SkipBlanks(s, 0);
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  // Only the integer digits count: a fraction is cut off, never rounded, so "99.99" is 99.
  std::uint32_t v = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) v = v * 10u + std::uint32_t(s[i] - u'0');
  if (negative) v = 0u - v;
  return static_cast<std::int32_t>(v);
}

double DoubleOf(std::u16string_view s) {
  std::size_t b = SkipBlanks(s, 0);
  const std::size_t e = NumberEnd(s, b);
  if (e == b) return 0;
  if (s[b] == u'+') ++b;  // from_chars takes no plus sign
  const std::string ascii(s.begin() + std::ptrdiff_t(b), s.begin() + std::ptrdiff_t(e));
  double v = 0;
  const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small zero; the exponent's sign tells which.
    const std::size_t epos = ascii.find_first_of("eE");
    const bool tiny = epos != std::string::npos && ascii.find('-', epos) != std::string::npos;
    const bool negative = ascii[0] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  return v;
}

std::u16string StringOf(const Value& v) {
  if (v.is_null()) return {};
  switch (v.kind()) {
    case Kind::Text: return v.text();
    case Kind::Long: return Ascii(std::to_string(v.long_value()));
    case Kind::Number: {
      const double d = v.number();
      if (d == 0) return u"0";  // no "-0"
      char buf[64];
      const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
      return Ascii(std::string_view(buf, std::size_t(res.ptr - buf)));
    }
    case Kind::Decimal: return v.decimal().ToString();
    case Kind::Date: return DateText(v.date());
    case Kind::DateTime: {
      const DateTime dt = v.datetime();
      std::u16string out = DateText(dt.date);
      constexpr std::int64_t kDayMicros = 86'400'000'000;
      const std::int64_t secs = ((dt.micros % kDayMicros + kDayMicros) % kDayMicros) / 1000000;
      out.push_back(u' ');
      AppendPadded(out, int(secs / 3600 % 24), 2);
      out.push_back(u':');
      AppendPadded(out, int(secs / 60 % 60), 2);
      out.push_back(u':');
      AppendPadded(out, int(secs % 60), 2);
      return out;
    }
    case Kind::Boolean: return v.boolean() ? u"true" : u"false";
  }
  return {};
}

std::int32_t LongOf(const Value& v) {
  if (v.is_null()) return 0;
  switch (v.kind()) {
    case Kind::Text: return LongOf(v.text());
    case Kind::Long: return v.long_value();
    case Kind::Number: return LongOfDouble(v.number());
    case Kind::Decimal: return WrapToLong(v.decimal().Truncate());
    case Kind::Boolean: return v.boolean() ? 1 : 0;
    default: return 0;
  }
}

double DoubleOf(const Value& v) {
  if (v.is_null()) return 0;
  if (v.kind() == Kind::Text) return DoubleOf(v.text());
  if (v.kind() == Kind::Boolean) return v.boolean() ? 1 : 0;
  return v.AsDouble();
}

// --- numbers ---------------------------------------------------------------------------------

Decimal Round(const Decimal& d, std::int32_t places) {
  return d.Round(static_cast<int>(std::clamp<std::int32_t>(places, -100, 100)));
}

double Round(double d, std::int32_t places) {
  if (!std::isfinite(d)) return d;
  return Round(Decimal::FromDouble(d), places).ToDouble();
}

// --- null-propagating forms --------------------------------------------------------------------

Value Len(const Value& s) {
  if (s.is_null()) return Value::Null(Kind::Long);
  return Value::Long(Len(TextOf(s)));
}

Value Pos(const Value& s, const Value& find, const Value& start) {
  if (s.is_null() || find.is_null() || start.is_null()) return Value::Null(Kind::Long);
  return Value::Long(Pos(TextOf(s), TextOf(find), LongOf(start)));
}

Value Left(const Value& s, const Value& n) {
  if (s.is_null() || n.is_null()) return Value::Null(Kind::Text);
  return Value::Text(Left(TextOf(s), LongOf(n)));
}

Value Right(const Value& s, const Value& n) {
  if (s.is_null() || n.is_null()) return Value::Null(Kind::Text);
  return Value::Text(Right(TextOf(s), LongOf(n)));
}

Value Mid(const Value& s, const Value& start, const Value& n) {
  if (s.is_null() || start.is_null() || n.is_null()) return Value::Null(Kind::Text);
  return Value::Text(Mid(TextOf(s), LongOf(start), LongOf(n)));
}

Value Lower(const Value& s) {
  if (s.is_null()) return Value::Null(Kind::Text);
  return Value::Text(Lower(TextOf(s)));
}

Value Upper(const Value& s) {
  if (s.is_null()) return Value::Null(Kind::Text);
  return Value::Text(Upper(TextOf(s)));
}

Value Trim(const Value& s) {
  if (s.is_null()) return Value::Null(Kind::Text);
  return Value::Text(Trim(TextOf(s)));
}

Value Replace(const Value& s, const Value& pos, const Value& n, const Value& with) {
  if (s.is_null() || pos.is_null() || n.is_null() || with.is_null()) {
    return Value::Null(Kind::Text);
  }
  return Value::Text(Replace(TextOf(s), LongOf(pos), LongOf(n), TextOf(with)));
}

Value Asc(const Value& s) {
  if (s.is_null()) return Value::Null(Kind::Long);
  return Value::Long(Asc(TextOf(s)));
}

Value IsNumber(const Value& s) {
  if (s.is_null()) return Value::Null(Kind::Boolean);
  return Value::Bool(IsNumber(TextOf(s)));
}

Value IsDate(const Value& s) {
  if (s.is_null()) return Value::Null(Kind::Boolean);
  return Value::Bool(IsDate(TextOf(s)));
}

Value Match(const Value& s, const Value& pattern) {
  if (s.is_null() || pattern.is_null()) return Value::Null(Kind::Boolean);
  return Value::Bool(Match(TextOf(s), TextOf(pattern)));
}

Value String(const Value& v) {
  if (v.is_null()) return Value::Null(Kind::Text);
  return Value::Text(StringOf(v));
}

Value Long(const Value& v) {
  if (v.is_null()) return Value::Null(Kind::Long);
  return Value::Long(LongOf(v));
}

Value Round(const Value& v, const Value& places) {
  if (v.is_null() || places.is_null()) return Value::Null(Kind::Decimal);
  return Value::Dec(Round(DecimalOf(v), LongOf(places)));
}

}  // namespace pb
