// Retrieve, Filter and memory of the DataWindow engine over 1,000,000 rows of a 10-column view.
//
// The baseline is stepping the same SELECT on the same SQLite file with the raw C API and
// reading every cell once through the cheapest path, as the engine does (integers, reals and the
// texts' UTF-8 bytes), measured in the same run. Reported: retrieve / baseline (target at most
// 1.2), filter with a compiled three-term expression / retrieve (target at most 0.3), and the
// peak memory added while retrieving and holding the rows / the size of the database file
// (target at most 2). BENCH_RUNS (default 5) interleaved runs, as wall time and as the process's
// CPU time (which a loaded machine disturbs less), each ratio taken run by run and given as
// median (range). Run by hand: bench_dw [rows] [file].
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/person_table.h"
#include "bench/sql_floor.h"
#include "platform/pb/dw_engine.h"
#include "platform/pb/dw_format.h"
#include "platform/pb/sql.h"

namespace {

constexpr const char* kView = R"X(datawindow d_bench
select "SELECT personid, code, name, issave, age, score, birth, address, errorcount, note FROM person"
update_table person
column personid
  type long
  key
column code
  type char(4)
column name
  type char(20)
column issave
  type char(1)
column age
  type long
column score
  type number
column birth
  type date
column address
  type char(60)
column errorcount
  type long
column note
  type char(40)
)X";

constexpr const char* kSelect =
    "SELECT personid, code, name, issave, age, score, birth, address, errorcount, note FROM person";

// Wall and CPU seconds since construction.
struct Timer {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = bench::CpuSeconds();
  void Into(bench::Time& t) const {
    t.wall.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
    t.cpu.push_back(bench::CpuSeconds() - cpu);
  }
};

// Steps the SELECT and reads every column.
void RawBaseline(const std::string& path, long& rows_read, bench::Time& time) {
  sqlite3* db = nullptr;
  bench::Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  Timer t;
  sqlite3_stmt* st = nullptr;
  bench::Check(sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr), db, "prepare");
  long long sum = 0;
  rows_read = 0;
  // As the engine does: one sqlite3_column_* call per cell (each takes the connection's mutex),
  // the value then read without it; the view's kind tells a text column, whose null is a null
  // pointer, from a number column, whose type is asked once.
  constexpr bool kText[10] = {false, true, true, true, false, false, false, true, false, true};
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows_read;
    for (int c = 0; c < 10; ++c) {
      sqlite3_value* v = sqlite3_column_value(st, c);
      if (kText[c]) {
        const unsigned char* p = sqlite3_value_text(v);
        if (p) sum += sqlite3_value_bytes(v) + p[0];
        continue;
      }
      switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: sum += sqlite3_value_int64(v); break;
        case SQLITE_FLOAT: sum += (long long)sqlite3_value_double(v); break;
        default: break;
      }
    }
  }
  sqlite3_finalize(st);
  t.Into(time);
  sqlite3_close(db);
  if (sum == 42) std::puts("");  // keep the reads
}

long ProcStatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
  const std::string path = argc > 2 ? argv[2]
                                    : (std::filesystem::temp_directory_path() /
                                       ("dw_bench_" + std::to_string(::getpid()) + ".db"))
                                          .string();
  std::printf("building %d rows in %s\n", rows, path.c_str());
  bench::MakePersonTable(path, rows);
  const double file_mb = double(std::filesystem::file_size(path)) / (1 << 20);

  pb::DwRegistry registry;
  if (!registry.RegisterText(kView).empty()) return 1;
  pb::Transaction sqlca;
  if (sqlca.Connect(path) != 0) return 1;
  pb::DwEngine dw(&registry);
  dw.SetDataObject(u"d_bench");
  dw.SetTransObject(&sqlca);

  bench::Time raw, retrieve, filter;
  long raw_rows = 0;
  double peak_mb = 0;
  for (int run = 0, runs = bench::Runs(); run < runs; ++run) {
    RawBaseline(path, raw_rows, raw);

    dw.Reset();
    sqlca.Rollback();
    const long rss_before = ProcStatusKb("VmRSS");
    ResetPeak();
    Timer t;
    long n = dw.Retrieve();
    t.Into(retrieve);
    const long hwm = ProcStatusKb("VmHWM");
    if (n != raw_rows) {
      std::fprintf(stderr, "retrieve gave %ld rows, expected %ld\n", n, raw_rows);
      return 1;
    }
    if (hwm > 0 && rss_before > 0) peak_mb = std::max(peak_mb, (hwm - rss_before) / 1024.0);

    if (dw.SetFilter(u"issave = '1' and age > 30 and score < 50.5") != 1) return 1;
    Timer f;
    dw.Filter();
    f.Into(filter);
    if (dw.RowCount() == 0 || dw.FilteredCount() == 0) return 1;
    dw.SetFilter(u"");
  }
  sqlca.Disconnect();
  std::filesystem::remove(path);

  std::printf("rows                 %ld x 10 columns\n", raw_rows);
  bench::PrintTimes("raw SQLite step", raw);
  bench::PrintTimes("Retrieve", retrieve);
  bench::PrintTimes("Filter (3 terms)", filter);
  bench::PrintRatio("Retrieve / raw", retrieve, raw, "<= 1.2");
  bench::PrintRatio("Filter / Retrieve", filter, retrieve, "<= 0.3");
  std::printf("database file        %8.1f MB\n", file_mb);
  std::printf("peak while holding   %8.1f MB  ratio to file %.2f  (target <= 2)\n", peak_mb,
              peak_mb / file_mb);
  return 0;
}
