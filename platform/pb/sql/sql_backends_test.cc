// The transaction object's contract on both backends: result codes of embedded statements,
// SELECT INTO, transactions (a refused statement leaves the transaction and its earlier changes
// as they were), read-only queries, dynamic SQL, and the backend's messages.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/sql/dynamic_sql.h"
#include "platform/pb/sql/postgres/pg_session.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sql_factory.h"
#include "platform/pb/sql/test_backend.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

using testing::Backend;

std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

class SqlBackends : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.ok());
    ASSERT_EQ(sqlca.Connect(db_.text(), true), 0) << U8(sqlca.SQLErrText);
    ASSERT_EQ(sqlca.Execute(u"create table t (id integer primary key, code text, n integer, "
                            u"amount numeric, day date)"),
              0)
        << U8(sqlca.SQLErrText);
    ASSERT_EQ(sqlca.Execute(u"insert into t (id, code, n) values (1, '04', 4)"), 0);
    ASSERT_EQ(sqlca.Execute(u"insert into t (id, code, n) values (2, '08', 8)"), 0);
    ASSERT_EQ(sqlca.Commit(), 0);
  }

  long Count(std::u16string_view where = u"1=1") {
    Value n = Value::Null(Kind::Long);
    Value* targets[] = {&n};
    const std::u16string sql = u"select count(*) from t where " + std::u16string(where);
    if (sqlca.SelectInto(sql, {}, targets) != 0 || n.is_null()) return -1;
    return n.long_value();
  }

  testing::TestDatabase db_{GetParam()};
  Transaction sqlca;
};

struct StatementCase {
  const char16_t* sql;
  std::vector<Value> host;
  std::int32_t code;
  std::int32_t nrows;
};

TEST_P(SqlBackends, StatementResults) {
  const StatementCase cases[] = {
      {u"insert into t (id, code, n) values (3, '12', 12)", {}, 0, 1},
      {u"update t set n = n + 1 where n < 10", {}, 0, 2},
      {u"update t set n = 0 where id = 99", {}, 100, 0},
      {u"delete from t where id = 99", {}, 100, 0},
      {u"select 1", {}, 0, 1},
      {u"select 1 from t where id = 99", {}, 100, 0},
      {u"select 1;", {}, 0, 1},
      {u"update t set code = ? where id = ?", {Value::Text(u"05"), Value::Long(1)}, 0, 1},
      {u"update t set code = '?.issave' where id = 2", {}, 0, 1},
      // Quoted names match the unquoted ones the table was made with.
      {u"update \"T\" set \"Code\" = ? where \"ID\" = ?", {Value::Text(u"06"), Value::Long(3)}, 0,
       1},
      // A text compared with an integer column is read as a number, as the affinity does.
      {u"update t set n = ? where id = ?", {Value::Text(u"13"), Value::Text(u"3")}, 0, 1},
      {u"update t set amount = ? * 100 / ? where id = 3",
       {Value::Dec(*Decimal::Parse(u"2.5")), Value::Number(100)}, 0, 1},
      // LIKE ignores the case of ASCII letters on both; '*' is no wildcard to either.
      {u"select 1 from t where 'Road 5' like '%road%'", {}, 0, 1},
      {u"select 1 from t where 'a*b' like '%*%' and 'ab' not like '%*%'", {}, 0, 1},
      {u"create table u (a text)", {}, 0, 0},
      // errors
      {u"", {}, -1, 0},
      {u"-- only a comment", {}, -1, 0},
      {u"selec 1", {}, -1, 0},
      {u"select * from missing_table", {}, -1, 0},
      {u"insert into t (id) values (1)", {}, -1, 0},
      {u"select 1; select 2", {}, -1, 0},
      {u"update t set n = 0; drop table t", {}, -1, 0},
      {u"select ?", {}, -1, 0},
      {u"select ?, ?", {Value::Long(1)}, -1, 0},
      {u"select ?", {Value::Text(u"ok\xD800")}, -1, 0},
      {u"select '\xDC00'", {}, -1, 0},
  };
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(U8(c.sql));
    sqlca.SQLErrText = u"stale";
    EXPECT_EQ(sqlca.Execute(c.sql, c.host), c.code) << U8(sqlca.SQLErrText);
    EXPECT_EQ(sqlca.SQLCode, c.code);
    EXPECT_EQ(sqlca.SQLNRows, c.nrows);
    EXPECT_EQ(sqlca.SQLErrText.empty(), c.code != -1);
  }
  // Every failure above left the transaction and what it changed before.
  EXPECT_EQ(Count(u"n = 0"), 0);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Count(u"code = '06' and n = 13 and amount = 2.5"), 1);
  EXPECT_EQ(Count(u"code = '05'"), 1);
  EXPECT_EQ(sqlca.Commit(), 0);
  EXPECT_EQ(Count(u"code = '06'"), 1);
}

