// The statement-replay floor shared by the check-run and pending-scan benchmarks: a run's
// statements are captured with their bound values by an SQLite trace, then replayed back to back
// through the raw C API (prepared where the run prepared them, kept and run again where the run
// kept them, values bound, stepped to the end reading every column), and both sides are timed
// run by run, interleaved, in wall and process CPU time.
//
// Header-only: the two benchmark programs are its only users and link nothing else in common.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {

inline double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The number of interleaved runs: BENCH_RUNS from the environment, else `fallback`.
inline int Runs(int fallback = 5) {
  const char* text = std::getenv("BENCH_RUNS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : fallback;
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

// One statement as the run sent it: its text as prepared, the values bound when it started, and
// whether the run prepared it for this run (a statement kept by the run's statement cache is
// reset and run again, a Retrieve's query is prepared anew every time).
struct Statement {
  struct Param {
    int index = 0;  // 1-based, as sqlite3_bind_* takes it
    int type = SQLITE_NULL;
    long long integer = 0;
    double real = 0;
    std::string bytes;  // text or blob
  };
  std::string sql;
  std::vector<Param> params;
  bool prepared = true;
};

namespace detail {

inline bool IsIdChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c >= 0x80;
}

// The next host parameter of `sql` at or after `i`, as SQLite's tokenizer finds it (quoted texts,
// quoted names and comments skipped): its start, and its length in `len`; npos when none is left.
inline std::size_t NextParameter(const std::string& sql, std::size_t i, std::size_t& len) {
  const std::size_t n = sql.size();
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      for (++i; i < n; ++i) {
        if (sql[i] != close) continue;
        if (close != ']' && i + 1 < n && sql[i + 1] == close) {
          ++i;
          continue;
        }
        break;
      }
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const std::size_t end = sql.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (c == '?') {
      len = 1;
      while (i + len < n && sql[i + len] >= '0' && sql[i + len] <= '9') ++len;
      return i;
    } else if ((c == ':' || c == '@' || c == '$' || c == '#') && i + 1 < n &&
               IsIdChar(static_cast<unsigned char>(sql[i + 1]))) {
      len = 1;
      while (i + len < n && IsIdChar(static_cast<unsigned char>(sql[i + len]))) ++len;
      return i;
    } else if (IsIdChar(static_cast<unsigned char>(c))) {
      while (i < n && IsIdChar(static_cast<unsigned char>(sql[i]))) ++i;  // a name or a number
    } else {
      ++i;
    }
  }
  return std::string::npos;
}

// Reads the literal sqlite3_expanded_sql wrote for a bound value at `e[i]` into `p`; the index
// after it, or npos when it is none of the forms that function writes.
inline std::size_t ReadLiteral(const std::string& e, std::size_t i, Statement::Param& p) {
  auto starts = [&](const char* s) { return e.compare(i, std::strlen(s), s) == 0; };
  if (starts("NULL")) {
    p.type = SQLITE_NULL;
    return i + 4;
  }
  if (e[i] == '\'' || starts("x'")) {
    const bool blob = e[i] == 'x';
    std::string raw;
    std::size_t k = i + (blob ? 2 : 1);
    for (;; ++k) {
      if (k >= e.size()) return std::string::npos;
      if (e[k] == '\'') {
        if (k + 1 < e.size() && e[k + 1] == '\'') {
          raw += '\'';
          ++k;
          continue;
        }
        break;
      }
      raw += e[k];
    }
    p.type = blob ? SQLITE_BLOB : SQLITE_TEXT;
    if (blob) {
      for (std::size_t h = 0; h + 1 < raw.size(); h += 2)
        p.bytes += char(std::stoi(raw.substr(h, 2), nullptr, 16));
    } else {
      p.bytes = std::move(raw);
    }
    return k + 1;
  }
  if (starts("zeroblob(")) {
    const std::size_t close = e.find(')', i);
    if (close == std::string::npos) return std::string::npos;
    p.type = SQLITE_BLOB;
    p.bytes.assign(std::size_t(std::atoll(e.c_str() + i + 9)), '\0');
    return close + 1;
  }
  // A number: an integer as %lld, a real as %!.15g (always with a point or an exponent) or Inf.
  std::size_t k = i;
  if (k < e.size() && (e[k] == '-' || e[k] == '+')) ++k;
  bool real = false;
  while (k < e.size() &&
         ((e[k] >= '0' && e[k] <= '9') || e[k] == '.' || e[k] == 'e' || e[k] == 'E' ||
          e[k] == '+' || e[k] == '-' || e[k] == 'I' || e[k] == 'n' || e[k] == 'f')) {
    real |= !(e[k] >= '0' && e[k] <= '9') && k > i;
    ++k;
  }
  if (k == i) return std::string::npos;
  const std::string number = e.substr(i, k - i);
  if (real) {
    p.type = SQLITE_FLOAT;
    p.real = std::strtod(number.c_str(), nullptr);
  } else {
    p.type = SQLITE_INTEGER;
    p.integer = std::strtoll(number.c_str(), nullptr, 10);
  }
  return k;
}

// The values bound to `st` as it starts: read back from its expanded text against its own, in the
// order and with the numbering sqlite3_expanded_sql gives them.
inline bool BoundValues(sqlite3_stmt* st, const std::string& sql,
                        std::vector<Statement::Param>& out) {
  if (sqlite3_bind_parameter_count(st) == 0) return true;
  char* expanded = sqlite3_expanded_sql(st);
  if (expanded == nullptr) return false;
  const std::string e = expanded;
  sqlite3_free(expanded);
  std::size_t t = 0, x = 0, len = 0;
  int next = 1;
  for (std::size_t at; (at = NextParameter(sql, t, len)) != std::string::npos; t = at + len) {
    if (e.compare(x, at - t, sql, t, at - t) != 0) return false;
    x += at - t;
    Statement::Param p;
    if (sql[at] == '?') {
      p.index = len > 1 ? std::atoi(sql.c_str() + at + 1) : next;
    } else {
      p.index = sqlite3_bind_parameter_index(st, sql.substr(at, len).c_str());
    }
    next = std::max(next, p.index + 1);
    x = ReadLiteral(e, x, p);
    if (x == std::string::npos) return false;
    out.push_back(std::move(p));
  }
  return e.compare(x, std::string::npos, sql, t, std::string::npos) == 0;
}

inline std::vector<Statement>*& TraceTarget() {
  static std::vector<Statement>* target = nullptr;
  return target;
}

inline int Trace(unsigned, void*, void* p, void* x) {
  std::vector<Statement>* target = TraceTarget();
  auto* st = static_cast<sqlite3_stmt*>(p);
  // A trigger's program is announced with its statement and a text of its own: it runs as part
  // of the statement, which alone is replayed.
  if (target == nullptr || x != static_cast<const void*>(sqlite3_sql(st))) return 0;
  Statement s;
  s.sql = sqlite3_sql(st);
  s.prepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_RUN, 0) == 0;
  if (!BoundValues(st, s.sql, s.params)) {
    std::fprintf(stderr, "trace: cannot read the values bound to %s\n", s.sql.c_str());
    std::exit(1);
  }
  target->push_back(std::move(s));
  return 0;
}

}  // namespace detail

