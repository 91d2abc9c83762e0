// Conversions between the runtime's values and SQLite's storage classes.
//
// Binding is total: every value has a SQL form. Reading is partial: a column read into a target of
// another kind converts only when the stored value really is of that kind (a text that is a
// number, an integer in 32 bits, a text that is a date), because a SELECT INTO that silently turns
// "abc" into 0 would hide a broken statement behind a plausible answer.
#include "platform/pb/sql/sqlite/sqlite_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/pb/core/strings.h"
#include "platform/pb/sql/sql_values.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  const int n = sqlite3_column_bytes(stmt, column);
  return p ? std::string_view(p, n) : std::string_view();
}
// A stored value as a date, from its storage class and the matching accessor's result.
template <typename Int, typename Real, typename Text>
std::optional<Date> DateOfStored(int type, Int as_int, Real as_real, Text as_text) {
  switch (type) {
    case SQLITE_INTEGER: return DateOfJdn(as_int());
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
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<Date> DateOfSqlValue(sqlite3_value* v) {
  return DateOfStored(
      sqlite3_value_type(v), [v] { return sqlite3_value_int64(v); },
      [v] { return sqlite3_value_double(v); },
      [v] {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return p ? std::string_view(p, sqlite3_value_bytes(v)) : std::string_view();
      });
}

int BindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  if (v.is_null()) return sqlite3_bind_null(stmt, index);
  switch (v.kind()) {
    case Kind::Text: {
      const std::u16string& s = v.text();
      if (!IsWellFormedUtf16(s)) return SQLITE_MISUSE;
      const std::string utf8 = Utf16ToUtf8(s);
      return sqlite3_bind_text64(stmt, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
    case Kind::Long: return sqlite3_bind_int(stmt, index, v.long_value());
    case Kind::Boolean: return sqlite3_bind_int(stmt, index, v.boolean() ? 1 : 0);
    case Kind::Number: return sqlite3_bind_double(stmt, index, v.number());
    case Kind::Decimal: return sqlite3_bind_double(stmt, index, v.decimal().ToDouble());
    case Kind::Date: return sqlite3_bind_int(stmt, index, v.date().jdn);
    case Kind::DateTime: {
      const std::string s = FormatSqlDateTime(v.datetime());
      return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
  return SQLITE_MISUSE;
}

std::optional<Value> ReadColumn(sqlite3_stmt* stmt, int column, Kind kind) {
  const int type = sqlite3_column_type(stmt, column);
  if (type == SQLITE_NULL) return Value::Null(kind);
  switch (kind) {
    case Kind::Text:
      switch (type) {
        case SQLITE_INTEGER:
          return Value::Text(Utf8ToUtf16(std::to_string(sqlite3_column_int64(stmt, column))));
        case SQLITE_FLOAT:
          return Value::Text(StringOf(Value::Number(sqlite3_column_double(stmt, column))));
        default: return Value::Text(Utf8ToUtf16(ColumnText(stmt, column)));
      }
    case Kind::Long:
    case Kind::Boolean: {
      std::optional<std::int32_t> n;
      if (type == SQLITE_INTEGER) {
        const std::int64_t i = sqlite3_column_int64(stmt, column);
        if (kind == Kind::Boolean) return Value::Bool(i != 0);
        if (i >= std::numeric_limits<std::int32_t>::min() &&
            i <= std::numeric_limits<std::int32_t>::max())
          n = static_cast<std::int32_t>(i);
      } else {
        const std::optional<double> d =
            type == SQLITE_FLOAT ? std::optional<double>(sqlite3_column_double(stmt, column))
                                 : NumberOfText(ColumnText(stmt, column));
        if (d && kind == Kind::Boolean) return Value::Bool(*d != 0);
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
      if (type == SQLITE_INTEGER)
        return Value::Dec(Decimal::FromLong(sqlite3_column_int64(stmt, column)));
      if (type == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(stmt, column);
        if (!std::isfinite(d)) return std::nullopt;
        return Value::Dec(Decimal::FromDouble(d));
      }
      const std::string_view text = TrimBlanks(ColumnText(stmt, column));
      if (!IsNumberText(text)) return std::nullopt;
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
