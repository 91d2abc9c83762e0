// Tests of how values are stored in SQLite and read back: each kind's round trip, the storage
// class each kind binds as, the conversions a target's kind asks for, and the date texts read.
#include "platform/pb/sql/sql_values.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"

#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <string>

#include "gtest/gtest.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sqlite/sqlite_values.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

class SqlValuesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sqlca.Connect(":memory:", true), 0); }

  // Binds `v` to "select ?, typeof(?)" and reads the first column back as `kind`.
  std::optional<Value> RoundTrip(const Value& v, Kind kind, std::string* type = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(pb::SqliteHandleOf(sqlca.backend()), "select ?1, typeof(?1)", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    std::optional<Value> out;
    if (BindValue(stmt, 1, v) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      out = ReadColumn(stmt, 0, kind);
      if (type) *type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    }
    sqlite3_finalize(stmt);
    return out;
  }

  // Reads the SQL literal `literal` as `kind`.
  std::optional<Value> Read(const std::string& literal, Kind kind) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "select " + literal;
    EXPECT_EQ(
        sqlite3_prepare_v2(pb::SqliteHandleOf(sqlca.backend()), sql.c_str(), -1, &stmt, nullptr),
        SQLITE_OK)
        << sql;
    std::optional<Value> out;
    if (sqlite3_step(stmt) == SQLITE_ROW) out = ReadColumn(stmt, 0, kind);
    sqlite3_finalize(stmt);
    return out;
  }

  Transaction sqlca;
};

TEST_F(SqlValuesTest, EachKindRoundTripsAndBindsAsDocumented) {
  const DateTime noon{Date::FromYmd(2024, 2, 29), 12LL * 3600 * 1'000'000 + 5};
  struct Case {
    Value v;
    const char* storage;
  };
  const Case cases[] = {
      {Value::Text(u"第1批 ok"), "text"},
      {Value::Text(u""), "text"},
      {Value::Text(u"\U0001F600"), "text"},  // a surrogate pair
      {Value::Long(-2147483647 - 1), "integer"},
      {Value::Bool(true), "integer"},
      {Value::Number(0.1), "real"},
      {Value::Dec(*Decimal::Parse(u"66.67")), "real"},
      {Value::FromDate(Date::FromYmd(2000, 1, 1)), "integer"},
      {Value::FromDateTime(noon), "text"},
      {Value::Null(Kind::Date), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Utf16ToUtf8(KindName(c.v.kind()))));
    std::string type;
    const std::optional<Value> back = RoundTrip(c.v, c.v.kind(), &type);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.v);
    EXPECT_EQ(type, c.storage);
  }
  // A text with an unpaired surrogate has no UTF-8 form: refused, not altered.
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(pb::SqliteHandleOf(sqlca.backend()), "select ?", -1, &stmt, nullptr),
            SQLITE_OK);
  EXPECT_EQ(BindValue(stmt, 1, Value::Text(std::u16string(1, u'\xDC00'))), SQLITE_MISUSE);
  sqlite3_finalize(stmt);
}

TEST_F(SqlValuesTest, DatesAreDayNumbersSQLiteShows) {
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(pb::SqliteHandleOf(sqlca.backend()), "select date(?), datetime(?)",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(BindValue(stmt, 1, Value::FromDate(Date::FromYmd(2024, 3, 1))), SQLITE_OK);
  ASSERT_EQ(BindValue(stmt, 2,
                      Value::FromDateTime({Date::FromYmd(2024, 3, 1), 3723LL * 1'000'000})),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "2024-03-01");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "2024-03-01 01:02:03");
  sqlite3_finalize(stmt);
}

