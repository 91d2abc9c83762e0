// Values of the runtime: text, long, number, decimal, date, datetime and boolean, each of which
// can be null while keeping its type.
//
// Value is the currency between scripts, expressions, SQL host variables and the DataWindow
// engine's item accessors. It is not how the engine stores a million rows (it keeps typed
// columns); it is what crosses an API. Copyable, cheap to move.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pb {

enum class Kind : std::uint8_t { Text, Long, Number, Decimal, Date, DateTime, Boolean };

// A calendar day as its Julian Day Number (2000-01-01 is 2451545), proleptic Gregorian.
// The same integer is what the database stores, so SQLite's date() shows it.
struct Date {
  std::int32_t jdn = 0;

  static Date FromYmd(int year, int month, int day);
  void ToYmd(int& year, int& month, int& day) const;
  // True when the triple names a day of the proleptic Gregorian calendar (year 1..9999).
  static bool IsValidYmd(int year, int month, int day);

  friend auto operator<=>(const Date&, const Date&) = default;
};

struct DateTime {
  Date date;
  std::int64_t micros = 0;  // since midnight, 0 .. 86'399'999'999

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// Exact decimal fixed point as the runtime's decimal type: up to 28 significant digits,
// scale 0..18. Arithmetic never throws: a result needing more digits rounds half away from zero
// at the last digit it can hold, one beyond 28 integer digits saturates at +-(10^28 - 1), and
// division by zero gives zero. Values are kept without trailing zeros after the point.
class Decimal {
 public:
  constexpr Decimal() = default;
  static Decimal FromLong(std::int64_t v);
  // The runtime converts a double to a decimal at 15 significant digits (3/20000 -> 0.015).
  static Decimal FromDouble(double v);
  // Decimal text: optional sign, digits, optional point and digits, optional exponent.
  // Digits beyond 28 significant or 18 places round half away from zero; a text that is not of
  // this form, or too large for 28 integer digits, gives nullopt.
  static std::optional<Decimal> Parse(std::u16string_view text);
  // units / 10^scale, brought into range as every result is (rounded, saturated, trailing
  // zeros dropped). Any scale is accepted; a negative one multiplies.
  static Decimal FromUnits(__int128 units, int scale);

  __int128 units() const { return units_; }
  int scale() const { return scale_; }
  bool is_zero() const { return units_ == 0; }

  double ToDouble() const;
  std::int64_t Truncate() const;  // toward zero, saturating
  // Half away from zero at `places` decimals (negative places round to tens, hundreds...).
  Decimal Round(int places) const;
  // As String() writes a decimal: no exponent, no trailing zeros after the point.
  std::u16string ToString() const;

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  Decimal operator-() const;
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b);

 private:
  __int128 units_ = 0;    // value = units_ / 10^scale_
  std::int8_t scale_ = 0;
};

class Value {
 public:
  Value() = default;  // a null text

  static Value Null(Kind kind = Kind::Text);
  static Value Text(std::u16string v);
  static Value Long(std::int32_t v);
  static Value Number(double v);
  static Value Dec(Decimal v);
  static Value FromDate(pb::Date v);
  static Value FromDateTime(pb::DateTime v);
  static Value Bool(bool v);

  Kind kind() const { return kind_; }
  bool is_null() const { return null_; }
  bool is_numeric() const {
    return kind_ == Kind::Long || kind_ == Kind::Number || kind_ == Kind::Decimal;
  }

  // REQUIRES: !is_null() and kind() is the one named. A null or another kind asserts in debug
  // builds and reads as the type's zero (empty text) otherwise.
  const std::u16string& text() const;
  std::int32_t long_value() const;
  double number() const;
  const pb::Decimal& decimal() const;
  pb::Date date() const;
  pb::DateTime datetime() const;
  bool boolean() const;

  // Numeric value of a Long, Number or Decimal as a double (0 for null or other kinds).
  double AsDouble() const;

  // Same kind, same nullness, same value (two nulls of one kind are equal). This is identity,
  // not the runtime's '=' operator, whose null logic lives in the expression evaluator.
  friend bool operator==(const Value& a, const Value& b);

 private:
  using Storage = std::variant<std::u16string, std::int32_t, double, pb::Decimal, pb::Date,
                               pb::DateTime, bool>;
  Value(Kind kind, Storage storage) : kind_(kind), null_(false), v_(std::move(storage)) {}

  Kind kind_ = Kind::Text;
  bool null_ = true;
  Storage v_;
};

// The runtime's type name of a kind ("string", "long", "number", "decimal", "date", "datetime",
// "boolean").
std::u16string_view KindName(Kind kind);

}  // namespace pb
