// Value conversions for the PostgreSQL backend (see pg_values.h).
#include "platform/pb/sql/postgres/pg_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/pb/core/strings.h"
#include "platform/pb/sql/sql_values.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

bool IsIntegerType(PgOid t) {
  return t == pg_type::kInt2 || t == pg_type::kInt4 || t == pg_type::kInt8;
}
bool IsRealType(PgOid t) { return t == pg_type::kFloat4 || t == pg_type::kFloat8; }

std::optional<std::int64_t> IntegerOf(std::string_view s) {
  std::int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// [+-]digits[.digits][e[+-]digits], "Infinity" and "NaN" excluded: the runtime has no use for
// them and the embedded database stores none.
std::optional<double> RealOf(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool exp = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, exp = true;
    if (!exp) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  const double d = std::strtod(std::string(s).c_str(), nullptr);
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<std::int32_t> LongOfReal(double d) {
  const double t = std::trunc(d);
  if (t < std::numeric_limits<std::int32_t>::min() || t > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(t);
}

std::optional<Date> DateOf(std::string_view s, PgOid type) {
  if (IsIntegerType(type)) {
    const auto n = IntegerOf(s);
    if (!n || *n < 1721426 || *n > 5373484) return std::nullopt;
    return Date{static_cast<std::int32_t>(*n)};
  }
  const auto dt = ParseSqlDateTime(s);
  if (!dt) return std::nullopt;
  return dt->date;
}

std::string DateText(Date d) {
  int y = 0, m = 0, day = 0;
  d.ToYmd(y, m, day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, day);
  return buf;
}

}  // namespace

std::string ShortestText(double d) {
  // The shortest text that reads back as the same double: 0.1 stays 0.1 when a column of type
  // numeric takes it.
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

bool ToPgParam(const Value& v, PgParam& out) {
  out = PgParam{};
  switch (v.kind()) {
    case Kind::Text: out.type = pg_type::kUnknown; break;
    case Kind::Long:
    case Kind::Boolean: out.type = pg_type::kInt4; break;
    case Kind::Number: out.type = pg_type::kFloat8; break;
    case Kind::Decimal: out.type = pg_type::kNumeric; break;
    case Kind::Date: out.type = pg_type::kDate; break;
    case Kind::DateTime: out.type = pg_type::kTimestamp; break;
  }
  if (v.is_null()) {
    out.null = true;
    return true;
  }
  switch (v.kind()) {
    case Kind::Text:
      if (!IsWellFormedUtf16(v.text())) return false;
      out.text = Utf16ToUtf8(v.text());
      return true;
    case Kind::Long: out.text = std::to_string(v.long_value()); return true;
    case Kind::Boolean: out.text = v.boolean() ? "1" : "0"; return true;
    case Kind::Number: {
      const double d = v.number();
      if (std::isnan(d)) {
        out.text = "NaN";
      } else if (std::isinf(d)) {
        out.text = d > 0 ? "Infinity" : "-Infinity";
      } else {
        out.text = ShortestText(d);
      }
      return true;
    }
    case Kind::Decimal: out.text = Utf16ToUtf8(v.decimal().ToString()); return true;
    case Kind::Date: out.text = DateText(v.date()); return true;
    case Kind::DateTime: out.text = FormatSqlDateTime(v.datetime()); return true;
  }
  return false;
}

Kind KindOfPgType(PgOid type) {
  switch (type) {
    case pg_type::kInt2:
    case pg_type::kInt4:
    case pg_type::kInt8: return Kind::Long;
    case pg_type::kFloat4:
    case pg_type::kFloat8: return Kind::Number;
    case pg_type::kNumeric: return Kind::Decimal;
    case pg_type::kDate: return Kind::Date;
    case pg_type::kTimestamp:
    case pg_type::kTimestampTz: return Kind::DateTime;
    case pg_type::kBool: return Kind::Boolean;
    case pg_type::kText:
    case pg_type::kBpchar:
    case pg_type::kVarchar: return Kind::Text;
    default: return Kind::Number;
  }
}

std::u16string PgTypeName(PgOid type) {
  switch (type) {
    case pg_type::kInt2: return u"smallint";
    case pg_type::kInt4: return u"integer";
    case pg_type::kInt8: return u"bigint";
    case pg_type::kFloat4: return u"real";
    case pg_type::kFloat8: return u"double precision";
    case pg_type::kNumeric: return u"numeric";
    case pg_type::kDate: return u"date";
    case pg_type::kTimestamp: return u"timestamp";
    case pg_type::kTimestampTz: return u"timestamptz";
    case pg_type::kBool: return u"boolean";
    case pg_type::kText: return u"text";
    case pg_type::kBpchar: return u"char";
    case pg_type::kVarchar: return u"varchar";
    default: return u"";
  }
}

std::optional<Value> ReadPgCell(const char* text, int length, bool null, PgOid type, Kind kind) {
  if (null) return Value::Null(kind);
  const std::string_view s(text, static_cast<std::size_t>(length));
  switch (kind) {
    case Kind::Text:
      if (type == pg_type::kBool) return Value::Text(s == "t" ? u"1" : u"0");
      if (IsRealType(type)) {
        const auto d = RealOf(s);
        if (d) return Value::Text(StringOf(Value::Number(*d)));
      }
      return Value::Text(Utf8ToUtf16(s));
    case Kind::Long:
    case Kind::Boolean: {
      if (type == pg_type::kBool) {
        const bool b = s == "t";
        return kind == Kind::Boolean ? Value::Bool(b) : Value::Long(b ? 1 : 0);
      }
      if (type == pg_type::kDate && kind == Kind::Long) {
        const auto d = DateOf(s, type);
        if (!d) return std::nullopt;
        return Value::Long(d->jdn);
      }
      if (IsIntegerType(type)) {
        const auto n = IntegerOf(s);
        if (!n) return std::nullopt;
        if (kind == Kind::Boolean) return Value::Bool(*n != 0);
        if (*n < std::numeric_limits<std::int32_t>::min() ||
            *n > std::numeric_limits<std::int32_t>::max())
          return std::nullopt;
        return Value::Long(static_cast<std::int32_t>(*n));
      }
      const auto d = RealOf(s);
      if (!d) return std::nullopt;
      if (kind == Kind::Boolean) return Value::Bool(*d != 0);
      const auto l = LongOfReal(*d);
      if (!l) return std::nullopt;
      return Value::Long(*l);
    }
    case Kind::Number: {
      if (type == pg_type::kDate) {
        const auto d = DateOf(s, type);
        if (!d) return std::nullopt;
        return Value::Number(d->jdn);
      }
      const auto d = RealOf(s);
      if (!d) return std::nullopt;
      return Value::Number(*d);
    }
    case Kind::Decimal: {
      if (IsRealType(type)) {
        const auto d = RealOf(s);
        if (!d) return std::nullopt;
        return Value::Dec(Decimal::FromDouble(*d));
      }
      if (!RealOf(s)) return std::nullopt;
      auto dec = Decimal::Parse(Utf8ToUtf16(s));
      if (!dec) return std::nullopt;
      return Value::Dec(*dec);
    }
    case Kind::Date: {
      const auto d = DateOf(s, type);
      if (!d) return std::nullopt;
      return Value::FromDate(*d);
    }
    case Kind::DateTime: {
      if (IsIntegerType(type)) {
        const auto d = DateOf(s, type);
        if (!d) return std::nullopt;
        return Value::FromDateTime(DateTime{*d, 0});
      }
      // A timestamp with time zone carries its offset ("+00"); the runtime's datetimes have none.
      std::string_view local = s;
      if (type == pg_type::kTimestampTz) {
        const std::size_t sign = local.find_last_of("+-");
        if (sign != std::string_view::npos && sign > 10) local = local.substr(0, sign);
      }
      const auto dt = ParseSqlDateTime(local);
      if (!dt) return std::nullopt;
      return Value::FromDateTime(*dt);
    }
  }
  return std::nullopt;
}

Value StoredPgCell(const char* text, int length, bool null, PgOid type, Kind null_kind) {
  if (null) return Value::Null(null_kind);
  Kind kind = KindOfPgType(type);
  if (type == pg_type::kInt8) {
    const auto n = IntegerOf(std::string_view(text, std::size_t(length)));
    if (n && (*n < std::numeric_limits<std::int32_t>::min() ||
              *n > std::numeric_limits<std::int32_t>::max()))
      kind = Kind::Number;
  }
  if (kind == Kind::Boolean) kind = Kind::Long;
  if (auto v = ReadPgCell(text, length, false, type, kind)) return std::move(*v);
  return Value::Text(Utf8ToUtf16(std::string_view(text, std::size_t(length))));
}

}  // namespace pb
