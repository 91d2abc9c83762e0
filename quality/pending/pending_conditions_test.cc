// The look-ahead days and the condition texts of the reminder, the pending selection, the
// deadline marking and the drill-down page, against the texts the system sends.
#include "quality/pending/pending_conditions.h"

#include <gtest/gtest.h>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"
#include "quality/common/query_rewrite.h"
#include "quality/pending/lookahead.h"

namespace quality {
namespace {

using pb::Value;

// Narrow strings let the results be compared with plain literals and keep the Chinese captions
// legible in a failure message.
std::string U8(std::u16string_view s) { return pb::Utf16ToUtf8(s); }

// The cases walk the edges of Read: null, the shortest and longest accepted texts, one digit too
// many, and characters that are not ASCII digits. A number value is refused too, because only a
// text is parsed.
TEST(PendingLookAhead, OnlyOneToFiveDigitsGiveDays) {
  struct Case {
    Value element;
    LookAhead::State state;
    // Left empty for the refused cases, where it is not compared because Text requires days.
    std::u16string text;  // when days
  } cases[] = {
      {Value::Null(), LookAhead::State::kOff, u""},
      {Value::Text(u"7"), LookAhead::State::kDays, u"7"},
      {Value::Text(u"007"), LookAhead::State::kDays, u"7"},
      {Value::Text(u"0"), LookAhead::State::kDays, u"0"},
      {Value::Text(u"99999"), LookAhead::State::kDays, u"99999"},
      {Value::Text(u"100000"), LookAhead::State::kNotANumber, u""},
      {Value::Text(u""), LookAhead::State::kNotANumber, u""},
      {Value::Text(u" 7"), LookAhead::State::kNotANumber, u""},
      {Value::Text(u"-7"), LookAhead::State::kNotANumber, u""},
      {Value::Text(u"+7"), LookAhead::State::kNotANumber, u""},
      {Value::Text(u"7.5"), LookAhead::State::kNotANumber, u""},
      {Value::Text(u"7) or (1=1"), LookAhead::State::kNotANumber, u""},
      {Value::Text(u"７"), LookAhead::State::kNotANumber, u""},  // full-width digit
      {Value::Long(7), LookAhead::State::kNotANumber, u""},
  };
  for (const Case& c : cases) {
    const LookAhead d = LookAhead::Read(c.element);
    EXPECT_EQ(d.state(), c.state) << U8(pb::StringOf(c.element));
    if (d.has_days()) {
      EXPECT_EQ(U8(d.Text()), U8(c.text));
    }
  }
}

TEST(PendingReminderTypes, SixTypesWithTheDaysWrittenIn) {
  // Days builds the object directly, so this test does not depend on how Read parses a text.
  const auto types = ReminderTypes(LookAhead::Days(7));
  ASSERT_EQ(types.size(), 6u);
  EXPECT_EQ(U8(types[0].key), "sv_mlprecheck");
  EXPECT_EQ(U8(types[0].condition),
            " nextcensordate  <= relativedate(today() , 7)  and nextcensordate > today() ");
  EXPECT_EQ(U8(types[0].caption), "将要到达下次复审时间的低保户");
  EXPECT_EQ(U8(types[1].key), "og_pubaffairrecord");
  // Two blanks stand before the 7, unlike the recheck condition above; the comparison is exact, so
  // tidying the blanks in the source breaks it.
  EXPECT_EQ(U8(types[1].condition),
            " transactinfo = 2 and acceptdate + promisedatelimit  - today() <=  7");
  const char* keys[] = {"og_comaffairrecord", "ds_suggestionrecord", "ds_receptrecord",
                        "og_rightrecord"};
  const char* captions[] = {"待办便民事务信息", "待办民意诉求信息", "待办代表接待信息",
                            "待办维权信息"};
  // The offset of 2 skips the two deadline types, which come first when the days are known.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(U8(types[i + 2].key), keys[i]);
    EXPECT_EQ(U8(types[i + 2].condition), " transactinfo = 2 ");
    EXPECT_EQ(U8(types[i + 2].caption), captions[i]);
  }
}

TEST(PendingReminderTypes, WithoutANumberOnlyTheOpenCasesAndNothingWhenOff) {
  // A text that is not a number drops the two deadline types, so the first open case moves up to
  // index 0.
  const auto types = ReminderTypes(LookAhead::Read(Value::Text(u"abc")));
  ASSERT_EQ(types.size(), 4u);
  EXPECT_EQ(U8(types[0].key), "og_comaffairrecord");
  // A null differs from an unreadable text: it switches off even the open cases, which need no
  // number.
  EXPECT_TRUE(ReminderTypes(LookAhead::Read(Value::Null())).empty());
}

TEST(PendingReminderCount, ConditionAndRewriteGiveTheStatementOfTheExamples) {
  const std::u16string c = ReminderCountCondition(u"T.issave", u" transactinfo = 2 ");
  // Of the two blanks after "and", one comes from the function and one from the start of the
  // condition passed in.
  EXPECT_EQ(U8(c), " ( T.issave in ( 0,8 ) and  transactinfo = 2 ");
  struct Case {
    const char16_t* select;
    const char* modify;
  } cases[] = {
      {u"SELECT a FROM T WHERE b = 1 ORDER BY a",
       "DataWindow.Table.Select = 'SELECT a FROM T WHERE  ( T.issave in ( 0,8 ) and  transactinfo "
       "= 2  ) and ( b = 1 ) ORDER BY a'"},
      {u"SELECT a FROM T",
       "DataWindow.Table.Select = 'SELECT a FROM T where  ( T.issave in ( 0,8 ) and  transactinfo "
       "= 2  ) '"},
      {u"SELECT a FROM T GROUP BY a",
       "DataWindow.Table.Select = 'SELECT a FROM T where  ( T.issave in ( 0,8 ) and  transactinfo "
       "= 2  ) GROUP BY a'"},
  };
  // The rewrite closes the parenthesis the condition leaves open. An existing WHERE condition
  // moves behind it in parentheses of its own, so an "or" inside it could not widen the result;
  // without one, a where is put in ahead of GROUP BY.
  for (const Case& k : cases) EXPECT_EQ(U8(EscapedRewrite(k.select, c)), k.modify);
}

TEST(PendingReminderMessage, LinesJoinedByCrLfWithoutHeadingOrTrailer) {
  // An empty running message gets no line break in front of its first line.
  std::u16string m = AppendReminderLine(u"", 3, u"将要到达下次复审时间的低保户");
  EXPECT_EQ(U8(m), "有3条将要到达下次复审时间的低保户");
  m = AppendReminderLine(m, 12, u"待办便民事务信息");
  EXPECT_EQ(U8(m), "有3条将要到达下次复审时间的低保户\r\n有12条待办便民事务信息");
  EXPECT_EQ(U8(AppendReminderLine(u"", 1, u"x")), "有1条x");
}

TEST(PendingSelection, ConditionPerKeyAndDays) {
  // The three day states side by side: a number, a text that is not a number, and a null.
  const LookAhead seven = LookAhead::Days(7);
  const LookAhead bad = LookAhead::Read(Value::Text(u"x"));
  const LookAhead off = LookAhead::Read(Value::Null());
  // One parenthesis is still open in this text. The due part follows it inside that parenthesis,
  // so closing it later covers both halves of the "or".
  const std::string base = "( F.issave in ( 1,2,3 ) ";
  struct Case {
    const char16_t* key;
    // A pointer lets the cases share the three objects above, which must outlive the table.
    const LookAhead* days;
    std::string expected;
  } cases[] = {
      {u"sv_mlprecheck", &seven,
       base + " or ( F.issave in ( 0,8 ) and  nextcensordate - today()  <= 7  and nextcensordate "
              "- today()  >0 )"},
      {u"SV_MLPRECHECK", &seven,
       base + " or ( F.issave in ( 0,8 ) and  nextcensordate - today()  <= 7  and nextcensordate "
              "- today()  >0 )"},
      {u"og_pubaffairrecord", &seven,
       base + " or ( F.issave in ( 0,8 ) and  transactinfo = 2 and acceptdate + promisedatelimit "
              " - today() <=  7 )"},
      {u"og_comaffairrecord", &seven, base + " or ( F.issave in ( 0,8 ) and  transactinfo = 2 )"},
      {u"og_rightrecord", &bad, base + " or ( F.issave in ( 0,8 ) and  transactinfo = 2 )"},
      {u"sv_mlprecheck", &bad, base},
      {u"og_pubaffairrecord", &bad, base},
      {u"og_comaffairrecord", &off, base},
      {u"ge_building", &seven, base},
  };
  // Key case makes no difference, an unreadable number drops only the conditions that need it, and
  // a null leaves the base for an open-case type too. A key outside the six types gets the base
  // even with valid days.
  for (const Case& c : cases) {
    EXPECT_EQ(U8(PendingSelectionCondition(u"F.issave", c.key, *c.days)), c.expected)
        << U8(c.key);
  }
}

TEST(PendingSelection, SpliceWithoutWhereClause) {
  // This key is none of the six affair types, so the condition is the base alone and the test
  // looks only at the splice.
  const std::u16string c =
      PendingSelectionCondition(u"t.issave", u"ge_building", LookAhead::Days(7));
  EXPECT_EQ(U8(PendingSelectionRewrite(u"SELECT a FROM t", c)),
            "DataWindow.Table.Select = 'SELECT a FROM t where ( t.issave in ( 1,2,3 )  ) '");
  // Quotes inside the statement come out as ~' because the whole statement is itself a quoted
  // string in the Modify text.
  EXPECT_EQ(U8(PendingSelectionRewrite(u"SELECT a FROM t WHERE x = 'A' ORDER BY a", c)),
            "DataWindow.Table.Select = 'SELECT a FROM t WHERE ( t.issave in ( 1,2,3 )  ) and ( x "
            "= ~'A~' ) ORDER BY a'");
}

TEST(PendingSelectionAndDrillDown, SpliceAroundGroupAndOrderClausesInAnyCase) {
  // With the days off, the selection is the base alone, which keeps both conditions the same
  // shape, apart from state 8.
  const std::u16string pending =
      PendingSelectionCondition(u"t.issave", u"ge_building", LookAhead::Read(Value::Null()));
  const std::u16string drill = DrillDownStateCondition(u"t");
  struct Case {
    const char16_t* select;
    const char* pending;  // the selection's modify text
    // The two rewrites differ in blanks when there is no WHERE but a GROUP BY or ORDER BY follows:
    // the selection has two blanks before where and one before the closing parenthesis, the
    // drill-down one and two. With a WHERE they agree.
    const char* drill;    // the drill-down page's
  } cases[] = {
      {u"SELECT a FROM t GROUP BY a",
       "DataWindow.Table.Select = 'SELECT a FROM t  where ( t.issave in ( 1,2,3 ) ) GROUP BY a'",
       "DataWindow.Table.Select = 'SELECT a FROM t where ( t.issave in ( 1,2,3,8 )  ) GROUP BY "
       "a'"},
      {u"select a from t Where b = 'x' Group By a Order By a",
       "DataWindow.Table.Select = 'select a from t Where ( t.issave in ( 1,2,3 )  ) and ( b = "
       "~'x~' ) Group By a Order By a'",
       "DataWindow.Table.Select = 'select a from t Where ( t.issave in ( 1,2,3,8 )  ) and ( b = "
       "~'x~' ) Group By a Order By a'"},
      {u"SELECT a FROM t ORDER BY a",
       "DataWindow.Table.Select = 'SELECT a FROM t  where ( t.issave in ( 1,2,3 ) ) ORDER BY a'",
       "DataWindow.Table.Select = 'SELECT a FROM t where ( t.issave in ( 1,2,3,8 )  ) ORDER BY "
       "a'"},
  };
  // Each statement goes through both rewrites, so a change to one cannot quietly alter the other's
  // blanks. The mixed-case row shows that clauses are found in any case and keep their spelling.
  for (const Case& c : cases) {
    EXPECT_EQ(U8(PendingSelectionRewrite(c.select, pending)), c.pending) << U8(c.select);
    EXPECT_EQ(U8(DrillDownRewrite(c.select, drill)), c.drill) << U8(c.select);
  }
}

TEST(PendingDeadlineCategory, FiltersAndMessagesPerKey) {
  const LookAhead seven = LookAhead::Days(7);
  auto c = DeadlineCategoryOf(u"sv_mlprecheck", seven);
  ASSERT_TRUE(c);
  EXPECT_EQ(U8(c->filter),
            " nextcensordate  <= relativedate(today() , 7)  and nextcensordate > today() ");
  EXPECT_EQ(U8(c->message), "将要到达下次复审时间的低保户");
  // The mixed-case key is found because it is lowered before the comparison.
  c = DeadlineCategoryOf(u"Og_PubAffairRecord", seven);
  ASSERT_TRUE(c);
  // Unlike the reminder's SQL, the filter compares transactinfo with the text '2' and puts the
  // limit on the right-hand side.
  EXPECT_EQ(U8(c->filter),
            " transactinfo = '2' and acceptdate  <= relativedate(today() , 7 - promisedatelimit )");
  // The size counts UTF-16 units. Only the digits of the days vary, so five digits add four to
  // this length.
  EXPECT_LE(c->filter.size(), 200u);
  // An empty text is not a number, yet an open case still gets its category because its filter
  // does not use the days.
  c = DeadlineCategoryOf(u"ds_receptrecord", LookAhead::Read(Value::Text(u"")));
  ASSERT_TRUE(c);
  EXPECT_EQ(U8(c->filter), " transactinfo = '2' ");
  EXPECT_EQ(U8(c->message), "待办代表接待信息");
  // The same empty text gives no category here, since this filter cannot be written without a
  // number.
  EXPECT_FALSE(DeadlineCategoryOf(u"sv_mlprecheck", LookAhead::Read(Value::Text(u""))));
  // A null yields none even for an open case, because the off state is tested before the key.
  EXPECT_FALSE(DeadlineCategoryOf(u"og_rightrecord", LookAhead::Read(Value::Null())));
  EXPECT_FALSE(DeadlineCategoryOf(u"ge_building", seven));
}

TEST(PendingStateAndDrillDown, Texts) {
  EXPECT_EQ(U8(StateCategoryFilter(u"tc_x_issave", u"1")), "tc_x_issave='1'");
  EXPECT_EQ(U8(DrillDownStateCondition(u"t")), "( t.issave in ( 1,2,3,8 ) ");
  // Runs the condition through its rewrite, with and without a WHERE, to show that the parenthesis
  // left open is closed exactly once.
  EXPECT_EQ(U8(DrillDownRewrite(u"SELECT a FROM t WHERE b = 1 ORDER BY a",
                                DrillDownStateCondition(u"t"))),
            "DataWindow.Table.Select = 'SELECT a FROM t WHERE ( t.issave in ( 1,2,3,8 )  ) and ( "
            "b = 1 ) ORDER BY a'");
  EXPECT_EQ(U8(DrillDownRewrite(u"SELECT a FROM t", DrillDownStateCondition(u"t"))),
            "DataWindow.Table.Select = 'SELECT a FROM t where ( t.issave in ( 1,2,3,8 )  ) '");
}

}  // namespace
}  // namespace quality
