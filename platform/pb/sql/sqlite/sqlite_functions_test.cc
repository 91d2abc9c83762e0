// Tests of the runtime's SQL functions and of the SQL forms the library's statements rely on,
// run through a connected transaction object on an in-memory database with a pinned clock.
#include "platform/pb/sql/sqlite/sqlite_functions.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

struct ExprCase {
  const char16_t* expr;
  std::string want;
};

class SqlFunctionsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sqlca.Connect(":memory:", true), 0); }
  ScopedToday today_{Date::FromYmd(2024, 3, 1)};

  // The value of one expression as its text, or "null"; "error" when the statement fails.
  std::string Eval(const std::u16string& expr, std::span<const Value> host = {}) {
    Value out = Value::Null(Kind::Text);
    Value* targets[] = {&out};
    if (sqlca.SelectInto(u"select " + expr, host, targets) != 0) return "error";
    if (out.is_null()) return "null";
    return Utf16ToUtf8(out.text());
  }

  void Run(const std::vector<ExprCase>& cases) {
    for (const ExprCase& c : cases) {
      SCOPED_TRACE(Utf16ToUtf8(c.expr));
      EXPECT_EQ(Eval(c.expr), c.want);
    }
  }

  static std::string Jdn(int y, int m, int d) { return std::to_string(Date::FromYmd(y, m, d).jdn); }

  Transaction sqlca;
};

TEST_F(SqlFunctionsTest, TodayAndRelativeDate) {
  const std::vector<ExprCase> cases = {
      {u"today()", Jdn(2024, 3, 1)},
      {u"today ( )", Jdn(2024, 3, 1)},   // as the statements write it
      {u"date(today())", "2024-03-01"},  // SQLite shows a day number as its date
      {u"relativedate(today(), 10)", Jdn(2024, 3, 11)},
      {u"relativedate(today(), -1)", Jdn(2024, 2, 29)},
      {u"relativedate('2023-02-28', 1)", Jdn(2023, 3, 1)},
      {u"relativedate(today(), 2.9)", Jdn(2024, 3, 3)},  // whole days
      {u"relativedate(null, 1)", "null"},
      {u"relativedate(today(), null)", "null"},
      {u"relativedate('not a date', 1)", "null"},
      {u"relativedate(today(), 1e12)", "null"},  // beyond the calendar
      {u"today() - relativedate(today(), -30)", "30"},
  };
  Run(cases);

  // The clock moves between statements of one connection: today() is not folded.
  SetToday(Date::FromYmd(2030, 1, 1));
  EXPECT_EQ(Eval(u"date(today())"), "2030-01-01");
}

TEST_F(SqlFunctionsTest, Mod) {
  const std::vector<ExprCase> cases = {
      {u"mod(7, 3)", "1"},         {u"typeof(mod(7, 3))", "integer"},
      {u"mod(-7, 3)", "-1"},  // the sign of the dividend
      {u"mod(7, -3)", "1"},        {u"mod(6, 2)", "0"},
      {u"mod(7, 0)", "null"},      {u"mod(-9223372036854775808, -1)", "0"},
      {u"mod(null, 2)", "null"},   {u"mod(2, null)", "null"},
      {u"mod(7.5, 2)", "1.5"},     {u"mod('9', 4)", "1"},
      {u"mod ( 12 , 5 ) =2", "1"},
  };
  Run(cases);
}

TEST_F(SqlFunctionsTest, PersonAge) {
  const auto on = [](int y, int m, int d) { return Value::FromDate(Date::FromYmd(y, m, d)); };
  struct Case {
    Value day, birth;
    std::string want;
  };
  const Case cases[] = {
      {on(2024, 3, 1), on(2000, 3, 1), "24"},   // birthday today
      {on(2024, 2, 29), on(2000, 3, 1), "23"},  // the day before
      {on(2024, 3, 2), on(2000, 3, 1), "24"},
      {on(2024, 12, 31), on(2024, 1, 1), "0"},
      {on(2023, 2, 28), on(2000, 2, 29), "22"},  // born on 29 February: not yet on the 28th
      {on(2023, 3, 1), on(2000, 2, 29), "23"},
      {on(2024, 2, 29), on(2000, 2, 29), "24"},
      {on(2000, 1, 1), on(2010, 1, 1), "-10"},
      {Value::Null(Kind::Date), on(2000, 1, 1), "null"},
      {on(2024, 1, 1), Value::Null(Kind::Date), "null"},
  };
  for (const Case& c : cases) {
    const Value host[] = {c.day, c.birth};
    SCOPED_TRACE(Utf16ToUtf8(StringOf(c.day)) + " " + Utf16ToUtf8(StringOf(c.birth)));
    EXPECT_EQ(Eval(u"f_getpersonage(?, ?)", host), c.want);
  }
  EXPECT_EQ(Eval(u"f_getpersonage ( today ( ) , '2006-03-02' )"), "17");
  EXPECT_EQ(Eval(u"f_getpersonage ( today ( ) , 'unknown' )"), "null");
}

TEST_F(SqlFunctionsTest, RoundHalfAwayFromZero) {
  const std::vector<ExprCase> cases = {
      {u"round(0.015, 2)", "0.02"},  // SQLite's own gives 0.01 from the binary value
      {u"round(-0.015, 2)", "-0.02"},
      {u"round(1.005, 2)", "1.01"},
      {u"round(2.675, 2)", "2.68"},
      {u"round(2.5)", "3"},
      {u"round(-2.5)", "-3"},
      {u"round(0.5, 0)", "1"},
      {u"round(1234.5, -1)", "1230"},
      {u"round(1235, -1)", "1240"},
      {u"round(66.666666, 2)", "66.67"},
      {u"round(7, 2)", "7"},
      {u"round(1e300, 2)", "1e+300"},
      {u"round(null, 2)", "null"},
      {u"round(1.5, null)", "null"},
      {u"round('0.015', 2)", "0.02"},
  };
  Run(cases);
}

