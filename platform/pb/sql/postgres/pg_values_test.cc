// Tests of the PostgreSQL value conversions: every kind's parameter form and type, and result
// cells read as each kind, with the conversions that must be refused.
#include "platform/pb/sql/postgres/pg_values.h"

#include "gtest/gtest.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

TEST(PgValues, ParameterFormsCarryTheirTypes) {
  struct Case {
    Value v;
    PgOid type;
    bool null;
    std::string text;
  };
  const Case cases[] = {
      {Value::Text(u"社区'"), pg_type::kUnknown, false, "社区'"},
      {Value::Long(-7), pg_type::kInt4, false, "-7"},
      {Value::Bool(true), pg_type::kInt4, false, "1"},
      {Value::Number(0.1), pg_type::kFloat8, false, "0.1"},
      {Value::Number(1e300), pg_type::kFloat8, false, "1e+300"},
      {Value::Dec(*Decimal::Parse(u"12.50")), pg_type::kNumeric, false, "12.5"},
      {Value::FromDate(Date::FromYmd(2026, 2, 3)), pg_type::kDate, false, "2026-02-03"},
      {Value::FromDateTime(DateTime{Date::FromYmd(2026, 2, 3), 3'723'000'000}), pg_type::kTimestamp,
       false, "2026-02-03 01:02:03"},
      {Value::Null(Kind::Date), pg_type::kDate, true, ""},
      {Value::Null(Kind::Text), pg_type::kUnknown, true, ""},
  };
  for (const Case& c : cases) {
    PgParam p;
    ASSERT_TRUE(ToPgParam(c.v, p));
    EXPECT_EQ(p.type, c.type) << c.text;
    EXPECT_EQ(p.null, c.null) << c.text;
    EXPECT_EQ(p.text, c.text);
  }
  PgParam p;
  EXPECT_FALSE(ToPgParam(Value::Text(std::u16string(1, char16_t(0xD800))), p));
}

TEST(PgValues, CellsReadAsEachKind) {
  struct Case {
    const char* text;  // nullptr: null
    PgOid type;
    Kind kind;
    std::optional<Value> want;
  };
  const Date d = Date::FromYmd(2001, 3, 4);
  const Case cases[] = {
      {"42", pg_type::kInt8, Kind::Long, Value::Long(42)},
      {"4", pg_type::kInt4, Kind::Text, Value::Text(u"4")},
      {"3000000000", pg_type::kInt8, Kind::Long, std::nullopt},
      {"2.75", pg_type::kNumeric, Kind::Long, Value::Long(2)},
      {"2.75", pg_type::kNumeric, Kind::Decimal, Value::Dec(*Decimal::Parse(u"2.75"))},
      {"0.5", pg_type::kFloat8, Kind::Number, Value::Number(0.5)},
      {"abc", pg_type::kText, Kind::Long, std::nullopt},
      {"abc", pg_type::kText, Kind::Decimal, std::nullopt},
      {"2001-03-04", pg_type::kDate, Kind::Date, Value::FromDate(d)},
      {"2001-03-04", pg_type::kDate, Kind::Long, Value::Long(d.jdn)},
      {"2001-02-30", pg_type::kDate, Kind::Date, std::nullopt},
      {"2001-03-04 05:06:07", pg_type::kTimestamp, Kind::DateTime,
       Value::FromDateTime(DateTime{d, (5 * 3600 + 6 * 60 + 7) * 1'000'000LL})},
      {"t", pg_type::kBool, Kind::Boolean, Value::Bool(true)},
      {"f", pg_type::kBool, Kind::Long, Value::Long(0)},
      {nullptr, pg_type::kDate, Kind::Date, Value::Null(Kind::Date)},
  };
  for (const Case& c : cases) {
    const std::string text = c.text ? c.text : "";
    const auto got = ReadPgCell(text.c_str(), int(text.size()), c.text == nullptr, c.type, c.kind);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << text;
    if (got) {
      EXPECT_EQ(*got, *c.want) << text;
      EXPECT_EQ(got->is_null(), c.want->is_null()) << text;
    }
  }
}

TEST(PgValues, StoredCellsKeepTheDatabasesKind) {
  EXPECT_EQ(StoredPgCell("7", 1, false, pg_type::kInt8, Kind::Number).kind(), Kind::Long);
  EXPECT_EQ(StoredPgCell("30000000000", 11, false, pg_type::kInt8, Kind::Number).kind(),
            Kind::Number);
  EXPECT_EQ(StoredPgCell("1.5", 3, false, pg_type::kNumeric, Kind::Number).kind(), Kind::Decimal);
  EXPECT_EQ(StoredPgCell("x", 1, false, pg_type::kText, Kind::Number), Value::Text(u"x"));
  EXPECT_TRUE(StoredPgCell(nullptr, 0, true, pg_type::kInt4, Kind::Long).is_null());
}

}  // namespace
}  // namespace pb
