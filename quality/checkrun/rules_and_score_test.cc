// Tests of the check run's pieces that stand without the window: the fixed rule table and its
// filters over person, aid and equipment rows, the age mark statements on a small persons
// table, the identity-card test, and the pass rate with the stored score.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"
#include "quality/checkrun/age_marks.h"
#include "quality/checkrun/fixed_rules.h"
#include "quality/checkrun/quality_score.h"
#include "quality/checkrun/statistics_report.h"

namespace quality {
namespace {

using pb::Value;

TEST(FixedRules, TwentyTwoRulesOfTwelveKeysInTableOrder) {
  std::set<std::u16string_view> keys;
  for (const FixedRule& r : AllFixedRules()) keys.insert(r.key);
  EXPECT_EQ(AllFixedRules().size(), 22u);
  EXPECT_EQ(keys.size(), 12u);
  const auto person = FixedRulesFor(u"ge_personinfo");
  ASSERT_EQ(person.size(), 6u);
  EXPECT_EQ(person.front().message, u"年龄与婚姻状况不符");
  EXPECT_EQ(person.back().message, u"年龄与从业状况不符");
  ASSERT_EQ(FixedRulesFor(u"sv_mlpfamilymember").size(), 3u);
  EXPECT_TRUE(FixedRulesFor(u"ge_building").empty());
  // The key is compared exactly: the caller lowers it, nothing trims it.
  EXPECT_TRUE(FixedRulesFor(u"GE_PersonInfo").empty());
  EXPECT_TRUE(FixedRulesFor(u" ge_personinfo").empty());
}

// An engine over external rows with the columns the person, aid and equipment rules name.
class RuleRows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pb::DwRegistry::Global().RegisterText(
        "datawindow d_t_rules\nstyle grid\nsource external\n"
        "column marriagetype\n  type char(1)\ncolumn edulevel\n  type char(2)\n"
        "column suit\n  type char(2)\ncolumn Polity\n  type char(2)\n"
        "column militarytype\n  type char(1)\ncolumn personkind\n  type char(2)\n"
        "column sex\n  type char(1)\ncolumn age\n  type number\n"
        "column givehelpmoney\n  type number\ncolumn givehelpthing\n  type char(20)\n"
        "column servicecontent\n  type char(20)\ncolumn usearea\n  type number\n");
  }
  void SetUp() override { ASSERT_EQ(dw.SetDataObject(u"d_t_rules"), 1); }

  // The number of the rule `index` of `key` that one row with `items` breaks (0 or 1).
  long Breaks(std::u16string_view key, std::size_t index,
              std::initializer_list<std::pair<std::u16string_view, Value>> items) {
    dw.Reset();
    const long row = dw.InsertRow(0);
    for (const auto& [column, value] : items) dw.SetItem(row, column, value);
    const FixedRule& rule = FixedRulesFor(key)[index];
    if (dw.SetFilter(rule.filter) != 1 || dw.Filter() != 1) return -1;
    return dw.RowCount();
  }

  pb::DwEngine dw;
};

Value T(std::u16string_view s) { return Value::Text(std::u16string(s)); }
Value N(double v) { return Value::Number(v); }

TEST_F(RuleRows, PersonRulesAtTheirBounds) {
  struct Case {
    std::size_t rule;  // index among the person rules (rule 3 of the table is 0)
    std::u16string_view column;
    std::u16string_view code;
    double age;
    std::u16string_view sex;
    long breaks;
  };
  const Case cases[] = {
      {1, u"edulevel", u"70", 5, u"", 1},  {1, u"edulevel", u"A0", 7, u"", 1},
      {1, u"edulevel", u"14", 10, u"", 1}, {1, u"edulevel", u"14", 11, u"", 0},
      {1, u"edulevel", u"10", 30, u"", 0}, {3, u"Polity", u"03", 13, u"", 1},
      {3, u"Polity", u"03", 28, u"", 1},   {3, u"Polity", u"03", 14, u"", 0},
      {3, u"Polity", u"03", 27, u"", 0},   {3, u"Polity", u"12", 5, u"", 0},
      {4, u"militarytype", u"4", 66, u"", 1}, {4, u"militarytype", u"4", 65, u"", 0},
      {4, u"militarytype", u"1", 11, u"", 1}, {4, u"militarytype", u"1", 12, u"", 0},
      {5, u"personkind", u"80", 44, u"2", 1}, {5, u"personkind", u"80", 45, u"2", 0},
      {5, u"personkind", u"80", 49, u"1", 1}, {5, u"personkind", u"80", 50, u"1", 0},
      {5, u"personkind", u"26", 15, u"", 1},  {5, u"personkind", u"27", 15, u"", 0},
      {2, u"suit", u"99", 10, u"", 0},     {2, u"suit", u"01", 14, u"", 1},
      {2, u"suit", u"01", 15, u"", 0},     {0, u"marriagetype", u"2", 17, u"", 1},
      {0, u"marriagetype", u"2", 18, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column.begin(), c.column.end()) + " age " +
                 std::to_string(c.age));
    EXPECT_EQ(Breaks(u"ge_personinfo", c.rule,
                     {{c.column, T(c.code)}, {u"age", N(c.age)},
                      {u"sex", c.sex.empty() ? Value() : T(c.sex)}}),
              c.breaks);
  }
  // An empty speciality and an empty age break nothing.
  EXPECT_EQ(Breaks(u"ge_personinfo", 2, {{u"age", N(10)}}), 0);
  EXPECT_EQ(Breaks(u"ge_personinfo", 1, {{u"edulevel", T(u"70")}}), 0);
}