// The statements of the library as they are written, on tables of the client's shape.
TEST_F(SqlFunctionsTest, LibraryStatementsRunUnchanged) {
  const char16_t* setup[] = {
      u"create table tc_ge_personinfo (personname text, sex text, idcardtype text, idcard text, "
      u"birthdate integer, marriagetype text, edulevel text, suit text, issave integer)",
      u"create table og_pubaffairrecord (transactinfo text, acceptdate integer, "
      u"promisedatelimit integer, issave integer)",
      u"create table TS_DataQuality (CommNo text, GainScore real)",
  };
  for (const char16_t* sql : setup) ASSERT_EQ(sqlca.Execute(sql), 0) << Utf16ToUtf8(sql);
  const std::u16string insert = u"insert into tc_ge_personinfo values (?, ?, ?, ?, ?, ?, ?, ?, ?)";
  const auto person = [&](const char16_t* name, const char16_t* idcard, Date birth,
                          const char16_t* marriage, std::int32_t issave) {
    const Value host[] = {name ? Value::Text(name) : Value::Null(),
                          Value::Text(u"1"),
                          Value::Text(u"01"),
                          Value::Text(idcard),
                          Value::FromDate(birth),
                          Value::Text(marriage),
                          Value::Text(u"90"),
                          Value::Text(u"99"),
                          Value::Long(issave)};
    ASSERT_EQ(sqlca.Execute(insert, host), 0);
  };
  person(u"张三", u"1101*", Date::FromYmd(2010, 5, 1), u"2", 0);  // 13, married: marked
  person(u"  ", u"110101200001010011", Date::FromYmd(2000, 1, 1), u"2", 0);
  person(nullptr, u"", Date::FromYmd(2006, 3, 1), u"3", 0);  // 18 today: not marked
  person(u"李四", u"11010", Date::FromYmd(2010, 1, 1), u"1", 8);

  EXPECT_EQ(sqlca.Execute(u"update tc_ge_personinfo set issave =4 where issave =0 and "
                          u"f_getpersonage ( today ( ) , birthdate ) < 18 and marriagetype in "
                          u"( '2' , '3' , '4' ) "),
            0);
  EXPECT_EQ(sqlca.SQLNRows, 1);

  struct Count {
    const char16_t* sql;
    std::string want;
  };
  const Count counts[] = {
      {u"count ( *) from tc_ge_personinfo where personname is null or trim ( personname ) =''",
       "2"},
      {u"count ( *) from tc_ge_personinfo where idcardtype ='01' and idcard like '%*%'", "1"},
      {u"count ( *) from tc_ge_personinfo where idcardtype ='01' and ( idcard is null or trim "
       u"( idcard ) ='' )",
       "1"},
      {u"Count ( *) from tc_ge_personinfo where issave in ( 0,8 )", "3"},
      {u"count(*) from tc_ge_personinfo where edulevel < '100'", "0"},  // codes compare as text
      {u"7 / 2", "3"},                                                  // integer division
  };
  for (const Count& c : counts) {
    SCOPED_TRACE(Utf16ToUtf8(c.sql));
    EXPECT_EQ(Eval(c.sql), c.want);
  }

  // Date arithmetic of the reminder: accepted 2024-02-20 with 15 days promised is due
  // 2024-03-06, five days from today.
  const Value affair[] = {Value::FromDate(Date::FromYmd(2024, 2, 20)), Value::Long(15)};
  ASSERT_EQ(sqlca.Execute(u"insert into og_pubaffairrecord values ('2', ?, ?, 0)", affair), 0);
  EXPECT_EQ(Eval(u"acceptdate + promisedatelimit  - today() from og_pubaffairrecord"), "5");
  EXPECT_EQ(Eval(u"count(*) from og_pubaffairrecord where transactinfo = 2 and acceptdate + "
                 u"promisedatelimit  - today() <=  5"),
            "1");

  // The quality score: bound longs divide as integers, bound decimals keep the fraction.
  const std::u16string score =
      u"Insert Into TS_DataQuality ( CommNo , GainScore ) Values ( ? , Round ( 100 - ? *100 / ? "
      u", 2 ) )";
  const Value as_longs[] = {Value::Text(u"c1"), Value::Long(1), Value::Long(3)};
  const Value as_decimals[] = {Value::Text(u"c2"), Value::Dec(Decimal::FromLong(1)),
                               Value::Dec(Decimal::FromLong(3))};
  ASSERT_EQ(sqlca.Execute(score, as_longs), 0);
  ASSERT_EQ(sqlca.Execute(score, as_decimals), 0);
  EXPECT_EQ(Eval(u"GainScore from TS_DataQuality where CommNo = 'c1'"), "67");
  EXPECT_EQ(Eval(u"GainScore from TS_DataQuality where CommNo = 'c2'"), "66.67");
  EXPECT_EQ(sqlca.Execute(u"update TS_DataQuality Set GainScore = 1 Where CommNo = ?",
                          std::vector<Value>{Value::Text(u"none")}),
            100);  // matched no row: no error
}

}  // namespace
}  // namespace pb