// The same text with host values of other kinds: each is read as its own kind, not as the kind
// the first run gave the text (a text "5" against an integer column is read as a whole number).
TEST_P(SqlBackends, TheSameTextTakesValuesOfEveryKind) {
  const struct {
    Value host;
    long count;
  } cases[] = {
      {Value::Text(u"5"), 1},                    // first: a text, read as a whole number
      {Value::Number(8.5), 2},                   // a number with a fraction
      {Value::Long(5), 1},                       // a whole number
      {Value::Dec(*Decimal::Parse(u"4.5")), 1},  // a decimal
      {Value::Number(3.5), 0},                   // the number's preparation again
      {Value::Text(u"9"), 2},                    // and the text's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(StringOf(c.host)));
    Value n = Value::Null(Kind::Long);
    Value* targets[] = {&n};
    const Value host[] = {c.host};
    EXPECT_EQ(sqlca.SelectInto(u"select count(*) from t where n < ?", host, targets), 0)
        << U8(sqlca.SQLErrText);
    EXPECT_EQ(n, Value::Long(c.count));
  }
}

TEST_P(SqlBackends, TextAfterNulIsRefused) {
  const std::u16string sql(u"delete from t\0; drop table t", 28);
  EXPECT_EQ(sqlca.Execute(sql), -1);
  EXPECT_EQ(Count(), 2);
}

TEST_P(SqlBackends, SelectIntoConvertsToEachTarget) {
  const Date day = Date::FromYmd(2026, 6, 15);
  const Value host[] = {Value::Dec(*Decimal::Parse(u"12.25")), Value::FromDate(day)};
  ASSERT_EQ(sqlca.Execute(u"update t set amount = ?, day = ? where id = 1", host), 0);
  Value code = Value::Null(Kind::Text), n = Value::Null(Kind::Long);
  Value amount = Value::Null(Kind::Decimal), d = Value::Null(Kind::Date);
  Value none = Value::Null(Kind::Date);
  Value* targets[] = {&code, &n, &amount, &d, &none};
  ASSERT_EQ(sqlca.SelectInto(u"select code, n, amount, day, (select day from t where id = 2) "
                             u"from t where id = ?",
                             std::vector<Value>{Value::Long(1)}, targets),
            0)
      << U8(sqlca.SQLErrText);
  EXPECT_EQ(code, Value::Text(u"04"));
  EXPECT_EQ(n, Value::Long(4));
  EXPECT_EQ(amount, Value::Dec(*Decimal::Parse(u"12.25")));
  EXPECT_EQ(d, Value::FromDate(day));
  EXPECT_TRUE(none.is_null());
  EXPECT_EQ(none.kind(), Kind::Date);
  EXPECT_EQ(sqlca.SQLNRows, 1);

  // No row: 100 and the targets as they were; more than one row, a wrong column count, a value
  // that does not convert and a statement that does not select: -1.
  Value* one[] = {&code};
  EXPECT_EQ(sqlca.SelectInto(u"select code from t where id = 99", {}, one), 100);
  EXPECT_EQ(code, Value::Text(u"04"));
  EXPECT_EQ(sqlca.SelectInto(u"select code from t", {}, one), -1);
  EXPECT_EQ(sqlca.SelectInto(u"select code, n from t where id = 1", {}, one), -1);
  Value number = Value::Null(Kind::Long);
  Value* as_long[] = {&number};
  EXPECT_EQ(sqlca.SelectInto(u"select 'abc'", {}, as_long), -1);
  EXPECT_TRUE(number.is_null());
  EXPECT_EQ(sqlca.SelectInto(u"delete from t", {}, one), -1);
  EXPECT_EQ(Count(), 2);
}

