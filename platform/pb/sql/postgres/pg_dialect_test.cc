// Tests of the PostgreSQL rewriter: parameters renumbered outside literals, quoted names and
// comments, quoted names folded, writing words noticed, malformed texts refused.
#include "platform/pb/sql/postgres/pg_dialect.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace pb {
namespace {

struct Case {
  std::u16string_view in;
  std::string out;
  std::vector<std::u16string> names;
};

TEST(PgDialect, RewritesParametersAndQuotedNames) {
  const Case cases[] = {
      {u"select 1", "select 1", {}},
      {u"update t set a = ? where b = ?", "update t set a = $1 where b = $2", {u"", u""}},
      // Literals keep their '?', ':' and doubled quotes.
      {u"select '?', 'it''s :x', ? from t", "select '?', 'it''s :x', $1 from t", {u""}},
      {u"select a from t where a = ':a' or b = :a or c = :B and d = :a",
       "select a from t where a = ':a' or b = $1 or c = $2 and d = $1",
       {u"a", u"b"}},
      // Quoted names fold as unquoted ones do; a doubled quote inside stays.
      {u"UPDATE \"tc_ge_personinfo\" SET \"Polity\" = ? WHERE \"PersonID\" = ?",
       "UPDATE \"tc_ge_personinfo\" SET \"polity\" = $1 WHERE \"personid\" = $2",
       {u"", u""}},
      {u"select \"A\"\"B\" from t", "select \"a\"\"b\" from t", {}},
      // Comments are copied as they are, with whatever they hold.
      {u"select a -- why? :x\nfrom t where b = ?",
       "select a -- why? :x\nfrom t where b = $1",
       {u""}},
      {u"select /* ? */ a from t", "select /* ? */ a from t", {}},
      // A cast is no parameter; non-ASCII texts pass through.
      {u"select a::text, '社区' from t", "select a::text, '社区' from t", {}},
      {u"select count ( *) from t where x like '%*%' and y NOT Like 'like' and liked = 1",
       "select count ( *) from t where x ILIKE '%*%' and y NOT ILIKE 'like' and liked = 1",
       {}},
      // What the server reads as literals and comments is never rewritten.
      {u"select $$ ? :a like $$, ?", "select $$ ? :a like $$, $1", {u""}},
      {u"select $t$ ? $$ ? $t$ || $T$?$T$ from t where a = ?",
       "select $t$ ? $$ ? $t$ || $T$?$T$ from t where a = $1",
       {u""}},
      {u"select /* /* */ ? */ a, ?", "select /* /* */ ? */ a, $1", {u""}},
      {u"select E'\\' ? ', 'a\\', ?", "select E'\\' ? ', 'a\\', $1", {u""}},
      {u"select e'it''s ?' || ?", "select e'it''s ?' || $1", {u""}},
      // The server's own parameters count as they are written; '@' is its operator.
      {u"select $1, $3 from t", "select $1, $3 from t", {u"", u"", u""}},
      {u"select @x, @ -1, a @> b from t where c = :c",
       "select @x, @ -1, a @> b from t where c = $1",
       {u"c"}},
      {u"select a$1, $name from t", "select a$1, $1 from t", {u"name"}},
      // A mark that touches a name or number: the server would read "ec$1" as one name.
      {u"select 'x'ec?", "select 'x'ec $1", {u""}},
      {u"select 1?, ?x from t", "select 1 $1, $2 x from t", {u"", u""}},
      {u"select a:b from t", "select a $1 from t", {u"b"}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto r = ToPostgres(c.in, &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->sql, c.out);
    EXPECT_EQ(r->names, c.names) << r->sql;
  }
}

TEST(PgDialect, TellsTextsThatMayWrite) {
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"select a from t", false},
      {u"SELECT a FROM t WHERE b = 'delete'", false},
      {u"select \"update\" from t", false},
      {u"with x as (delete from t returning a) select a from x", true},
      {u"Insert Into t values (1)", true},
      {u"select updated_at from t", false},
  };
  for (const auto& [sql, writes] : cases) {
    const auto r = ToPostgres(sql);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->may_write, writes) << r->sql;
  }
}

TEST(PgDialect, RefusesMalformedTexts) {
  for (std::u16string_view sql :
       {std::u16string_view(u"select 'open"), std::u16string_view(u"select \"open"),
        std::u16string_view(u"select 1 /* open"), std::u16string_view(u"select ? , :a"),
        std::u16string_view(u" ; -- nothing\n /* at all */ "),
        std::u16string_view(u"select 1\0", 9), std::u16string_view(u"select '\xD800'"),
        std::u16string_view(u"select $$ open"), std::u16string_view(u"select $a$ open $b$"),
        std::u16string_view(u"select /* /* */"), std::u16string_view(u"select $?"),
        std::u16string_view(u"select $ 1"), std::u16string_view(u"select E'open\\'"),
        std::u16string_view(u"select $1, ?"), std::u16string_view(u"select $1, :a"),
        std::u16string_view(u"select $0"), std::u16string_view(u"select $1234567")}) {
    std::string error;
    EXPECT_FALSE(ToPostgres(sql, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace pb