// Appends every statement `db` runs to `*out` until StopTrace. `out` must outlive the trace;
// a null `out` traces nothing.
inline void StartTrace(sqlite3* db, std::vector<Statement>* out) {
  detail::TraceTarget() = out;
  if (out) sqlite3_trace_v2(db, SQLITE_TRACE_STMT, detail::Trace, nullptr);
}

// Ends the trace StartTrace began with the same `traced` (nothing when it was null).
inline void StopTrace(sqlite3* db, bool traced) {
  detail::TraceTarget() = nullptr;
  if (traced) sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

// "N statements (P prepared, D texts)": how many the run sent, prepared and had distinct.
inline std::string Summary(const std::vector<Statement>& statements) {
  std::unordered_map<std::string, int> texts;
  std::size_t prepared = 0;
  for (const Statement& s : statements) {
    ++texts[s.sql];
    prepared += s.prepared;
  }
  return std::to_string(statements.size()) + " statements (" + std::to_string(prepared) +
         " prepared, " + std::to_string(texts.size()) + " texts)";
}

// The statement as one line, its values after it, to see what the floor replays.
inline std::string Describe(const Statement& s) {
  std::string line = s.prepared ? "" : "(kept) ";
  line += s.sql;
  for (const Statement::Param& p : s.params) {
    line += " | ?" + std::to_string(p.index) + "=";
    switch (p.type) {
      case SQLITE_NULL: line += "NULL"; break;
      case SQLITE_INTEGER: line += std::to_string(p.integer); break;
      case SQLITE_FLOAT: line += std::to_string(p.real); break;
      case SQLITE_TEXT: line += "'" + p.bytes + "'"; break;
      default: line += "blob(" + std::to_string(p.bytes.size()) + ")"; break;
    }
  }
  return line;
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

// The floor: the statements stepped through the raw C API, each prepared where the run prepared
// it and reset and run again where the run kept it, its values bound as the run bound them.
// Returns the count of non-empty cells read, so that the reads cannot be optimised away.
inline long long RunFloor(sqlite3* db, const std::vector<Statement>& statements, Refused refused) {
  long long cells = 0;
  std::unordered_map<std::string, sqlite3_stmt*> kept;
  for (const Statement& s : statements) {
    sqlite3_stmt*& st = kept[s.sql];
    if (st == nullptr || s.prepared) {
      sqlite3_finalize(st);
      st = nullptr;
      if (sqlite3_prepare_v3(db, s.sql.c_str(), int(s.sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                             nullptr) != SQLITE_OK) {
        if (refused == Refused::kExit) {
          std::fprintf(stderr, "floor: %s: %s\n", s.sql.c_str(), sqlite3_errmsg(db));
          std::exit(1);
        }
        sqlite3_finalize(st);
        st = nullptr;
        continue;
      }
    }
    for (const Statement::Param& p : s.params) {
      switch (p.type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(st, p.index, p.integer); break;
        case SQLITE_FLOAT: sqlite3_bind_double(st, p.index, p.real); break;
        case SQLITE_TEXT:
          sqlite3_bind_text(st, p.index, p.bytes.data(), int(p.bytes.size()), SQLITE_STATIC);
          break;
        case SQLITE_BLOB:
          sqlite3_bind_blob(st, p.index, p.bytes.data(), int(p.bytes.size()), SQLITE_STATIC);
          break;
        default: sqlite3_bind_null(st, p.index); break;
      }
    }
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < n; ++c) cells += ReadCell(st, c);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
  for (auto& [sql, st] : kept) sqlite3_finalize(st);
  return cells;
}

}  // namespace bench
