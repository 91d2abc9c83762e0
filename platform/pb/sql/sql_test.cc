// Tests of the transaction object: result codes of embedded statements, the one-statement and
// parameter-count rules, AutoCommit-off transactions, SELECT INTO, read-only queries, and the
// failures of a closed, missing, locked or read-only database.
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test for file databases.
class TempDir {
 public:
  TempDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::path(testing::TempDir()) /
            (std::string("pb_sql_") + info->test_suite_name() + "_" + info->name() + "_" +
             std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

class SqlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlca.Connect(":memory:", true), 0) << std::string(sqlca.SQLErrText.begin(),
                                                                  sqlca.SQLErrText.end());
    ASSERT_EQ(sqlca.Execute(u"create table t (id integer primary key, code text, n integer)"), 0);
    ASSERT_EQ(sqlca.Execute(u"insert into t values (1, '04', 4)"), 0);
    ASSERT_EQ(sqlca.Execute(u"insert into t values (2, '08', 8)"), 0);
    ASSERT_EQ(sqlca.Commit(), 0);
  }

  std::int32_t Count(std::u16string_view where = u"1=1") {
    Value n = Value::Null(Kind::Long);
    Value* targets[] = {&n};
    std::u16string sql = u"select count(*) from t where ";
    sql += where;
    EXPECT_EQ(sqlca.SelectInto(sql, {}, targets), 0);
    return n.is_null() ? -1 : n.long_value();
  }

  Transaction sqlca;
};

struct StatementCase {
  const char16_t* sql;
  std::vector<Value> host;
  std::int32_t code;
  std::int32_t nrows;
};

TEST_F(SqlTest, StatementResults) {
  const StatementCase cases[] = {
      {u"insert into t values (3, '12', 12)", {}, 0, 1},
      {u"update t set n = n + 1 where n < 10", {}, 0, 2},
      {u"update t set n = 0 where id = 99", {}, 100, 0},  // no row: not found, no error
      {u"delete from t where id = 99", {}, 100, 0},
      {u"with k(v) as (select 99) update t set n = 0 where id in (select v from k)", {}, 100, 0},
      {u"select 1", {}, 0, 1},
      {u"select 1 where 0", {}, 100, 0},
      {u"select 1;", {}, 0, 1},
      {u"select 1 ; ; -- trailing comment\n /* and another */ ", {}, 0, 1},
      {u"update t set code = ? where id = ?", {Value::Text(u"05"), Value::Long(1)}, 0, 1},
      // A '?' inside a literal is text, not a parameter.
      {u"update t set code = '?.issave' where id = 2", {}, 0, 1},
      {u"create table u (a text)", {}, 0, 0},
      // errors
      {u"", {}, -1, 0},
      {u"   ", {}, -1, 0},
      {u"-- only a comment", {}, -1, 0},
      {u"selec 1", {}, -1, 0},
      {u"select * from missing_table", {}, -1, 0},
      {u"insert into t values (1, 'dup', 0)", {}, -1, 0},
      {u"select 1; select 2", {}, -1, 0},
      {u"update t set n = 0; drop table t", {}, -1, 0},
      {u"select 1; garbage", {}, -1, 0},
      {u"update t set ?.issave = 4", {}, -1, 0},
      {u"select ?", {}, -1, 0},
      {u"select ?, ?", {Value::Long(1)}, -1, 0},
      {u"select 1", {Value::Long(1)}, -1, 0},
      {u"select ?", {Value::Text(u"ok\xD800")}, -1, 0},  // unpaired surrogate in a host text
      {u"select '\xDC00'", {}, -1, 0},                    // and in the statement
  };
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(std::string(c.sql, c.sql + std::char_traits<char16_t>::length(c.sql)));
    sqlca.SQLErrText = u"stale";
    EXPECT_EQ(sqlca.Execute(c.sql, c.host), c.code);
    EXPECT_EQ(sqlca.SQLCode, c.code);
    EXPECT_EQ(sqlca.SQLNRows, c.nrows);
    if (c.code == -1) {
      EXPECT_FALSE(sqlca.SQLErrText.empty());
    } else {
      EXPECT_TRUE(sqlca.SQLErrText.empty());
    }
  }
  // Nothing that followed a first statement ran.
  EXPECT_EQ(Count(u"n = 0"), 0);
  EXPECT_EQ(Count(), 3);
}

