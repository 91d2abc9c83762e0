// Retrieve, Filter and memory of the DataWindow engine over 1,000,000 rows of a 10-column view.
//
// The baseline is stepping the same SELECT on the same SQLite file with the raw C API and
// reading every cell once through the cheapest path, as the engine does (integers, reals and the
// texts' UTF-8 bytes), on a connection the system opens, so that both sides keep the same page
// cache and settings. Two measures: the first Retrieve of a fresh process against the first pass
// of one (this program run again with --first; what a `dorvex` command pays, target at most
// 1.3), and warm runs in one process whose connections and kept store memory stay from run to
// run (target at most 1.2). Also filter with a compiled three-term expression / the warm
// Retrieve (target at most 0.15), and the peak memory a fresh process's Retrieve adds / the size
// of the database file (target at most 2), beside the fresh raw pass's own: resident in all,
// and private, without the file's pages a map of it holds (the kernel's page cache, shared).
// BENCH_RUNS (default 5) runs of each, the fresh processes in turn which side goes first, as
// wall time and as the process's CPU time (which a loaded machine disturbs less), each ratio
// taken run by run and given as median (range). Run by hand: bench_dw [rows] [file].
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/person_table.h"
#include "bench/self_run.h"
#include "bench/sql_floor.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/dw/dw_format.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"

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

// Steps the SELECT on `db` and reads every column. Returns the rows read.
long RawBaseline(sqlite3* db, bench::Time& time) {
  Timer t;
  sqlite3_stmt* st = nullptr;
  bench::Check(sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr), db, "prepare");
  long long sum = 0;
  long rows_read = 0;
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
  if (sum == 42) std::puts("");  // keep the reads
  return rows_read;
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

// The peak resident memory added since `rss_before_kb` (ResetPeak just after it was taken), MB.
double PeakSinceMb(long rss_before_kb) {
  const long hwm = ProcStatusKb("VmHWM");
  return hwm > 0 && rss_before_kb > 0 ? (hwm - rss_before_kb) / 1024.0 : 0;
}

// What a fresh process does first: one Retrieve of the view, or one pass of its floor, on a
// connection the system opens (both sides thus keep the same page cache and settings), the
// connection and the view's registry made before the clock starts.
struct First {
  bench::Time time;
  double peak_mb = 0;
  double mapped_mb = 0;  // of the peak, the file's pages mapped (the kernel's, shared)
  long rows = 0;
};

First RunFirst(bool system, const std::string& path) {
  First out;
  pb::DwRegistry registry;
  if (!registry.RegisterText(kView).empty()) std::exit(1);
  pb::Transaction sqlca;
  if (sqlca.Connect(path) != 0) std::exit(1);
  pb::DwEngine dw(&registry);
  dw.SetDataObject(u"d_bench");
  dw.SetTransObject(&sqlca);
  const long rss_before = ProcStatusKb("VmRSS"), file_before = ProcStatusKb("RssFile");
  ResetPeak();
  if (system) {
    Timer t;
    out.rows = dw.Retrieve();
    t.Into(out.time);
  } else {
    out.rows = RawBaseline(pb::SqliteHandleOf(sqlca.backend()), out.time);
  }
  out.peak_mb = PeakSinceMb(rss_before);
  out.mapped_mb = (ProcStatusKb("RssFile") - file_before) / 1024.0;
  return out;
}

// Runs this program again as `--first retrieve|raw FILE` and reads its figures.
First Child(bool system, const std::string& path) {
  const char* side = system ? "retrieve" : "raw";
  const std::optional<std::string> out = bench::RunSelf({"--first", side, path});
  First f;
  double wall = 0, cpu = 0;
  if (!out || std::sscanf(out->c_str(), "%lf %lf %lf %lf %ld", &wall, &cpu, &f.peak_mb,
                          &f.mapped_mb, &f.rows) != 5) {
    std::fprintf(stderr, "the first %s in a process of its own failed\n", side);
    std::exit(1);
  }
  f.time.wall.push_back(wall);
  f.time.cpu.push_back(cpu);
  return f;
}

