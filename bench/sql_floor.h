// The statement-replay floor shared by the check-run and pending-scan benchmarks: a run's
// statements are captured with their bound values by an SQLite trace, then replayed back to back
// through the raw C API (prepared, stepped to the end reading every column, finalized), and both
// sides are timed as the best of several runs in wall and process CPU time.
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

// The best wall and CPU time seen so far, in seconds.
struct Time {
  double wall = 1e30, cpu = 1e30;
};

// Runs f once and keeps its times in `best` when they beat it.
template <class F>
void Measure(Time& best, F&& f) {
  const auto w0 = std::chrono::steady_clock::now();
  const double c0 = CpuSeconds();
  f();
  const double cpu = CpuSeconds() - c0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  best.wall = std::min(best.wall, wall);
  best.cpu = std::min(best.cpu, cpu);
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
      for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER: cells += sqlite3_column_int64(st, c) != 0; break;
          case SQLITE_FLOAT: cells += sqlite3_column_double(st, c) != 0; break;
          case SQLITE_TEXT: cells += sqlite3_column_bytes(st, c) > 0; break;
          default: break;
        }
      }
    }
    sqlite3_finalize(st);
  }
  return cells;
}

}  // namespace bench