TEST_F(SqlTest, TextAfterNulIsRefused) {
  const std::u16string sql(u"select 1\0; drop table t", 23);
  EXPECT_EQ(sqlca.Execute(sql), -1);
  EXPECT_EQ(Count(), 2);
}

TEST_F(SqlTest, CachedStatementRebindsEachCall) {
  for (std::int32_t n : {4, 8, 5, 4}) {
    Value count = Value::Null(Kind::Long);
    Value* targets[] = {&count};
    const Value host[] = {Value::Long(n)};
    ASSERT_EQ(sqlca.SelectInto(u"select count(*) from t where n = ?", host, targets), 0);
    EXPECT_EQ(count.long_value(), n == 5 ? 0 : 1) << n;
  }
  // A null host value is NULL, not the previous call's value.
  const Value null_host[] = {Value::Null(Kind::Long)};
  EXPECT_EQ(sqlca.Execute(u"update t set n = ? where id = 1", null_host), 0);
  EXPECT_EQ(Count(u"n is null"), 1);
  // The schema changes under a cached statement: it is prepared again, not run stale.
  EXPECT_EQ(sqlca.Execute(u"drop table t"), 0);
  EXPECT_EQ(sqlca.Execute(u"create table t (id integer, code text, n integer, extra text)"), 0);
  EXPECT_EQ(Count(), 0);
}

TEST_F(SqlTest, AutoCommitOffRollback) {
  EXPECT_FALSE(sqlca.InTransaction());
  EXPECT_EQ(sqlca.Execute(u"insert into t values (3, '12', 12)"), 0);
  EXPECT_TRUE(sqlca.InTransaction());
  EXPECT_EQ(Count(), 3);  // visible inside the transaction
  EXPECT_EQ(sqlca.Rollback(), 0);
  EXPECT_FALSE(sqlca.InTransaction());
  EXPECT_EQ(Count(), 2);

  // Script texts end the transaction the same way.
  EXPECT_EQ(sqlca.Execute(u"delete from t"), 0);
  EXPECT_EQ(sqlca.Execute(u"ROLLBACK"), 0);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(sqlca.Execute(u"delete from t where id = 1"), 0);
  EXPECT_EQ(sqlca.Execute(u"commit;"), 0);
  EXPECT_FALSE(sqlca.InTransaction());
  EXPECT_EQ(sqlca.Rollback(), 0);  // nothing pending: still 0
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(sqlca.Commit(), 0);
  EXPECT_EQ(sqlca.Execute(u"begin"), 0);  // opens at most one transaction
  EXPECT_EQ(sqlca.Execute(u"begin transaction"), 0);
  EXPECT_EQ(sqlca.Commit(), 0);
}

TEST_F(SqlTest, SavepointRollbackKeepsTransaction) {
  EXPECT_EQ(sqlca.Execute(u"insert into t values (3, '12', 12)"), 0);
  EXPECT_EQ(sqlca.Execute(u"savepoint s1"), 0);
  EXPECT_EQ(sqlca.Execute(u"delete from t"), 0);
  EXPECT_EQ(sqlca.Execute(u"rollback to s1"), 0);
  EXPECT_TRUE(sqlca.InTransaction());
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(sqlca.Rollback(), 0);
  EXPECT_EQ(Count(), 2);
}

