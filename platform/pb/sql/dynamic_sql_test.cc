// Tests of dynamic SQL with a descriptor: the record count's sequence of PREPARE, DESCRIBE,
// OPEN, FETCH, GetDynamicNumber and CLOSE, the result of each step, and what the long-lived
// areas hold after a step fails.
#include "platform/pb/sql/dynamic_sql.h"

#include <filesystem>
#include <string>

#include <unistd.h>

#include "gtest/gtest.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

class DynamicSqlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlca.Connect(":memory:", true), 0);
    ASSERT_EQ(sqlca.Execute(u"create table tc_ge_rpr (hostname text, pc integer, issave integer)"),
              0);
    for (const char16_t* row : {u"('a', 1, 0)", u"('b', 1, 0)", u"('c', 2, 4)"}) {
      ASSERT_EQ(sqlca.Execute(std::u16string(u"insert into tc_ge_rpr values ") + row), 0);
    }
    ASSERT_EQ(sqlca.Commit(), 0);
  }

  // The record count's steps with each step's result, as the check run now tests them.
  struct Steps {
    std::int32_t prepare, describe, open, fetch, close;
  };
  Steps Count(const std::u16string& sql) {
    Steps s{};
    DynamicCursor my_cursor(sqlsa);
    s.prepare = Prepare(sqlsa, sql, sqlca);
    s.describe = Describe(sqlsa, sqlda);
    s.open = OpenDynamic(my_cursor, sqlda);
    s.fetch = Fetch(my_cursor, sqlda);
    s.close = Close(my_cursor);
    return s;
  }

  double Number(std::int32_t index = 1) {
    const Value v = GetDynamicNumber(sqlda, index);
    return v.is_null() ? -1 : v.number();
  }

  Transaction sqlca;
  DynamicStagingArea sqlsa;
  DynamicDescriptionArea sqlda;
};

TEST_F(DynamicSqlTest, CountsThroughEveryStep) {
  DynamicCursor my_cursor(sqlsa);
  ASSERT_EQ(Prepare(sqlsa, u"SELECT count(*) from tc_ge_rpr where issave = 0", sqlca), 0);
  EXPECT_EQ(sqlca.SQLCode, 0);
  EXPECT_TRUE(sqlsa.IsPrepared());
  ASSERT_EQ(Describe(sqlsa, sqlda), 0);
  EXPECT_EQ(sqlda.NumInputs, 0);
  EXPECT_EQ(sqlda.NumOutputs, 1);
  ASSERT_EQ(sqlda.OutParmType.size(), 1u);
  EXPECT_EQ(sqlda.OutParmType[0], Kind::Number);
  EXPECT_TRUE(GetDynamicNumber(sqlda, 1).is_null());  // nothing fetched yet
  ASSERT_EQ(OpenDynamic(my_cursor, sqlda), 0);
  EXPECT_TRUE(my_cursor.IsOpen());
  ASSERT_EQ(Fetch(my_cursor, sqlda), 0);
  EXPECT_EQ(sqlca.SQLNRows, 1);
  EXPECT_EQ(Number(), 2);
  EXPECT_EQ(GetDynamicString(sqlda, 1), Value::Text(u"2"));
  EXPECT_EQ(Close(my_cursor), 0);
  EXPECT_FALSE(my_cursor.IsOpen());
  EXPECT_EQ(sqlca.SQLCode, 0);
  // The areas keep their last values after the sequence.
  EXPECT_EQ(Number(), 2);
  EXPECT_TRUE(sqlsa.IsPrepared());
}