void Append(bench::Time& to, const bench::Time& from) {
  to.wall.insert(to.wall.end(), from.wall.begin(), from.wall.end());
  to.cpu.insert(to.cpu.end(), from.cpu.begin(), from.cpu.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--first") == 0) {
    const First f = RunFirst(std::strcmp(argv[2], "retrieve") == 0, argv[3]);
    std::printf("%.9f %.9f %.3f %.3f %ld\n", f.time.wall[0], f.time.cpu[0], f.peak_mb, f.mapped_mb,
                f.rows);
    return 0;
  }
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
  const std::string path = argc > 2 ? argv[2]
                                    : (std::filesystem::temp_directory_path() /
                                       ("dw_bench_" + std::to_string(::getpid()) + ".db"))
                                          .string();
  std::printf("building %d rows in %s\n", rows, path.c_str());
  bench::MakePersonTable(path, rows);
  const double file_mb = double(std::filesystem::file_size(path)) / (1 << 20);
  const int runs = bench::Runs();

  // The first Retrieve of a fresh process against the first pass of one, in turn which goes
  // first, so that neither side always finds the file in the kernel's cache the other left.
  bench::Time first_raw, first_retrieve;
  // Peak memory: resident in all, and private (without the file's pages mapped, which are the
  // kernel's page cache, shared with every process that reads the file).
  std::vector<double> first_peak, first_raw_peak, first_private, first_raw_private;
  for (int run = 0; run < runs; ++run) {
    for (int side = 0; side < 2; ++side) {
      const bool system = (side == 0) == (run % 2 == 0);
      const First f = Child(system, path);
      if (f.rows != rows) {
        std::fprintf(stderr, "a fresh process read %ld rows, expected %d\n", f.rows, rows);
        return 1;
      }
      Append(system ? first_retrieve : first_raw, f.time);
      (system ? first_peak : first_raw_peak).push_back(f.peak_mb);
      (system ? first_private : first_raw_private).push_back(f.peak_mb - f.mapped_mb);
    }
  }

  // Warm: one process, one connection for each side, opened alike and kept across the runs.
  pb::DwRegistry registry;
  if (!registry.RegisterText(kView).empty()) return 1;
  pb::Transaction sqlca, floor_db;
  if (sqlca.Connect(path) != 0 || floor_db.Connect(path) != 0) return 1;
  pb::DwEngine dw(&registry);
  dw.SetDataObject(u"d_bench");
  dw.SetTransObject(&sqlca);

  bench::Time raw, retrieve, filter;
  for (int run = 0; run < runs; ++run) {
    const long raw_rows = RawBaseline(pb::SqliteHandleOf(floor_db.backend()), raw);
    dw.Reset();
    sqlca.Rollback();
    Timer t;
    long n = dw.Retrieve();
    t.Into(retrieve);
    if (n != raw_rows || n != rows) {
      std::fprintf(stderr, "retrieve gave %ld rows, expected %ld\n", n, raw_rows);
      return 1;
    }
    if (dw.SetFilter(u"issave = '1' and age > 30 and score < 50.5") != 1) return 1;
    Timer f;
    dw.Filter();
    f.Into(filter);
    if (dw.RowCount() == 0 || dw.FilteredCount() == 0) return 1;
    dw.SetFilter(u"");
  }
  sqlca.Disconnect();
  floor_db.Disconnect();
  if (argc <= 2) std::filesystem::remove(path);  // a file named by hand is kept, to profile

  std::printf("rows                 %d x 10 columns, %d runs of each\n", rows, runs);
  std::printf("first in a fresh process:\n");
  bench::PrintTimes("raw SQLite step", first_raw);
  bench::PrintTimes("Retrieve", first_retrieve);
  bench::PrintRatio("Retrieve / raw", first_retrieve, first_raw, "<= 1.3");
  std::printf("warm (one process, its connections kept):\n");
  bench::PrintTimes("raw SQLite step", raw);
  bench::PrintTimes("Retrieve", retrieve);
  bench::PrintTimes("Filter (3 terms)", filter);
  bench::PrintRatio("Retrieve / raw", retrieve, raw, "<= 1.2");
  bench::PrintRatio("Filter / Retrieve", filter, retrieve, "<= 0.15");
  std::printf("database file        %8.1f MB\n", file_mb);
  auto peak = [&](const char* name, const std::vector<double>& mb, const char* goal) {
    std::printf("  %-22s MB %-22s ratio to file %-18s %s\n", name, bench::Spread(mb, 1, 1).c_str(),
                bench::Spread(mb, 1 / file_mb, 2).c_str(), goal);
  };
  std::vector<double> rows_alone;
  for (std::size_t i = 0; i < first_private.size(); ++i)
    rows_alone.push_back(first_private[i] - first_raw_private[i]);
  std::printf("peak memory a fresh process's first pass adds:\n");
  peak("Retrieve, resident", first_peak, "");
  peak("Retrieve, private", first_private, "(target <= 2)");
  peak("raw step, resident", first_raw_peak, "");
  peak("raw step, private", first_raw_private, "(the page cache)");
  peak("the rows alone", rows_alone, "");
  return 0;
}