TEST(SqlFileTest, OtherConnectionsSeeOnlyCommittedWork) {
  TempDir dir;
  const std::string file = dir.File("client.db");
  Transaction a, b;
  ASSERT_EQ(a.Connect(file, true), 0);
  ASSERT_EQ(a.Execute(u"create table t (n integer)"), 0);
  ASSERT_EQ(a.Commit(), 0);
  ASSERT_EQ(b.Connect(file), 0);
  b.SetBusyTimeout(0);

  ASSERT_EQ(a.Execute(u"insert into t values (1)"), 0);
  Value n = Value::Null(Kind::Long);
  Value* targets[] = {&n};
  ASSERT_EQ(b.SelectInto(u"select count(*) from t", {}, targets), 0);
  EXPECT_EQ(n.long_value(), 0);
  ASSERT_EQ(b.Commit(), 0);  // b's read transaction would hold a's commit back
  ASSERT_EQ(a.Commit(), 0);
  ASSERT_EQ(b.SelectInto(u"select count(*) from t", {}, targets), 0);
  EXPECT_EQ(n.long_value(), 1);
  ASSERT_EQ(b.Commit(), 0);

  // Locked: a holds the write lock, b cannot write and says so.
  ASSERT_EQ(a.Execute(u"insert into t values (2)"), 0);
  EXPECT_EQ(b.Execute(u"insert into t values (3)"), -1);
  EXPECT_EQ(b.SQLCode, -1);
  EXPECT_THAT(std::string(b.SQLErrText.begin(), b.SQLErrText.end()), testing::HasSubstr("locked"));
  ASSERT_EQ(b.Rollback(), 0);
  ASSERT_EQ(a.Commit(), 0);
  EXPECT_EQ(b.Execute(u"insert into t values (3)"), 0);
  EXPECT_EQ(b.Commit(), 0);

  // Disconnect commits what is pending, as the client's DISCONNECT does.
  ASSERT_EQ(a.Execute(u"insert into t values (4)"), 0);
  a.Disconnect();
  ASSERT_EQ(b.SelectInto(u"select count(*) from t", {}, targets), 0);
  EXPECT_EQ(n.long_value(), 4);
}