TEST_F(RuleRows, AmountsThatAreEmptyAreNotZero) {
  EXPECT_EQ(Breaks(u"sv_hchelprecord", 0, {{u"givehelpmoney", N(0)}}), 1);
  EXPECT_EQ(Breaks(u"sv_hchelprecord", 0, {{u"givehelpmoney", N(0)}, {u"givehelpthing", T(u"轮椅")}}),
            0);
  EXPECT_EQ(Breaks(u"sv_hchelprecord", 0, {}), 0);
  EXPECT_EQ(Breaks(u"og_companyequip", 0, {{u"usearea", N(0)}}), 1);
  EXPECT_EQ(Breaks(u"og_companyequip", 0, {}), 0);
}

TEST(AgeMarks, FourteenStatementsMarkOnlyFormallySavedPersonsOnce) {
  EXPECT_EQ(PersonAgeMarkStatements().size(), 14u);
  pb::SetToday(pb::Date::FromYmd(2026, 6, 15));
  pb::Transaction t;
  ASSERT_EQ(t.Connect(":memory:", true), 0);
  ASSERT_EQ(t.Execute(u"create table tc_ge_personinfo (id integer primary key, issave integer, "
                      u"birthdate integer, marriagetype text, edulevel text, suit text, Polity "
                      u"text, militarytype text, personkind text, sex text)"),
            0);
  const auto born = [](int y) { return Value::FromDate(pb::Date::FromYmd(y, 1, 1)); };
  struct Person {
    int id, issave, year;
    const char16_t* suit;
    const char16_t* marriage;
  };
  // 1: 10 years old with a speciality: marked. 2: the same in state 1: untouched. 3: 10 years
  // old, married and with a speciality: marked once. 4: no speciality at 10: not marked.
  // 5: an adult without faults.
  const Person people[] = {{1, 0, 2016, u"01", u"1"},
                           {2, 1, 2016, u"01", u"1"},
                           {3, 0, 2016, u"01", u"2"},
                           {4, 0, 2016, nullptr, u"1"},
                           {5, 0, 1990, u"99", u"1"},
                           // 6 to 9: the faults of 1 in the states 2, 3, 4 and 8: untouched.
                           {6, 2, 2016, u"01", u"2"},
                           {7, 3, 2016, u"01", u"2"},
                           {8, 4, 2016, u"01", u"2"},
                           {9, 8, 2016, u"01", u"2"}};
  for (const Person& p : people) {
    const Value host[] = {Value::Long(p.id), Value::Long(p.issave), born(p.year),
                          T(p.marriage), p.suit ? T(p.suit) : Value()};
    ASSERT_EQ(t.Execute(u"insert into tc_ge_personinfo values (?, ?, ?, ?, '90', ?, '13', '5', "
                        u"'90', '1')",
                        host),
              0);
  }
  t.Commit();
  RunPersonAgeMarks(t);
  EXPECT_FALSE(t.InTransaction());
  std::u16string states;
  auto q = t.OpenQuery(u"select issave from tc_ge_personinfo order by id");
  ASSERT_TRUE(q.has_value());
  while (q->Step() == pb::StepResult::Row) states += pb::StringOf(*q->Column(0, pb::Kind::Long));
  EXPECT_EQ(states, u"414002348");
  pb::SetToday(std::nullopt);
}