TEST_P(SqlBackends, TransactionsEndOnlyByCommitOrRollback) {
  EXPECT_FALSE(sqlca.InTransaction());
  ASSERT_EQ(sqlca.Execute(u"update t set n = 40 where id = 1"), 0);
  EXPECT_TRUE(sqlca.InTransaction());
  // A refused statement inside changes nothing of what went before.
  EXPECT_EQ(sqlca.Execute(u"insert into t (id) values (2)"), -1);
  EXPECT_EQ(sqlca.Execute(u"update t set n = 80 where id = 2"), 0);
  EXPECT_EQ(sqlca.Rollback(), 0);
  EXPECT_FALSE(sqlca.InTransaction());
  EXPECT_EQ(Count(u"n = 40 or n = 80"), 0);

  ASSERT_EQ(sqlca.Execute(u"update t set n = 41 where id = 1"), 0);
  EXPECT_EQ(sqlca.Execute(u"select * from missing_table"), -1);
  EXPECT_EQ(sqlca.Execute(u"commit"), 0);
  Transaction other;
  ASSERT_EQ(other.Connect(db_.text()), 0) << U8(other.SQLErrText);
  Value n = Value::Null(Kind::Long);
  Value* targets[] = {&n};
  ASSERT_EQ(other.SelectInto(u"select n from t where id = 1", {}, targets), 0);
  EXPECT_EQ(n, Value::Long(41));
  // A refused read before any change leaves a working transaction too.
  EXPECT_EQ(sqlca.Execute(u"select * from missing_table"), -1);
  EXPECT_EQ(Count(), 2);
}

TEST_P(SqlBackends, ScriptSavepointsRunAsWritten) {
  ASSERT_EQ(sqlca.Execute(u"update t set n = 40 where id = 1"), 0);
  ASSERT_EQ(sqlca.Execute(u"savepoint before_two"), 0) << U8(sqlca.SQLErrText);
  ASSERT_EQ(sqlca.Execute(u"update t set n = 80 where id = 2"), 0);
  ASSERT_EQ(sqlca.Execute(u"rollback to savepoint before_two"), 0) << U8(sqlca.SQLErrText);
  ASSERT_EQ(sqlca.Execute(u"release savepoint before_two"), 0) << U8(sqlca.SQLErrText);
  EXPECT_EQ(sqlca.Commit(), 0);
  EXPECT_EQ(Count(u"n = 40"), 1);
  EXPECT_EQ(Count(u"n = 80"), 0);
}

TEST_P(SqlBackends, QueriesReadRowsAndRefuseWrites) {
  std::optional<Query> q = sqlca.OpenQuery(u"select id, code from t where n > ? order by id",
                                           std::vector<Value>{Value::Long(0)});
  ASSERT_TRUE(q) << U8(sqlca.SQLErrText);
  EXPECT_EQ(q->ColumnCount(), 2);
  EXPECT_EQ(q->ColumnName(1), u"code");
  std::vector<std::u16string> codes;
  while (q->Step() == StepResult::Row) codes.push_back(q->Column(1, Kind::Text)->text());
  EXPECT_EQ(codes, (std::vector<std::u16string>{u"04", u"08"}));
  EXPECT_EQ(q->Step(), StepResult::Done);
  EXPECT_EQ(sqlca.SQLCode, 100);

  EXPECT_FALSE(sqlca.OpenQuery(u"delete from t"));
  EXPECT_FALSE(sqlca.OpenQuery(u"select id from t where n > ?"));
  EXPECT_EQ(Count(), 2);

  const auto names = sqlca.ParameterNames(u"select id from t where n > :low and n < :high");
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::u16string>{u":low", u":high"}));
}

TEST_P(SqlBackends, DynamicSqlPreparesDescribesAndFetches) {
  DynamicStagingArea sqlsa;
  DynamicDescriptionArea sqlda;
  ASSERT_EQ(Prepare(sqlsa, u"SELECT count(*) FROM t WHERE n > 4", sqlca), 0)
      << U8(sqlca.SQLErrText);
  ASSERT_EQ(Describe(sqlsa, sqlda), 0);
  EXPECT_EQ(sqlda.NumInputs, 0);
  EXPECT_EQ(sqlda.NumOutputs, 1);
  {
    DynamicCursor c(sqlsa);
    ASSERT_EQ(OpenDynamic(c, sqlda), 0) << U8(sqlca.SQLErrText);
    ASSERT_EQ(Fetch(c, sqlda), 0);
    EXPECT_EQ(GetDynamicNumber(sqlda, 1), Value::Number(1));
    EXPECT_EQ(Fetch(c, sqlda), 100);
    EXPECT_EQ(GetDynamicNumber(sqlda, 1), Value::Number(1));
    EXPECT_EQ(Close(c), 0);
    EXPECT_EQ(Close(c), -1);
  }
  // A statement the database refuses, and one with inputs, which OPEN refuses.
  EXPECT_EQ(Prepare(sqlsa, u"SELECT count(*) FROM missing_table", sqlca), -1);
  EXPECT_FALSE(sqlsa.IsPrepared());
  ASSERT_EQ(Prepare(sqlsa, u"SELECT code FROM t WHERE id = ?", sqlca), 0);
  ASSERT_EQ(Describe(sqlsa, sqlda), 0);
  EXPECT_EQ(sqlda.NumInputs, 1);
  DynamicCursor c(sqlsa);
  EXPECT_EQ(OpenDynamic(c, sqlda), -1);
  // The transaction still works after all of it.
  EXPECT_EQ(Count(), 2);
}

