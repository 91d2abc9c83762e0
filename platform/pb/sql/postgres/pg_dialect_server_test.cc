// The PostgreSQL rewriter against the server itself: random statements built from pieces that
// hold parameter marks in every place the rewriter must tell apart (literals, quoted names,
// comments, casts), each rewritten and prepared by the test server. Where the server takes the
// text, its own count of parameters must be the rewriter's.
#include <libpq-fe.h>

#include <cstdlib>
#include <random>
#include <string>

#include "gtest/gtest.h"
#include "platform/pb/sql/postgres/pg_dialect.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

// Pieces of a select list; every one is an expression on its own.
constexpr const char16_t* kPieces[] = {
    u"?",
    u":x",
    u":Y",
    u"'?'",
    u"'it''s :x ?'",
    u"\"A\"",
    u"\"Q?\"",
    u"U&'?'",
    u"a::text",
    u"/* ? :x */ 1",
    u"-- ? :x\n 1",
    u"1 -- ?",
    u"?::int + 1",
    u"(? || ':x')",
    u"'社区 ?'",
    u"a like '?%'",
    u"cast(:x as text)",
    // Dollar quotes, escape strings and nested comments hold marks too; a $n already written is
    // the server's own parameter.
    u"$$ ? :x $$",
    u"$q$ '? $$ $q$",
    u"E'\\' ?'",
    u"e'\\\\' || ?",
    u"/* /* ? */ :x */ 1",
    u"$1",
};

std::u16string RandomStatement(std::mt19937& random) {
  std::uniform_int_distribution<int> count(1, 5);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::u16string sql = u"select ";
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    if (i > 0) sql += u", ";
    sql += kPieces[piece(random)];
    sql += u"\n";
  }
  return sql + u"from (select 'v'::text as a, 1 as \"q?\") t";
}

TEST(PgDialectServer, CountsTheParametersTheServerCounts) {
  const char* server = std::getenv("DORVEX_TEST_PG");
  ASSERT_TRUE(server && *server) << "the test needs the test server (DORVEX_TEST_PG)";
  PGconn* conn = PQconnectdb(server);
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  std::mt19937 random(23);  // the same texts every run
  int prepared = 0, with_parameters = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::u16string sql = RandomStatement(random);
    std::string error;
    const auto r = ToPostgres(sql, &error);
    if (!r) continue;  // mixed positional and named parameters
    PGresult* p = PQprepare(conn, "", r->sql.c_str(), 0, nullptr);
    const bool ok = PQresultStatus(p) == PGRES_COMMAND_OK;
    const std::string why = PQresultErrorMessage(p);
    PQclear(p);
    // Every piece is an expression the server takes: a refusal is a rewrite gone wrong.
    ASSERT_TRUE(ok) << Utf16ToUtf8(sql) << "\n-> " << r->sql << "\n" << why;
    ++prepared;
    PGresult* d = PQdescribePrepared(conn, "");
    const int count = PQnparams(d);
    PQclear(d);
    with_parameters += count > 0;
    ASSERT_EQ(count, static_cast<int>(r->names.size())) << Utf16ToUtf8(sql) << "\n-> " << r->sql;
  }
  PQfinish(conn);
  // The pieces mix often enough to reach both kinds and none.
  EXPECT_GT(prepared, 1000);
  EXPECT_GT(with_parameters, 500);
}

}  // namespace
}  // namespace pb