// Each statement at each of its bounds: formally saved persons whose birthday is today (they
// have just reached the age) or tomorrow (a year younger still), each with one code under test
// and codes that fit every age otherwise; their states are read back from the database.
TEST(AgeMarks, EveryStatementMarksOnlyThePersonsPastItsBound) {
  const pb::Date today = pb::Date::FromYmd(2026, 6, 15);
  pb::SetToday(today);
  pb::Transaction t;
  ASSERT_EQ(t.Connect(":memory:", true), 0);
  ASSERT_EQ(t.Execute(u"create table tc_ge_personinfo (id integer primary key, issave integer, "
                      u"birthdate integer, marriagetype text, edulevel text, suit text, Polity "
                      u"text, militarytype text, personkind text, sex text)"),
            0);
  struct Person {
    std::u16string_view column, code;
    int turns;      // the age the person reaches on the birthday
    bool tomorrow;  // the birthday is tomorrow: today the person is a year younger
    bool marked;
    std::u16string_view sex = u"1";
  };
  const Person people[] = {
      {u"marriagetype", u"2", 18, false, false}, {u"marriagetype", u"2", 18, true, true},
      {u"marriagetype", u"4", 18, true, true},   {u"edulevel", u"70", 7, false, false},
      {u"edulevel", u"70", 7, true, true},       {u"edulevel", u"80", 7, true, false},
      {u"edulevel", u"A0", 7, false, true},      {u"edulevel", u"A0", 7, true, false},
      {u"edulevel", u"14", 11, false, false},    {u"edulevel", u"14", 11, true, true},
      {u"edulevel", u"20", 11, true, false},     {u"suit", u"01", 15, false, false},
      {u"suit", u"01", 15, true, true},          {u"Polity", u"03", 14, false, false},
      {u"Polity", u"03", 14, true, true},        {u"Polity", u"03", 28, false, true},
      {u"Polity", u"03", 28, true, false},       {u"Polity", u"01", 18, false, false},
      {u"Polity", u"01", 18, true, true},        {u"Polity", u"02", 18, true, true},
      {u"Polity", u"04", 18, true, true},        {u"Polity", u"11", 18, true, true},
      {u"Polity", u"12", 18, true, false},       {u"militarytype", u"4", 12, false, false},
      {u"militarytype", u"4", 12, true, true},   {u"militarytype", u"4", 66, false, true},
      {u"militarytype", u"4", 66, true, false},  {u"militarytype", u"2", 18, false, false},
      {u"militarytype", u"2", 18, true, true},   {u"militarytype", u"2", 36, false, true},
      {u"militarytype", u"2", 36, true, false},  {u"militarytype", u"3", 18, false, false},
      {u"militarytype", u"3", 18, true, true},   {u"militarytype", u"3", 56, false, true},
      {u"militarytype", u"3", 56, true, false},  {u"militarytype", u"1", 12, false, false},
      {u"militarytype", u"1", 12, true, true},   {u"personkind", u"37", 18, false, false},
      {u"personkind", u"37", 18, true, true},    {u"personkind", u"26", 16, false, false},
      {u"personkind", u"26", 16, true, true},    {u"personkind", u"27", 16, true, false},
      {u"personkind", u"80", 45, false, false, u"2"}, {u"personkind", u"80", 45, true, true, u"2"},
      {u"personkind", u"80", 50, false, false, u"1"}, {u"personkind", u"80", 50, true, true, u"1"},
      {u"personkind", u"80", 49, false, false, u"2"},
  };
  int y = 0, m = 0, d = 0;
  today.ToYmd(y, m, d);
  for (std::size_t i = 0; i < std::size(people); ++i) {
    const Person& p = people[i];
    const Value born = Value::FromDate(pb::Date::FromYmd(y - p.turns, m, d + (p.tomorrow ? 1 : 0)));
    // Codes that fit every age, but the one under test.
    const Value host[] = {Value::Long(static_cast<std::int32_t>(i + 1)), born, T(p.sex)};
    ASSERT_EQ(t.Execute(u"insert into tc_ge_personinfo values (?, 0, ?, '1', '90', '99', '13', "
                        u"'5', '90', ?)",
                        host),
              0);
    const Value set[] = {T(p.code), Value::Long(static_cast<std::int32_t>(i + 1))};
    ASSERT_EQ(t.Execute(u"update tc_ge_personinfo set " + std::u16string(p.column) +
                            u" = ? where id = ?",
                        set),
              0);
  }
  t.Commit();
  RunPersonAgeMarks(t);
  auto q = t.OpenQuery(u"select issave from tc_ge_personinfo order by id");
  ASSERT_TRUE(q.has_value());
  for (const Person& p : people) {
    ASSERT_EQ(q->Step(), pb::StepResult::Row);
    EXPECT_EQ(q->Column(0, pb::Kind::Long)->long_value(), p.marked ? 4 : 0)
        << pb::Utf16ToUtf8(p.column) << " " << pb::Utf16ToUtf8(p.code) << " turning " << p.turns
        << (p.tomorrow ? " tomorrow" : " today") << " sex " << pb::Utf16ToUtf8(p.sex);
  }
  pb::SetToday(std::nullopt);
}

