// The statement-replay floor shared by the check-run and pending-scan benchmarks: a run's
// statements are captured with their bound values by an SQLite trace, then replayed back to back
// through the raw C API (prepared, stepped to the end reading every column, finalized), and both
// sides are timed run by run, interleaved, in wall and process CPU time.
//
// Header-only: the two benchmark programs are its only users and link nothing else in common.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

inline double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The number of interleaved runs: BENCH_RUNS from the environment, else 5.
inline int Runs() {
  const char* text = std::getenv("BENCH_RUNS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 5;
}

// Every wall and CPU time taken, in seconds.
struct Time {
  std::vector<double> wall, cpu;
};

// Runs f once and keeps its times in `t`.
template <class F>
void Measure(Time& t, F&& f) {
  const auto w0 = std::chrono::steady_clock::now();
  const double c0 = CpuSeconds();
  f();
  t.cpu.push_back(CpuSeconds() - c0);
  t.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The ratios a[i] / b[i] of runs taken side by side, so that a burst of load on the machine hits
// both sides of one ratio alike.
inline std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    r.push_back(b[i] > 0 ? a[i] / b[i] : 0);
  return r;
}

// "median (min-max)" of `v` scaled by `scale`.
inline std::string Spread(const std::vector<double>& v, double scale = 1, int decimals = 2) {
  if (v.empty()) return "-";
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.*f (%.*f-%.*f)", decimals, Median(v) * scale, decimals,
                *std::min_element(v.begin(), v.end()) * scale, decimals,
                *std::max_element(v.begin(), v.end()) * scale);
  return buf;
}

// Prints one side's times in milliseconds.
inline void PrintTimes(const char* name, const Time& t) {
  std::printf("  %-22s wall ms %-28s cpu ms %s\n", name, Spread(t.wall, 1e3, 1).c_str(),
              Spread(t.cpu, 1e3, 1).c_str());
}

// Prints a / b per run, as median (range).
inline void PrintRatio(const char* name, const Time& a, const Time& b, const char* goal,
                       int decimals = 2) {
  std::printf("  %-22s wall %-22s cpu %-22s (goal %s)\n", name,
              Spread(Ratios(a.wall, b.wall), 1, decimals).c_str(),
              Spread(Ratios(a.cpu, b.cpu), 1, decimals).c_str(), goal);
}

namespace detail {

inline std::vector<std::string>*& TraceTarget() {
  static std::vector<std::string>* target = nullptr;
  return target;
}

inline int Trace(unsigned, void*, void* p, void*) {
  std::vector<std::string>* target = TraceTarget();
  if (target == nullptr) return 0;
  char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
  if (sql != nullptr) {
    target->push_back(sql);
    sqlite3_free(sql);
  }
  return 0;
}

}  // namespace detail

// Appends every statement `db` runs to `*out` until StopTrace. `out` must outlive the trace;
// a null `out` traces nothing.
inline void StartTrace(sqlite3* db, std::vector<std::string>* out) {
  detail::TraceTarget() = out;
  if (out) sqlite3_trace_v2(db, SQLITE_TRACE_STMT, detail::Trace, nullptr);
}

// Ends the trace StartTrace began with the same `traced` (nothing when it was null).
inline void StopTrace(sqlite3* db, bool traced) {
  detail::TraceTarget() = nullptr;
  if (traced) sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

// What the floor does with a statement the database refuses to prepare.
enum class Refused {
  kSkip,  // the run sent it and was refused too (a bad template): refused here as well
  kExit,  // the run sends none: a refusal means the replay is wrong, so the program stops
};

// Reads one cell once, as the engine does: a single sqlite3_column_* call (each of which takes
// the connection's mutex), then the value read without it. Returns 1 for a non-empty cell.
inline int ReadCell(sqlite3_stmt* st, int c) {
  sqlite3_value* v = sqlite3_column_value(st, c);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT: return sqlite3_value_double(v) != 0;
    case SQLITE_TEXT: return sqlite3_value_text(v) != nullptr && sqlite3_value_bytes(v) > 0;
    default: return 0;
  }
}

// The floor: the statements stepped through the raw C API. Returns the count of non-empty
// cells read, so that the reads cannot be optimised away.
inline long long RunFloor(sqlite3* db, const std::vector<std::string>& statements,
                          Refused refused) {
  long long cells = 0;
  for (const std::string& sql : statements) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
      if (refused == Refused::kExit) {
        std::fprintf(stderr, "floor: %s: %s\n", sql.c_str(), sqlite3_errmsg(db));
        std::exit(1);
      }
      sqlite3_finalize(st);
      continue;
    }
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < n; ++c) cells += ReadCell(st, c);
    }
    sqlite3_finalize(st);
  }
  return cells;
}

}  // namespace bench