TEST_F(DynamicSqlTest, CountStatementShapes) {
  struct Case {
    const char16_t* sql;
    double count;
  };
  const Case cases[] = {
      {u"SELECT count(*) FROM tc_ge_rpr", 3},
      {u"SELECT count(*) from tc_ge_rpr where issave = 0 order by hostname", 2},
      {u"SELECT count(*) from tc_ge_rpr group by pc order by pc", 2},  // the first group
      {u"SELECT count(*) from tc_ge_rpr where 0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.sql));
    const Steps s = Count(c.sql);
    EXPECT_EQ(s.prepare, 0);
    EXPECT_EQ(s.describe, 0);
    EXPECT_EQ(s.open, 0);
    EXPECT_EQ(s.fetch, 0);
    EXPECT_EQ(s.close, 0);
    EXPECT_EQ(Number(), c.count);
  }
}

TEST_F(DynamicSqlTest, FailureAtEachStep) {
  ASSERT_EQ(Count(u"SELECT count(*) from tc_ge_rpr").fetch, 0);
  ASSERT_EQ(Number(), 3);  // left by the previous item

  struct Case {
    const char16_t* sql;
    Steps want;
    double number_after;  // -1: null
  };
  const Case cases[] = {
      // Malformed (the unmatched parenthesis of a count cut inside a sub-select): nothing after
      // the failed PREPARE runs, and DESCRIBE does not clear the last count either.
      {u"SELECT count(*) from tc_ge_rpr where x in (select 1 from tc_ge_rpr)) ", {-1, -1, -1, -1, -1}, 3},
      {u"SELECT count(*) from missing_table", {-1, -1, -1, -1, -1}, 3},
      {u"", {-1, -1, -1, -1, -1}, 3},
      {u"SELECT count(*) from tc_ge_rpr; delete from tc_ge_rpr", {-1, -1, -1, -1, -1}, 3},
      // The '?' of "?.issave" is a parameter to SQLite: refused at OPEN, never run.
      {u"SELECT count(*) from tc_ge_rpr where ?.issave = 0", {-1, -1, -1, -1, -1}, 3},
      {u"SELECT count(*) from tc_ge_rpr where issave = ?", {0, 0, -1, -1, -1}, -1},
      // No row: FETCH says 100 and the outputs stay as DESCRIBE left them.
      {u"SELECT hostname from tc_ge_rpr where 0", {0, 0, 0, 100, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.sql));
    const Steps s = Count(c.sql);
    EXPECT_EQ(s.prepare, c.want.prepare);
    EXPECT_EQ(s.describe, c.want.describe);
    EXPECT_EQ(s.open, c.want.open);
    EXPECT_EQ(s.fetch, c.want.fetch);
    EXPECT_EQ(s.close, c.want.close);
    EXPECT_EQ(Number(), c.number_after);
    if (c.want.fetch == -1) {
      EXPECT_FALSE(sqlca.SQLErrText.empty());
    }
  }
  EXPECT_EQ(Count(u"SELECT count(*) from tc_ge_rpr").fetch, 0);
  EXPECT_EQ(Number(), 3);
}

TEST_F(DynamicSqlTest, CursorStateErrors) {
  DynamicCursor cursor(sqlsa);
  EXPECT_EQ(Describe(sqlsa, sqlda), -1);  // never prepared, no transaction to report to
  EXPECT_EQ(Fetch(cursor, sqlda), -1);
  EXPECT_EQ(Close(cursor), -1);
  ASSERT_EQ(Prepare(sqlsa, u"select hostname from tc_ge_rpr order by hostname", sqlca), 0);
  EXPECT_EQ(Fetch(cursor, sqlda), -1);  // not open
  EXPECT_EQ(sqlca.SQLCode, -1);
  ASSERT_EQ(OpenDynamic(cursor, sqlda), 0);
  EXPECT_EQ(OpenDynamic(cursor, sqlda), -1);  // already open
  ASSERT_EQ(Fetch(cursor, sqlda), 0);          // without DESCRIBE: the row describes itself
  EXPECT_EQ(sqlda.NumOutputs, 1);
  EXPECT_EQ(GetDynamicString(sqlda, 1), Value::Text(u"a"));
  EXPECT_TRUE(GetDynamicNumber(sqlda, 1).is_null());  // a text that is no number
  EXPECT_TRUE(GetDynamicNumber(sqlda, 0).is_null());
  EXPECT_TRUE(GetDynamicNumber(sqlda, 2).is_null());

  // A new PREPARE while the cursor is open leaves the open statement to the cursor.
  ASSERT_EQ(Prepare(sqlsa, u"select 42", sqlca), 0);
  ASSERT_EQ(Fetch(cursor, sqlda), 0);
  EXPECT_EQ(GetDynamicString(sqlda, 1), Value::Text(u"b"));
  ASSERT_EQ(Fetch(cursor, sqlda), 0);
  ASSERT_EQ(Fetch(cursor, sqlda), 100);
  EXPECT_EQ(GetDynamicString(sqlda, 1), Value::Text(u"c"));  // unchanged by the 100
  EXPECT_EQ(Close(cursor), 0);
  EXPECT_EQ(Close(cursor), -1);
  EXPECT_EQ(sqlca.SQLCode, -1);
}

TEST_F(DynamicSqlTest, ReconnectInvalidatesPreparedStatement) {
  DynamicCursor cursor(sqlsa);
  ASSERT_EQ(Prepare(sqlsa, u"select count(*) from tc_ge_rpr", sqlca), 0);
  ASSERT_EQ(OpenDynamic(cursor, sqlda), 0);
  sqlca.Disconnect();
  EXPECT_EQ(Fetch(cursor, sqlda), -1);
  ASSERT_EQ(sqlca.Connect(":memory:", true), 0);
  EXPECT_EQ(Fetch(cursor, sqlda), -1);
  EXPECT_EQ(Close(cursor), 0);
  EXPECT_EQ(Describe(sqlsa, sqlda), -1);
  EXPECT_EQ(OpenDynamic(cursor, sqlda), -1);
  EXPECT_EQ(Prepare(sqlsa, u"select count(*) from tc_ge_rpr", sqlca), -1);  // not in this db
}

// The staging area is a long-lived global that keeps its last statement for another OPEN. A
// Disconnect must still close the file: a connection left open by that statement keeps the
// write-ahead log, so the next connection to a fresh copy of the file would read this one's
// changes out of the old log.
TEST_F(DynamicSqlTest, DisconnectClosesTheFileWhileTheAreaHoldsAStatement) {
  namespace fs = std::filesystem;
  const fs::path file =
      fs::path(testing::TempDir()) / ("pb_dynamic_held_" + std::to_string(::getpid()) + ".db");
  fs::remove(file);
  Transaction trans;
  ASSERT_EQ(trans.Connect(file.string(), true), 0);
  ASSERT_EQ(trans.Execute(u"create table t (n integer)"), 0);
  ASSERT_EQ(trans.Execute(u"insert into t values (1)"), 0);
  ASSERT_EQ(trans.Commit(), 0);
  DynamicStagingArea held;
  for (bool open_cursor : {false, true}) {
    SCOPED_TRACE(open_cursor ? "cursor still open" : "cursor closed");
    DynamicCursor cursor(held);
    ASSERT_EQ(Prepare(held, u"select count(*) from t", trans), 0);
    ASSERT_EQ(OpenDynamic(cursor, sqlda), 0);
    ASSERT_EQ(Fetch(cursor, sqlda), 0);
    if (!open_cursor) {
      ASSERT_EQ(Close(cursor), 0);
    }
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
    trans.Disconnect();
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_EQ(Fetch(cursor, sqlda), -1);
    EXPECT_EQ(OpenDynamic(cursor, sqlda), -1);
    ASSERT_EQ(trans.Connect(file.string()), 0);
  }
  trans.Disconnect();
  fs::remove(file);
}

TEST_F(DynamicSqlTest, DescribedKinds) {
  ASSERT_EQ(sqlca.Execute(u"create table k (a char(10), b integer, c decimal(2), d date, "
                          u"e datetime, f number)"),
            0);
  ASSERT_EQ(Prepare(sqlsa, u"select a, b, c, d, e, f, a || b from k", sqlca), 0);
  ASSERT_EQ(Describe(sqlsa, sqlda), 0);
  EXPECT_EQ(sqlda.OutParmType,
            (std::vector<Kind>{Kind::Text, Kind::Long, Kind::Decimal, Kind::Date, Kind::DateTime,
                               Kind::Number, Kind::Number}));
  EXPECT_EQ(sqlda.Outputs.size(), 7u);
}

}  // namespace
}  // namespace pb