TEST_P(SqlBackends, NotConnectedAndReconnected) {
  sqlca.Disconnect();
  EXPECT_FALSE(sqlca.IsConnected());
  EXPECT_EQ(sqlca.Execute(u"select 1"), -1);
  EXPECT_EQ(sqlca.Commit(), -1);
  ASSERT_EQ(sqlca.Connect(db_.text()), 0);
  EXPECT_EQ(sqlca.backend()->traits().is_file, GetParam() == Backend::kSqlite);
  EXPECT_EQ(Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlBackends,
                         ::testing::Values(Backend::kSqlite, Backend::kPostgres),
                         testing::BackendName);

// What no reading of a text tells: a function that writes. The server itself refuses it in a
// retrieval, as it refuses the change under EXPLAIN ANALYZE, in a transaction and outside one,
// and the transaction goes on as it was.
class PgRetrievals : public SqlBackends {};

TEST_P(PgRetrievals, AreRefusedWhatWritesByTheServer) {
  ASSERT_EQ(sqlca.Execute(u"create sequence s"), 0) << U8(sqlca.SQLErrText);
  ASSERT_EQ(sqlca.Commit(), 0);
  const char16_t* writes[] = {u"select nextval('s')", u"select setval('s', 40)",
                              u"explain analyze delete from t",
                              u"EXPLAIN (ANALYZE) UPDATE t SET n = 0"};
  for (const bool in_transaction : {false, true}) {
    SCOPED_TRACE(in_transaction ? "in a transaction" : "outside a transaction");
    if (in_transaction) {
      ASSERT_EQ(sqlca.Execute(u"insert into t (id, code, n) values (3, '12', 12)"), 0);
    }
    for (const char16_t* sql : writes) {
      SCOPED_TRACE(U8(sql));
      EXPECT_FALSE(sqlca.OpenQuery(sql));
      EXPECT_EQ(sqlca.SQLCode, -1);
      EXPECT_EQ(Count(u"n > 0"), in_transaction ? 3 : 2);
    }
    // Reads still read, and a change after them is not refused.
    std::optional<Query> q = sqlca.OpenQuery(u"select id from t order by id");
    ASSERT_TRUE(q) << U8(sqlca.SQLErrText);
    EXPECT_EQ(q->Step(), StepResult::Row);
    EXPECT_EQ(sqlca.Execute(u"update t set code = code where id = 1"), 0) << U8(sqlca.SQLErrText);
  }
  ASSERT_EQ(sqlca.Commit(), 0) << U8(sqlca.SQLErrText);
  EXPECT_EQ(Count(), 3);
  Value called = Value::Null(Kind::Boolean);
  Value* targets[] = {&called};
  ASSERT_EQ(sqlca.SelectInto(u"select is_called from s", {}, targets), 0) << U8(sqlca.SQLErrText);
  EXPECT_EQ(called, Value::Bool(false));
}

INSTANTIATE_TEST_SUITE_P(Backends, PgRetrievals, ::testing::Values(Backend::kPostgres),
                         testing::BackendName);

// --- PostgreSQL only: the connection text ---------------------------------------------------

TEST(PgConnection, TextsThatNameAServer) {
  const std::pair<const char*, bool> cases[] = {
      {"postgresql://u@localhost/office", true},
      {"postgres://localhost", true},
      {"host=/tmp dbname=office", true},
      {"  dbname=office", true},
      {"community.db", false},
      {"a=b.db", false},
      {"/tmp/host=x.db", false},
      {":memory:", false},
      // Several key=value words are a connection text, a misspelt key and all.
      {"hots=db dbname=community user=clerk", true},
      {"hots = db dbnmae='a b'", true},
      {"hots=db", false},
      {"my a=b.db", false},
      {"a=b c.db", false},
  };
  for (const auto& [text, pg] : cases) {
    EXPECT_EQ(IsPostgresConnectionText(text), pg) << text;
    // The factory sends each text to the backend that reads it so, and names it in messages as
    // that backend does: a server's text without its password, a file as it is.
    EXPECT_EQ(IsFileDatabase(text), !pg) << text;
    EXPECT_EQ(DisplayName(text), pg ? MaskPassword(text) : std::string(text)) << text;
  }
  EXPECT_EQ(DisplayName("host=h password=pw dbname=office"), "host=h password=*** dbname=office");
}

TEST(PgConnection, ErrorsNeverShowThePassword) {
  // Every way libpq lets a text carry the password: plain, quoted with blanks and escapes,
  // blanks around '=', in the address, as a parameter, percent-encoded.
  const char* texts[] = {
      "host=/nonexistent-socket-dir port=1 dbname=office user=clerk password=s3cr3t-word",
      "postgresql://clerk:s3cr3t-word@/office?host=/nonexistent-socket-dir&port=1",
      "host=/nonexistent-socket-dir port=1 dbname=office password='s3cr3t word\\' it'",
      "host=/nonexistent-socket-dir port=1 dbname=office password = s3cr3t-word",
      "host=/nonexistent-socket-dir port=1 dbname=office password=s3cr3t\\ word",
      "postgresql:///office?host=/nonexistent-socket-dir&port=1&password=s3cr3t%2Dword",
      "postgresql://clerk:s3cr3t%2Dword@/office?host=/nonexistent-socket-dir&port=1",
      // A '?' before the '@' is still the password's.
      "postgresql://clerk:s3cr3t%2D?word@/office?host=/nonexistent-socket-dir&port=1",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Transaction t;
    EXPECT_EQ(t.Connect(text), -1);
    const std::string e = U8(t.SQLErrText);
    for (const char* part : {"s3cr3t", "3t%2D", "3t w"}) {
      EXPECT_EQ(e.find(part), std::string::npos) << e;
      EXPECT_EQ(MaskPassword(text).find(part), std::string::npos) << MaskPassword(text);
    }
    EXPECT_NE(e.find("office"), std::string::npos) << e;
  }
  EXPECT_EQ(MaskPassword("host=h password='a b' dbname=office"), "host=h password=*** dbname=office");
  EXPECT_EQ(MaskPassword("a=b.db"), "a=b.db");
}

TEST(PgConnection, TextsLibpqCannotReadAreNamedInOurWords) {
  // libpq quotes the text around what it cannot read: the password, the whole address.
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://pct:50%off!@/office", "a '%' in it is not followed by two hexadecimal digits"},
      {"postgresql://clerk:s3cr3t@[::1/office", "a host in '[' has no closing ']'"},
      {"postgresql:///office?password=s3cr3t%zz",
       "a '%' in it is not followed by two hexadecimal digits"},
      {"postgresql:///office?user=clerk&s3cr3t", "a parameter after '?' has no '='"},
      {"postgresql:///office?passwd=s3cr3t", "it has the unknown parameter 'passwd'"},
      {"hots=db dbname=office password=s3cr3t", "it has the unknown key 'hots'"},
      {"host=db dbname=office password='s3cr3t",
       "the value of password opens a quote it does not close"},
      {"host=db dbname='office password=s3cr3t",
       "the value of dbname opens a quote it does not close"},
      {"host=db dbname=office s3cr3t", "a word in it is not key=value"},
  };
  for (const auto& [text, problem] : cases) {
    SCOPED_TRACE(text);
    Transaction t;
    EXPECT_EQ(t.Connect(text), -1);
    const std::string e = U8(t.SQLErrText);
    EXPECT_EQ(e, std::string("cannot connect: the connection text cannot be read: ") + problem)
        << e;
    for (const char* part : {"s3cr3t", "off!", "clerk", "office"}) {
      EXPECT_EQ(e.find(part), std::string::npos) << e;
      EXPECT_EQ(MaskPassword(text).find(part), std::string::npos) << MaskPassword(text);
    }
  }
  EXPECT_EQ(MaskPassword("postgresql://u:pw1@h/office?password=pw2&port=1"),
            "postgresql://u:***@h/office?password=***&port=1");
  // libpq takes the first '@' before a '/' as the end of the password, whatever follows.
  EXPECT_EQ(MaskPassword("postgresql://u:p?w@h@x/office"), "postgresql://u:***@h@x/office");
}

}  // namespace
}  // namespace pb