TEST_F(SqlValuesTest, ReadingConvertsByTargetKind) {
  const Date d2024 = Date::FromYmd(2024, 3, 1);
  struct Case {
    std::string literal;
    Kind kind;
    std::optional<Value> want;  // nullopt: cannot be converted
  };
  const Case cases[] = {
      {"42", Kind::Text, Value::Text(u"42")},
      {"0.25", Kind::Text, Value::Text(u"0.25")},
      {"'04'", Kind::Long, Value::Long(4)},
      {"' 12 '", Kind::Long, Value::Long(12)},
      {"12.9", Kind::Long, Value::Long(12)},
      {"-12.9", Kind::Long, Value::Long(-12)},
      {"'abc'", Kind::Long, std::nullopt},
      {"''", Kind::Long, std::nullopt},
      {"'12abc'", Kind::Long, std::nullopt},
      {"2147483648", Kind::Long, std::nullopt},
      {"1e300", Kind::Long, std::nullopt},
      {"7", Kind::Number, Value::Number(7)},
      {"'1.5e2'", Kind::Number, Value::Number(150)},
      {"'inf'", Kind::Number, std::nullopt},
      {"'0x10'", Kind::Number, std::nullopt},
      {"3", Kind::Decimal, Value::Dec(Decimal::FromLong(3))},
      {"0.015", Kind::Decimal, Value::Dec(*Decimal::Parse(u"0.015"))},
      {"'12.345'", Kind::Decimal, Value::Dec(*Decimal::Parse(u"12.345"))},
      {"'x'", Kind::Decimal, std::nullopt},
      {"2", Kind::Boolean, Value::Bool(true)},
      {"0", Kind::Boolean, Value::Bool(false)},
      {"'yes'", Kind::Boolean, std::nullopt},
      {std::to_string(d2024.jdn), Kind::Date, Value::FromDate(d2024)},
      {"julianday('2024-03-01 18:00')", Kind::Date, Value::FromDate(d2024)},
      {"'2024-03-01'", Kind::Date, Value::FromDate(d2024)},
      {"'2024/03/01'", Kind::Date, Value::FromDate(d2024)},
      {"'2024-03-01 10:00:00'", Kind::Date, Value::FromDate(d2024)},
      {"'2023-02-29'", Kind::Date, std::nullopt},
      {"'2024-3-1'", Kind::Date, std::nullopt},
      {"0", Kind::Date, std::nullopt},  // no day of the calendar
      {"'2024-03-01 25:00'", Kind::DateTime, std::nullopt},
      {"'2024-03-01T01:02:03.5'", Kind::DateTime,
       Value::FromDateTime({d2024, 3723LL * 1'000'000 + 500'000})},
      {"julianday('2024-03-01 06:00')", Kind::DateTime,
       Value::FromDateTime({d2024, 6LL * 3600 * 1'000'000})},
      {std::to_string(d2024.jdn), Kind::DateTime, Value::FromDateTime({d2024, 0})},
      {"null", Kind::Decimal, Value::Null(Kind::Decimal)},
      {"x'414243'", Kind::Text, Value::Text(u"ABC")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal + " as " + Utf16ToUtf8(KindName(c.kind)));
    const std::optional<Value> got = Read(c.literal, c.kind);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(SqlDateTimeTextTest, FormatAndParse) {
  const DateTime dt{Date::FromYmd(1999, 12, 31), (23LL * 3600 + 59 * 60 + 59) * 1'000'000};
  EXPECT_EQ(FormatSqlDateTime(dt), "1999-12-31 23:59:59");
  EXPECT_EQ(FormatSqlDateTime({dt.date, dt.micros + 7}), "1999-12-31 23:59:59.000007");
  EXPECT_EQ(ParseSqlDateTime("1999-12-31 23:59:59"), dt);
  EXPECT_EQ(ParseSqlDateTime(" 1999-12-31 23:59:59.000007 "),
            (DateTime{dt.date, dt.micros + 7}));
  EXPECT_EQ(ParseSqlDateTime("1999-12-31 23:59"), (DateTime{dt.date, dt.micros - 59'000'000}));
  for (const char* bad : {"", "1999", "1999-12-31x", "1999-12/31", "1999-12-31 23", "1999-12-31 "
                          "23:59:60", "1999-12-31 23:59:59.", "0000-01-01", "10000-01-01"}) {
    EXPECT_FALSE(ParseSqlDateTime(bad).has_value()) << bad;
  }
  EXPECT_TRUE(IsWellFormedUtf16(u"a\U0001F600b"));
  EXPECT_FALSE(IsWellFormedUtf16(std::u16string(1, u'\xD83D')));
  EXPECT_FALSE(IsWellFormedUtf16(std::u16string{u'\xDE00', u'\xD83D'}));
}

}  // namespace
}  // namespace pb
