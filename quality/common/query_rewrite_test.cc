// Tests of the query rewrite copies: the worked examples byte for byte (blanks included) and
// the edge cases where the copies part ways.
#include "quality/common/query_rewrite.h"

#include <gtest/gtest.h>

namespace quality {
namespace {

struct Case {
  const char16_t* select;
  const char16_t* want;
};

// The reminder's condition for an update table T and the record-type condition
// " transactinfo = 2 ".
constexpr const char16_t* kReminderCondition = u" ( T.issave in ( 0,8 ) and  transactinfo = 2 ";

TEST(EscapedRewrite, ReminderExamples) {
  const Case cases[] = {
      {u"SELECT a FROM T WHERE b = 1 ORDER BY a",
       u"SELECT a FROM T WHERE  ( T.issave in ( 0,8 ) and  transactinfo = 2  ) and ( b = 1 ) "
       u"ORDER BY a"},
      {u"SELECT a FROM T",
       u"SELECT a FROM T where  ( T.issave in ( 0,8 ) and  transactinfo = 2  ) "},
      {u"SELECT a FROM T GROUP BY a",
       u"SELECT a FROM T where  ( T.issave in ( 0,8 ) and  transactinfo = 2  ) GROUP BY a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpliceCondition(c.select, kReminderCondition), c.want);
    EXPECT_EQ(EscapedRewrite(c.select, kReminderCondition), TableSelectModify(c.want));
  }
}

// The check run's count of records marked failing or migrated (state field t.issave).
TEST(EscapedRewrite, MarkedAndMigratedExamples) {
  constexpr const char16_t* cond = u"(( t.issave=4 or t.issave=3) ";
  const Case cases[] = {
      {u"SELECT t.a FROM t WHERE ( t.b = 'x' ) ORDER BY t.a ASC",
       u"DataWindow.Table.Select = 'SELECT t.a FROM t WHERE (( t.issave=4 or t.issave=3)  ) and "
       u"( ( t.b = ~'x~' ) ) ORDER BY t.a ASC'"},
      {u"SELECT t.a FROM t",
       u"DataWindow.Table.Select = 'SELECT t.a FROM t where (( t.issave=4 or t.issave=3)  ) '"},
      {u"SELECT t.a FROM t ORDER BY t.a ASC",
       u"DataWindow.Table.Select = 'SELECT t.a FROM t where (( t.issave=4 or t.issave=3)  ) "
       u"ORDER BY t.a ASC'"},
      {u"SELECT t.a, count(*) FROM t GROUP BY t.a",
       u"DataWindow.Table.Select = 'SELECT t.a, count(*) FROM t where (( t.issave=4 or "
       u"t.issave=3)  ) GROUP BY t.a'"},
      {u"SELECT t.a FROM t Where t.b = 1 Group By t.a Order By t.a",
       u"DataWindow.Table.Select = 'SELECT t.a FROM t Where (( t.issave=4 or t.issave=3)  ) and "
       u"( t.b = 1 ) Group By t.a Order By t.a'"},
      {u"SELECT t.a FROM t WHERE t.b IN ( SELECT u.b FROM u WHERE u.c = 1 )",
       u"DataWindow.Table.Select = 'SELECT t.a FROM t WHERE t.b IN ( SELECT u.b FROM u WHERE (( "
       u"t.issave=4 or t.issave=3)  ) and ( u.c = 1 ) ) '"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapedRewrite(c.select, cond), c.want);
}

TEST(EscapedRewrite, EdgeCases) {
  constexpr const char16_t* c = u"( x=1 ";
  const Case cases[] = {
      // Case is ignored for every keyword.
      {u"select a from t where b = 1 order by a",
       u"select a from t where ( x=1  ) and ( b = 1 ) order by a"},
      {u"SELECT a FROM t WhErE b = 1 GROUP BY a",
       u"SELECT a FROM t WhErE ( x=1  ) and ( b = 1 ) GROUP BY a"},
      // No word boundary on the left: a column ending in "where" counts.
      {u"SELECT nowhere FROM t", u"SELECT nowhere ( x=1  ) and ( FROM t ) "},
      // A where keyword followed by a line break is not found: a second where clause appears.
      {u"SELECT a FROM t WHERE\nb = 1", u"SELECT a FROM t WHERE\nb = 1 where ( x=1  ) "},
      // A clause that follows a line break directly is not found either: ") " goes to the end.
      {u"SELECT a FROM t WHERE b = 1\nORDER BY a",
       u"SELECT a FROM t WHERE ( x=1  ) and ( b = 1\nORDER BY a ) "},
      // Without a where clause the new one goes before group by, never after it, and the first
      // of group by / order by closes it.
      {u"SELECT a FROM t GROUP BY a ORDER BY a",
       u"SELECT a FROM t where ( x=1  ) GROUP BY a ORDER BY a"},
      {u"SELECT a FROM t WHERE b = 1 GROUP BY a ORDER BY a",
       u"SELECT a FROM t WHERE ( x=1  ) and ( b = 1 ) GROUP BY a ORDER BY a"},
      // The first group by of the whole text counts, also inside a subquery in front.
      {u"SELECT a FROM ( SELECT a FROM u GROUP BY a ) v WHERE a = 1",
       u"SELECT a FROM ( SELECT a FROM u ) GROUP BY a ) v WHERE ( x=1  ) and ( a = 1"},
      // "where " inside a literal is the last one.
      {u"SELECT a FROM t WHERE b = 'where x'",
       u"SELECT a FROM t WHERE b = ~'where ( x=1  ) and ( x~' ) "},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(EscapedRewrite(k.select, c), TableSelectModify(k.want));
  }
}

TEST(EscapeForModify, TildeFirstThenQuote) {
  const Case cases[] = {
      {u"a = 'x'", u"a = ~'x~'"},
      {u"", u""},
      {u"no quotes", u"no quotes"},
      // A tilde before a quote can no longer end the Modify value early.
      {u"a = '~'", u"a = ~'~~~'"},
      {u"~~~'", u"~~~~~~~'"},
      {u"a = '名称'", u"a = ~'名称~'"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeForModify(c.select), c.want);
}

// The drill-down pages splice first and escape the whole statement after, so quotes of the
// stored conditions are escaped too.
TEST(DrillDownRewrite, Examples) {
  struct DCase {
    const char16_t* select;
    const char16_t* condition;
    const char16_t* want;  // before the quote escaping
  };
  const DCase cases[] = {
      {u"SELECT a FROM T WHERE T.x = 1 ORDER BY a", u"( T.issave = 4 ",
       u"SELECT a FROM T WHERE ( T.issave = 4  ) and ( T.x = 1 ) ORDER BY a"},
      {u"SELECT a FROM T", u"( T.issave = 4 ", u"SELECT a FROM T where ( T.issave = 4  ) "},
      {u"SELECT a FROM T GROUP BY a", u"( T.issave = 4 ",
       u"SELECT a FROM T where ( T.issave = 4  ) GROUP BY a"},
      {u"SELECT a FROM T WHERE T.x = 1", u"( T.issave = 4  or (T.issave=1) ",
       u"SELECT a FROM T WHERE ( T.issave = 4  or (T.issave=1)  ) and ( T.x = 1 ) "},
      // The pending window's list page.
      {u"SELECT a FROM t WHERE b = 1 ORDER BY a", u"( t.issave in ( 1,2,3,8 ) ",
       u"SELECT a FROM t WHERE ( t.issave in ( 1,2,3,8 )  ) and ( b = 1 ) ORDER BY a"},
      {u"SELECT a FROM t ORDER BY a", u"( t.issave in ( 1,2,3,8 ) ",
       u"SELECT a FROM t where ( t.issave in ( 1,2,3,8 )  ) ORDER BY a"},
      {u"SELECT a FROM t", u"( t.issave in ( 1,2,3,8 ) ",
       u"SELECT a FROM t where ( t.issave in ( 1,2,3,8 )  ) "},
  };
  for (const DCase& c : cases) {
    EXPECT_EQ(SpliceCondition(c.select, c.condition), c.want);
    EXPECT_EQ(DrillDownRewrite(c.select, c.condition), TableSelectModify(c.want));
  }
  // A template condition with a quote reaches the Modify text escaped.
  EXPECT_EQ(DrillDownRewrite(u"SELECT a FROM T", u"( T.issave = 4  or  (  ( T.b = 'x' )  ) "),
            u"DataWindow.Table.Select = 'SELECT a FROM T where ( T.issave = 4  or  (  ( T.b = "
            u"~'x~' )  )  ) '");
}

TEST(PendingSelectionRewrite, Blanks) {
  constexpr const char16_t* c = u"( t.issave in ( 1,2,3 ) ";
  const Case cases[] = {
      {u"SELECT a FROM t", u"SELECT a FROM t where ( t.issave in ( 1,2,3 )  ) "},
      // The clause goes behind the blank that begins group by, closing parenthesis included.
      {u"SELECT a FROM t GROUP BY a", u"SELECT a FROM t  where ( t.issave in ( 1,2,3 ) ) GROUP BY a"},
      {u"SELECT a FROM t ORDER BY a", u"SELECT a FROM t  where ( t.issave in ( 1,2,3 ) ) ORDER BY a"},
      {u"SELECT a FROM t WHERE b = 1 ORDER BY a",
       u"SELECT a FROM t WHERE ( t.issave in ( 1,2,3 )  ) and ( b = 1 ) ORDER BY a"},
      {u"SELECT a FROM t WHERE b = 'x'",
       u"SELECT a FROM t WHERE ( t.issave in ( 1,2,3 )  ) and ( b = ~'x~' ) "},
  };
  for (const Case& k : cases) EXPECT_EQ(PendingSelectionRewrite(k.select, c), TableSelectModify(k.want));
}

TEST(PlainRewrite, Examples) {
  const Case cases[] = {
      {u"SELECT a FROM T WHERE T.x = 'A' ORDER BY a",
       u"SELECT a FROM T WHERE (  t.x = 'a' ) and (T.issave=1) ORDER BY a"},
      {u"SELECT a FROM T ORDER BY a", u"SELECT a FROM T WHERE (T.issave=1) ORDER BY a"},
      {u"SELECT a FROM T", u"SELECT a FROM T WHERE (T.issave=1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlainRewrite(c.select, u"(T.issave=1)"), c.want);
    EXPECT_EQ(CheckRunPlainRewrite(c.select, u"(T.issave=1)"), c.want);
  }
}

TEST(PlainRewrite, EdgeCases) {
  constexpr const char16_t* c = u"(T.issave=3)";
  const Case cases[] = {
      // Group by stays behind the new clause; the old condition lower-cased, its blank kept.
      {u"SELECT A, COUNT(*) FROM T WHERE T.B = 1 GROUP BY A",
       u"SELECT A, COUNT(*) FROM T WHERE (  t.b = 1 ) and (T.issave=3) GROUP BY A"},
      // The last where counts: a subquery's condition becomes the old condition.
      {u"SELECT a FROM T WHERE a IN ( SELECT b FROM U WHERE U.c = 2 )",
       u"SELECT a FROM T WHERE a IN ( SELECT b FROM U WHERE (  u.c = 2 ) ) and (T.issave=3)"},
      // A where after a line break: the "where " search finds it, the break stays in the head.
      {u"SELECT a FROM T\nWHERE T.x = 1 ORDER BY a",
       u"SELECT a FROM T\n WHERE ( t.x = 1 ) and (T.issave=3) ORDER BY a"},
      // A where with line breaks on both sides is not found: the clause is added after it.
      {u"SELECT a FROM T\nWHERE\nT.x = 1 ORDER BY a",
       u"SELECT a FROM T\nWHERE\nT.x = 1 WHERE (T.issave=3) ORDER BY a"},
      // Group by followed by a line break: the old condition is cut only at " order by ", so it
      // keeps the group by, while the tail starts at " group by" (no blank after "by"): the
      // clause appears twice.
      {u"SELECT a FROM T WHERE T.x = 1 GROUP BY\na ORDER BY a",
       u"SELECT a FROM T WHERE (  t.x = 1 group by\na ) and (T.issave=3) GROUP BY\na ORDER BY a"},
      // A group by in front of the last where (in a subquery) still starts the tail.
      {u"SELECT a FROM ( SELECT a FROM U GROUP BY a ) v WHERE a = 1",
       u"SELECT a FROM ( SELECT a FROM U GROUP BY a ) v WHERE (  a = 1 ) and (T.issave=3) GROUP "
       u"BY a ) v WHERE a = 1"},
      // Quotes are not escaped.
      {u"SELECT a FROM T WHERE T.n = 'x'", u"SELECT a FROM T WHERE (  t.n = 'x' ) and (T.issave=3)"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(PlainRewrite(k.select, c), k.want);
    EXPECT_EQ(CheckRunPlainRewrite(k.select, c), k.want);
  }
}

// Only with an empty new condition do the two plain copies differ.
TEST(PlainRewrite, EmptyConditionDiffersBetweenCopies) {
  EXPECT_EQ(PlainRewrite(u"SELECT a FROM T WHERE T.X = 'A' ORDER BY a", u""),
            u"SELECT a FROM T WHERE  t.x = 'a' ORDER BY a");
  EXPECT_EQ(PlainRewrite(u"SELECT a FROM T ORDER BY a", u""), u"SELECT a FROM T ORDER BY a");
  EXPECT_EQ(PlainRewrite(u"SELECT a FROM T", u""), u"SELECT a FROM T");
  EXPECT_EQ(CheckRunPlainRewrite(u"SELECT a FROM T WHERE T.X = 'A' ORDER BY a", u""),
            u"SELECT a FROM T WHERE (  t.x = 'a' ) and  ORDER BY a");
  EXPECT_EQ(CheckRunPlainRewrite(u"SELECT a FROM T", u""), u"SELECT a FROM T WHERE ");
}

}  // namespace
}  // namespace quality