TEST(StatisticsReport, IdentityCardCharacters) {
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"11010119900101123X", false}, {u"11010119900101123x", false}, {u"110101****0101", false},
      {u"", false},                   {u"1101 01", true},             {u"1101-01", true},
      {u"1101中01", true},           {u"   ", true},
  };
  for (const auto& [idcard, illegal] : cases) {
    EXPECT_EQ(IdCardHasIllegalCharacter(idcard), illegal);
  }
  EXPECT_EQ(VoteText(0), u"不完整");
  EXPECT_EQ(VoteText(-1), u"不完整");
  EXPECT_EQ(VoteText(3), u"信息完整");
}

TEST(QualityScore, RateIsRoundedShareFromHundred) {
  const struct {
    std::int64_t error, all;
    std::u16string_view rate;
  } cases[] = {{1, 3, u"66.67"}, {1, 32, u"96.87"}, {0, 5, u"100"}, {4, 2, u"-100"},
               {1, 2, u"50"}};
  for (const auto& c : cases) EXPECT_EQ(PassRate(c.error, c.all).ToString(), c.rate);
}

class ScoreTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(t.Connect(":memory:", true), 0);
    ASSERT_EQ(t.Execute(u"create table TS_DataQuality (CommNo text, GainScore real)"), 0);
    t.Commit();
  }
  std::u16string Scores() {
    std::u16string out;
    auto q = t.OpenQuery(u"select CommNo, GainScore from TS_DataQuality order by rowid");
    while (q && q->Step() == pb::StepResult::Row) {
      out += pb::StringOf(*q->Column(0, pb::Kind::Text)) + u"=" +
             pb::StringOf(*q->Column(1, pb::Kind::Decimal)) + u";";
    }
    t.Commit();
    return out;
  }
  pb::Transaction t;
};

TEST_F(ScoreTable, FirstRunInsertsLaterRunsUpdateAndTheScoreIsTheRateShown) {
  EXPECT_EQ(StoreQualityScore(t, u"c1", 1, 32), 0);
  EXPECT_EQ(Scores(), u"c1=96.87;");
  EXPECT_EQ(StoreQualityScore(t, u"c1", 1, 3), 0);
  EXPECT_EQ(Scores(), u"c1=66.67;");
  // A value that could change the statement is only ever a bound value.
  EXPECT_EQ(StoreQualityScore(t, u"x' or '1'='1", 0, 3), 0);
  EXPECT_EQ(Scores(), u"c1=66.67;x' or '1'='1=100;");
}

TEST_F(ScoreTable, EveryRowOfACommunityIsUpdated) {
  ASSERT_EQ(t.Execute(u"insert into TS_DataQuality values ('c1', 1), ('c1', 2), ('c2', 3)"), 0);
  t.Commit();
  EXPECT_EQ(StoreQualityScore(t, u"c1", 4, 2), 0);
  EXPECT_EQ(Scores(), u"c1=-100;c1=-100;c2=3;");
}

TEST_F(ScoreTable, RefusedWriteIsRolledBack) {
  ASSERT_EQ(t.Execute(u"create trigger no_update before update on TS_DataQuality begin "
                      u"select raise(abort, 'refused'); end"),
            0);
  ASSERT_EQ(t.Execute(u"insert into TS_DataQuality values ('c1', 1)"), 0);
  t.Commit();
  EXPECT_EQ(StoreQualityScore(t, u"c1", 0, 3), -1);
  EXPECT_FALSE(t.InTransaction());
  EXPECT_EQ(Scores(), u"c1=1;");
}

}  // namespace
}  // namespace quality