// Several clerks on one file: each reads, then saves. Neither may find the other's read in the
// way of its write, whoever commits first; no one waits here, so a lock that a read left behind
// shows as a failure at once instead of a wait.
TEST(SqlFileTest, ClerksWhoReadBeforeTheySaveAllSave) {
  TempDir dir;
  const std::string file = dir.File("client.db");
  Transaction a, b;
  ASSERT_EQ(a.Connect(file, true), 0);
  ASSERT_EQ(a.Execute(u"create table t (n integer)"), 0);
  ASSERT_EQ(a.Commit(), 0);
  ASSERT_EQ(b.Connect(file), 0);
  a.SetBusyTimeout(0);
  b.SetBusyTimeout(0);

  sqlite3_stmt* mode = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(pb::SqliteHandleOf(b.backend()), "pragma journal_mode", -1, &mode,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
  sqlite3_finalize(mode);

  Value n = Value::Null(Kind::Long);
  Value* targets[] = {&n};
  auto count = [&](Transaction& t) {
    EXPECT_EQ(t.SelectInto(u"select count(*) from t", {}, targets), 0) << Utf16ToUtf8(t.SQLErrText);
    return n.long_value();
  };
  // Both read, the second saves first, then the first.
  EXPECT_EQ(count(a), 0);
  EXPECT_EQ(count(b), 0);
  EXPECT_FALSE(a.InTransaction());
  EXPECT_EQ(b.Execute(u"insert into t values (1)"), 0) << Utf16ToUtf8(b.SQLErrText);
  EXPECT_TRUE(b.InTransaction());
  EXPECT_EQ(b.Commit(), 0) << Utf16ToUtf8(b.SQLErrText);
  EXPECT_EQ(a.Execute(u"insert into t values (2)"), 0) << Utf16ToUtf8(a.SQLErrText);
  EXPECT_EQ(a.Commit(), 0) << Utf16ToUtf8(a.SQLErrText);
  // A read after another clerk's commit sees it: no snapshot is kept from an earlier read.
  EXPECT_EQ(count(b), 2);

  // A retrieval, a cursor-like query stepped to its end, leaves nothing open either.
  {
    std::optional<Query> q = b.OpenQuery(u"select n from t");
    ASSERT_TRUE(q.has_value());
    while (q->Step() == StepResult::Row) {
    }
  }
  EXPECT_FALSE(b.InTransaction());
  EXPECT_EQ(a.Execute(u"update t set n = n + 10"), 0) << Utf16ToUtf8(a.SQLErrText);
  EXPECT_EQ(a.Commit(), 0);
  EXPECT_EQ(b.Execute(u"delete from t where n = 11"), 0) << Utf16ToUtf8(b.SQLErrText);
  EXPECT_EQ(b.Commit(), 0);
  EXPECT_EQ(count(a), 1);
}

// A clerk whose save meets another clerk's open save waits for it instead of failing; the wait
// is the busy timeout, which the office sets in the environment.
TEST(SqlFileTest, SaveWaitsForAnotherClerksSave) {
  TempDir dir;
  const std::string file = dir.File("client.db");
  Transaction a;
  ASSERT_EQ(a.Connect(file, true), 0);
  ASSERT_EQ(a.Execute(u"create table t (n integer)"), 0);
  ASSERT_EQ(a.Commit(), 0);

  ASSERT_EQ(a.Execute(u"insert into t values (1)"), 0);
  std::int32_t waited = 1, committed = 1;
  std::thread other([&] {
    Transaction b;  // the default timeout, far longer than a's save
    if (b.Connect(file) != 0) return;
    waited = b.Execute(u"insert into t values (2)");
    committed = b.Commit();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(a.Commit(), 0);
  other.join();
  EXPECT_EQ(waited, 0);
  EXPECT_EQ(committed, 0);

  const char* const kSetting = "DORVEX_SQLITE_BUSY_TIMEOUT_MS";
  ASSERT_EQ(::setenv(kSetting, "0", 1), 0);
  Transaction impatient;
  ::unsetenv(kSetting);
  ASSERT_EQ(impatient.Connect(file), 0);
  ASSERT_EQ(a.Execute(u"insert into t values (3)"), 0);
  EXPECT_EQ(impatient.Execute(u"insert into t values (4)"), -1);
  EXPECT_THAT(Utf16ToUtf8(impatient.SQLErrText), testing::HasSubstr("locked"));
  EXPECT_FALSE(impatient.InTransaction());
  ASSERT_EQ(a.Commit(), 0);
  Value n = Value::Null(Kind::Long);
  Value* targets[] = {&n};
  ASSERT_EQ(impatient.SelectInto(u"select count(*) from t", {}, targets), 0);
  EXPECT_EQ(n.long_value(), 3);
}

// The page cache follows the file's size within the budget of the environment.
TEST(SqlFileTest, PageCacheFollowsTheFileWithinTheBudget) {
  TempDir dir;
  const std::string small = dir.File("small.db"), large = dir.File("large.db");
  {
    Transaction t;
    ASSERT_EQ(t.Connect(small, true), 0);
    ASSERT_EQ(t.Execute(u"create table t (x)"), 0);
    ASSERT_EQ(t.Connect(large, true), 0);
    ASSERT_EQ(t.Execute(u"create table t (x)"), 0);
    ASSERT_EQ(t.Execute(u"insert into t values (zeroblob(3 * 1024 * 1024))"), 0);
    ASSERT_EQ(t.Commit(), 0);
  }
  const char* const kSetting = "DORVEX_SQLITE_CACHE_MB";
  // The page cache in KiB and the map's size in MiB.
  auto cache_kb = [&](const std::string& file, const char* setting, long long& map_mb) {
    if (setting) ::setenv(kSetting, setting, 1);
    else ::unsetenv(kSetting);
    Transaction t;
    const int rc = t.Connect(file);
    ::unsetenv(kSetting);
    EXPECT_EQ(rc, 0);
    Value n = Value::Null(Kind::Long), map = Value::Null(Kind::Long);
    Value* targets[] = {&n};
    EXPECT_EQ(t.SelectInto(u"pragma cache_size", {}, targets), 0);
    Value* map_target[] = {&map};
    EXPECT_EQ(t.SelectInto(u"pragma mmap_size", {}, map_target), 0);
    map_mb = map.long_value() >> 20;
    return -n.long_value();
  };
  const long long large_kb = (long long)(fs::file_size(large) / 1024);
  struct Case {
    const char* file;
    const char* setting;
    long long low, high;  // KiB
    long long map_mb;     // the map follows the budget, whatever the file
  } cases[] = {
      {"small", nullptr, 2000, 2000, 256},              // never below SQLite's own
      {"large", nullptr, large_kb, large_kb + 8, 256},  // the whole file within the default budget
      {"large", "1", 2000, 2000, 1},  // a budget below the default keeps the default
      {"large", "2", 2048, 2048, 2},  // the budget bounds it
      {"large", "0", 2000, 2000, 0},  // 0: SQLite's own, no map
      {"large", "lots", large_kb, large_kb + 8, 256},  // not a number: the default budget
      {"large", "99999999", large_kb, large_kb + 8, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + (c.setting ? c.setting : "(unset)"));
    long long map_mb = -1;
    const long long kb =
        cache_kb(std::string(c.file) == "small" ? small : large, c.setting, map_mb);
    EXPECT_GE(kb, c.low);
    EXPECT_LE(kb, c.high);
    EXPECT_EQ(map_mb, c.map_mb);
  }
}

TEST(SqlFileTest, ConnectFailures) {
  TempDir dir;
  Transaction sqlca;
  EXPECT_EQ(sqlca.Connect(dir.File("missing.db")), -1);  // not created without `create`
  EXPECT_FALSE(sqlca.IsConnected());
  EXPECT_FALSE(sqlca.SQLErrText.empty());
  EXPECT_FALSE(fs::exists(dir.File("missing.db")));
  EXPECT_EQ(sqlca.Connect(""), -1);
  EXPECT_EQ(sqlca.Connect(dir.File("sub/none.db"), true), -1);
  {
    std::ofstream junk(dir.File("junk.db"));
    junk << "this is not a database file, and it is long enough to have a header........";
  }
  EXPECT_EQ(sqlca.Connect(dir.File("junk.db")), -1);
  EXPECT_FALSE(sqlca.IsConnected());
  EXPECT_EQ(sqlca.Connect(dir.File("new.db"), true), 0);
  EXPECT_TRUE(sqlca.IsConnected());
}

TEST(SqlFileTest, PathIsAFileNameNotAUri) {
  TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.File(""));
  Transaction sqlca;
  const std::int32_t rc = sqlca.Connect("file:u.db?mode=memory", true);
  const bool on_disk = fs::exists("file:u.db?mode=memory");
  sqlca.Disconnect();
  fs::current_path(before);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(on_disk);  // a file of that name, not an in-memory database
}

TEST(SqlFileTest, ReadOnlyFileRefusesWrites) {
  if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind root";
  TempDir dir;
  const std::string file = dir.File("ro.db");
  {
    Transaction setup;
    ASSERT_EQ(setup.Connect(file, true), 0);
    ASSERT_EQ(setup.Execute(u"create table t (n integer)"), 0);
    ASSERT_EQ(setup.Commit(), 0);
  }
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  Transaction sqlca;
  ASSERT_EQ(sqlca.Connect(file), 0);
  EXPECT_EQ(sqlca.Execute(u"insert into t values (1)"), -1);
  EXPECT_FALSE(sqlca.SQLErrText.empty());
  EXPECT_EQ(sqlca.Execute(u"select count(*) from t"), 0);
}

// A front reports what was not saved from the write-failure hook: only refused changes reach it,
// never a query that failed or a change that matched no row.
TEST(SqlWriteFailureHookTest, TellsRefusedChangesOnly) {
  Transaction sqlca;
  ASSERT_EQ(sqlca.Connect(":memory:"), 0);
  ASSERT_EQ(sqlca.Execute(u"create table t (n integer not null unique)"), 0);
  ASSERT_EQ(sqlca.Execute(u"insert into t values (1)"), 0);
  std::vector<std::string> told;
  sqlca.SetWriteFailureHook([&](std::u16string_view sql, std::u16string_view error) {
    told.push_back(Utf16ToUtf8(sql) + " | " + (error.empty() ? "no error" : "error"));
  });
  EXPECT_EQ(sqlca.Execute(u"insert into t values (1)"), -1);      // unique
  EXPECT_EQ(sqlca.Execute(u"update t set n = null"), -1);         // not null
  EXPECT_EQ(sqlca.Execute(u"update t set n = 2 where n = 9"), 100);  // no row: no failure
  EXPECT_EQ(sqlca.Execute(u"select nosuch from t"), -1);          // a query is no save
  EXPECT_EQ(sqlca.Execute(u"insert into t values (3)"), 0);
  EXPECT_EQ(told, (std::vector<std::string>{"insert into t values (1) | error",
                                            "update t set n = null | error"}));
  sqlca.SetWriteFailureHook({});
  EXPECT_EQ(sqlca.Execute(u"insert into t values (3)"), -1);
  EXPECT_EQ(told.size(), 2u);
}

TEST(SqlClosedTest, EveryCallFailsWithoutConnection) {
  Transaction sqlca;
  Value v = Value::Long(7);
  Value* targets[] = {&v};
  EXPECT_EQ(sqlca.Execute(u"select 1"), -1);
  EXPECT_EQ(sqlca.SelectInto(u"select 1", {}, targets), -1);
  EXPECT_EQ(v, Value::Long(7));
  EXPECT_EQ(sqlca.Commit(), -1);
  EXPECT_EQ(sqlca.Rollback(), -1);
  EXPECT_FALSE(sqlca.OpenQuery(u"select 1").has_value());
  EXPECT_EQ(sqlca.SQLCode, -1);
  EXPECT_EQ(pb::SqliteHandleOf(sqlca.backend()), nullptr);
  sqlca.Disconnect();  // harmless
}

TEST_F(SqlTest, SelectIntoConvertsToTargetKinds) {
  Value code = Value::Null(Kind::Text), n = Value::Null(Kind::Number), id = Value::Null(Kind::Long);
  Value* targets[] = {&code, &n, &id};
  const Value host[] = {Value::Long(1)};
  ASSERT_EQ(sqlca.SelectInto(u"select code, n, id from t where id = ?", host, targets), 0);
  EXPECT_EQ(sqlca.SQLNRows, 1);
  EXPECT_EQ(code, Value::Text(u"04"));  // a code stays text: '04' is not 4
  EXPECT_EQ(n, Value::Number(4));
  EXPECT_EQ(id, Value::Long(1));

  Value nothing = Value::Long(5);
  Value* one[] = {&nothing};
  ASSERT_EQ(sqlca.SelectInto(u"select null", {}, one), 0);
  EXPECT_EQ(nothing, Value::Null(Kind::Long));  // null keeps the target's kind
}

TEST_F(SqlTest, SelectIntoLeavesTargetsUnchangedUnlessOneRow) {
  struct Case {
    const char16_t* sql;
    std::int32_t code;
  };
  const Case cases[] = {
      {u"select code, n from t where id = 99", 100},     // no row
      {u"select code, n from t", -1},                    // two rows
      {u"select code from t where id = 1", -1},          // one column for two targets
      {u"select code, 'abc' from t where id = 1", -1},   // 'abc' into a long target
      {u"update t set n = 0", -1},                       // not a query: not run either
      {u"select code, n from t where id = 1; x", -1},
      {u"select code, n from missing", -1},
      {u"select ?, n from t where id = 1", -1},          // parameter without a value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sql, c.sql + std::char_traits<char16_t>::length(c.sql)));
    Value text = Value::Text(u"keep"), num = Value::Long(-5);
    Value* targets[] = {&text, &num};
    EXPECT_EQ(sqlca.SelectInto(c.sql, {}, targets), c.code);
    EXPECT_EQ(sqlca.SQLCode, c.code);
    EXPECT_EQ(text, Value::Text(u"keep"));
    EXPECT_EQ(num, Value::Long(-5));
  }
  EXPECT_EQ(Count(u"n = 0"), 0);
  Value* missing[] = {nullptr};
  EXPECT_EQ(sqlca.SelectInto(u"select 1", {}, missing), -1);
}

TEST_F(SqlTest, OpenQueryReadsRows) {
  const Value args[] = {Value::Long(0)};
  std::optional<Query> q = sqlca.OpenQuery(u"select id, code, n * 2 as twice from t where n > ? order by id", args);
  ASSERT_TRUE(q.has_value()) << std::string(sqlca.SQLErrText.begin(), sqlca.SQLErrText.end());
  EXPECT_EQ(sqlca.SQLCode, 0);
  ASSERT_EQ(q->ColumnCount(), 3);
  EXPECT_EQ(q->ColumnName(1), u"code");
  EXPECT_EQ(q->ColumnName(2), u"twice");
  EXPECT_EQ(Lower(q->DeclaredType(1)), u"text");
  EXPECT_EQ(q->DeclaredType(2), u"");
  EXPECT_EQ(q->ColumnName(3), u"");
  EXPECT_FALSE(sqlca.InTransaction());  // a read holds nothing open between the clerk's actions
  std::vector<std::u16string> codes;
  while (q->Step() == StepResult::Row) {
    codes.push_back(q->Column(1, Kind::Text)->text());
    EXPECT_EQ(q->Column(2, Kind::Long)->long_value(), q->Column(0, Kind::Long)->long_value() * 8);
  }
  EXPECT_EQ(sqlca.SQLCode, 100);
  EXPECT_EQ(codes, (std::vector<std::u16string>{u"04", u"08"}));
  EXPECT_FALSE(q->Column(9, Kind::Text).has_value());

  // Stepping past the end does not start the query over.
  Query moved = std::move(*q);
  EXPECT_EQ(moved.Step(), StepResult::Done);
  EXPECT_EQ(moved.Step(), StepResult::Done);
}

TEST_F(SqlTest, OpenQueryRefusesWhatIsNotOneReadOnlyQuery) {
  const char16_t* refused[] = {
      u"update t set n = 0",
      u"delete from t",
      u"commit",
      u"begin",
      u"create table x (a)",
      u"pragma user_version = 5",
      u"select 1; delete from t",
      u"select * from t where n = ?",  // no argument for it
      u"",
      u"select * from",
  };
  for (const char16_t* sql : refused) {
    SCOPED_TRACE(std::string(sql, sql + std::char_traits<char16_t>::length(sql)));
    EXPECT_FALSE(sqlca.OpenQuery(sql).has_value());
    EXPECT_EQ(sqlca.SQLCode, -1);
  }
  EXPECT_EQ(Count(), 2);
  Value user_version = Value::Null(Kind::Long);
  Value* targets[] = {&user_version};
  ASSERT_EQ(sqlca.SelectInto(u"pragma user_version", {}, targets), 0);
  EXPECT_EQ(user_version, Value::Long(0));
}

TEST_F(SqlTest, QueryFailsAfterDisconnect) {
  std::optional<Query> q = sqlca.OpenQuery(u"select id from t");
  ASSERT_TRUE(q.has_value());
  ASSERT_EQ(q->Step(), StepResult::Row);
  sqlca.Disconnect();
  EXPECT_EQ(q->Step(), StepResult::Error);
  EXPECT_EQ(sqlca.SQLCode, -1);
  // A new connection does not revive a query of the old one.
  ASSERT_EQ(sqlca.Connect(":memory:", true), 0);
  EXPECT_EQ(q->Step(), StepResult::Error);
}

}  // namespace
}  // namespace pb
