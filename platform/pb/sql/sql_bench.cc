// Cost of the engine's Update path: one bound UPDATE per changed row, sent through
// Transaction::Execute (its statement cache), against the raw C API with the statement prepared
// once (the floor) and prepared again for every row (what the cache saves).
//
// Run by hand; compare the three times of one run.
#include <sqlite3.h>

#include <string>

#include "benchmark/benchmark.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"

namespace pb {
namespace {

constexpr int kRows = 10'000;
const char kUpdate[] = "update t set code = ?, n = ? where id = ?";

void Fill(Transaction& sqlca) {
  sqlca.Connect(":memory:", true);
  sqlca.Execute(u"create table t (id integer primary key, code text, n integer, name text)");
  const std::u16string insert = u"insert into t values (?, '04', 0, '张三')";
  for (int i = 1; i <= kRows; ++i) {
    const Value host[] = {Value::Long(i)};
    sqlca.Execute(insert, host);
  }
  sqlca.Commit();
}

void BM_ExecuteCached(benchmark::State& state) {
  Transaction sqlca;
  Fill(sqlca);
  const std::u16string sql = u"update t set code = ?, n = ? where id = ?";
  int id = 0;
  for (auto _ : state) {
    id = id % kRows + 1;
    const Value host[] = {Value::Text(u"08"), Value::Long(id), Value::Long(id)};
    benchmark::DoNotOptimize(sqlca.Execute(sql, host));
  }
  sqlca.Commit();
}
BENCHMARK(BM_ExecuteCached);

void BM_RawPreparedOnce(benchmark::State& state) {
  Transaction sqlca;
  Fill(sqlca);
  sqlite3* db = pb::SqliteHandleOf(sqlca.backend());
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, kUpdate, -1, &stmt, nullptr);
  int id = 0;
  for (auto _ : state) {
    id = id % kRows + 1;
    sqlite3_bind_text(stmt, 1, "08", 2, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, id);
    sqlite3_bind_int(stmt, 3, id);
    benchmark::DoNotOptimize(sqlite3_step(stmt));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}
BENCHMARK(BM_RawPreparedOnce);

void BM_RawPreparedPerRow(benchmark::State& state) {
  Transaction sqlca;
  Fill(sqlca);
  sqlite3* db = pb::SqliteHandleOf(sqlca.backend());
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  int id = 0;
  for (auto _ : state) {
    id = id % kRows + 1;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kUpdate, -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "08", 2, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, id);
    sqlite3_bind_int(stmt, 3, id);
    benchmark::DoNotOptimize(sqlite3_step(stmt));
    sqlite3_finalize(stmt);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}
BENCHMARK(BM_RawPreparedPerRow);

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
