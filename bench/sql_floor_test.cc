#include "bench/sql_floor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kSchema =
    "create table t (a, b); create table log (n);"
    "create trigger t_log after insert on t begin insert into log values (new.a); end";

sqlite3* Open() {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr), SQLITE_OK);
  return db;
}

// Every row of both tables with its values' types, to compare two files' contents.
std::string Contents(sqlite3* db) {
  std::string out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "select 't', quote(a), typeof(a), quote(b), typeof(b) from t "
                     "union all select 'log', quote(n), typeof(n), '', '' from log",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < 5; ++c) {
      out += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      out += c == 4 ? '\n' : ' ';
    }
  }
  sqlite3_finalize(st);
  return out;
}

// One statement of a run: its text and how the run binds it before stepping it once.
struct Sent {
  const char* sql;
  std::function<void(sqlite3_stmt*)> bind;
};

// The run's statements, each kept prepared by its text and reset after its step, as a statement
// cache keeps them; `fresh` texts are prepared anew every time, as a query opened once.
void SendAll(sqlite3* db, const std::vector<Sent>& sent, const std::string& fresh) {
  std::vector<std::pair<std::string, sqlite3_stmt*>> kept;
  for (const Sent& s : sent) {
    sqlite3_stmt* st = nullptr;
    for (auto& [text, k] : kept)
      if (text == s.sql && text != fresh) st = k;
    if (st == nullptr) {
      ASSERT_EQ(sqlite3_prepare_v2(db, s.sql, -1, &st, nullptr), SQLITE_OK) << s.sql;
      kept.emplace_back(s.sql, st);
    }
    s.bind(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
  for (auto& [text, k] : kept) sqlite3_finalize(k);
}

// The replay of a traced run writes what the run wrote, value for value and type for type, and
// prepares where the run prepared, no more often.
TEST(SqlFloorTest, ReplayDoesWhatTheRunDid) {
  auto text = [](const char* v) {
    return [v](sqlite3_stmt* st) { sqlite3_bind_text(st, 1, v, -1, SQLITE_STATIC); };
  };
  const std::vector<Sent> sent = {
      {"insert into t values (?, 1)", [](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, -42); }},
      {"insert into t values (?, 1)", [](sqlite3_stmt* st) { sqlite3_bind_double(st, 1, 0.1); }},
      {"insert into t values (?, 1)", [](sqlite3_stmt* st) { sqlite3_bind_double(st, 1, 5.0); }},
      {"insert into t values (?, 1)", [](sqlite3_stmt* st) { sqlite3_bind_double(st, 1, -1e300); }},
      {"insert into t values (?, 1)", [](sqlite3_stmt* st) { sqlite3_bind_null(st, 1); }},
      {"insert into t values (?, 1)", text("it's '?' 王")},
      {"insert into t values (?, 1)", text("")},
      {"insert into t values (?, 1)",
       [](sqlite3_stmt* st) { sqlite3_bind_blob(st, 1, "\0\xff", 2, SQLITE_STATIC); }},
      {"insert into t values (?, 1)", [](sqlite3_stmt* st) { sqlite3_bind_zeroblob(st, 1, 3); }},
      // Numbered and named parameters, out of order and repeated.
      {"insert into t values (?2, ?1)",
       [](sqlite3_stmt* st) {
         sqlite3_bind_int(st, 1, 1);
         sqlite3_bind_text(st, 2, "two", -1, SQLITE_STATIC);
       }},
      {"insert into t values (:b || @a, :b)",
       [](sqlite3_stmt* st) {
         sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":b"), "b", -1, SQLITE_STATIC);
         sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, "@a"), 7);
       }},
      // What only looks like a parameter: in quotes, in a quoted name, in comments.
      {"insert into t /* ? */ -- :x\n values ('?' || ?, \"a?\" is not null)",
       [](sqlite3_stmt* st) { sqlite3_bind_int(st, 1, 3); }},
      {"insert into t values ('it''s ?', ?)", text("x")},
      {"update t set b = b + 1 where a = ?", [](sqlite3_stmt* st) { sqlite3_bind_int(st, 1, 3); }},
      {"select a, b from t where b > ?", [](sqlite3_stmt* st) { sqlite3_bind_int(st, 1, 0); }},
      {"select a, b from t where b > ?", [](sqlite3_stmt* st) { sqlite3_bind_int(st, 1, 1); }},
  };
  const std::string fresh = "select a, b from t where b > ?";

  sqlite3* run = Open();
  std::vector<bench::Statement> traced;
  bench::StartTrace(run, &traced);
  SendAll(run, sent, fresh);
  bench::StopTrace(run, true);
  // The trigger's statement runs inside its insert: one statement traced per statement sent.
  ASSERT_EQ(traced.size(), sent.size());

  sqlite3* replay = Open();
  std::vector<bench::Statement> replayed;
  bench::StartTrace(replay, &replayed);
  bench::RunFloor(replay, traced, bench::Refused::kExit);
  bench::StopTrace(replay, true);
  EXPECT_EQ(Contents(replay), Contents(run));
  ASSERT_EQ(replayed.size(), traced.size());
  for (std::size_t i = 0; i < traced.size(); ++i) {
    SCOPED_TRACE(bench::Describe(traced[i]));
    EXPECT_EQ(replayed[i].sql, traced[i].sql);
    EXPECT_EQ(replayed[i].prepared, traced[i].prepared);
    // The first of each text is prepared, a kept one not, the fresh query every time.
    const bool first = i == 0 || traced[i].sql != traced[i - 1].sql;
    EXPECT_EQ(traced[i].prepared, first || traced[i].sql == fresh);
  }
  sqlite3_close(run);
  sqlite3_close(replay);
}

}  // namespace
