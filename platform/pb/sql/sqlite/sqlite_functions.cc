// The runtime's SQL functions (see sqlite_functions.h).
//
// They run once per row of a statement, so they read their arguments straight from SQLite's
// values without building runtime Values. today() is registered as not deterministic: the clock
// can be moved between statements, and SQLite must not fold it into a prepared statement.
#include "platform/pb/sql/sqlite/sqlite_functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/pb/core/clock.h"
#include "platform/pb/core/value.h"
#include "platform/pb/sql/sqlite/sqlite_values.h"

namespace pb {
namespace {

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  }
  return false;
}

// The numeric storage class of an argument after SQLite's numeric conversion of texts; a text
// that is no number reads as SQLite reads it in arithmetic.
int NumericType(sqlite3_value* v) { return sqlite3_value_numeric_type(v); }

void Today(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, pb::Today().jdn); }

void RelativeDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::optional<Date> d = DateOfSqlValue(argv[0]);
  if (!d) return sqlite3_result_null(ctx);
  const double n = sqlite3_value_double(argv[1]);
  // Beyond the calendar's range there is no day to give.
  const double day = d->jdn + std::trunc(n);
  constexpr double kMin = 1721426, kMax = 5373484;
  if (!(day >= kMin && day <= kMax)) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<std::int64_t>(day));
}

void Mod(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  if (NumericType(argv[0]) == SQLITE_INTEGER && NumericType(argv[1]) == SQLITE_INTEGER) {
    const std::int64_t a = sqlite3_value_int64(argv[0]);
    const std::int64_t b = sqlite3_value_int64(argv[1]);
    if (b == 0) return sqlite3_result_null(ctx);
    // INT64_MIN % -1 overflows in C++; its remainder is 0.
    sqlite3_result_int64(ctx, b == -1 ? 0 : a % b);
    return;
  }
  const double a = sqlite3_value_double(argv[0]);
  const double b = sqlite3_value_double(argv[1]);
  if (b == 0 || !std::isfinite(a) || std::isnan(b)) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, std::fmod(a, b));
}

void PersonAge(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::optional<Date> on = DateOfSqlValue(argv[0]);
  const std::optional<Date> born = DateOfSqlValue(argv[1]);
  if (!on || !born) return sqlite3_result_null(ctx);
  int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
  born->ToYmd(y1, m1, d1);
  on->ToYmd(y2, m2, d2);
  int age = y2 - y1;
  // The birthday of this year not reached yet (29 February counts as reached on 1 March).
  if (m2 < m1 || (m2 == m1 && d2 < d1)) --age;
  sqlite3_result_int(ctx, age);
}

void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const double x = sqlite3_value_double(argv[0]);
  int places = 0;
  if (argc > 1) {
    const double n = sqlite3_value_double(argv[1]);
    places = static_cast<int>(std::clamp(std::trunc(std::isnan(n) ? 0 : n), -40.0, 40.0));
  }
  // Past 10^27 the decimal type cannot hold the value, and a double that large has no fraction
  // worth rounding at the places the statements use.
  if (!std::isfinite(x) || std::fabs(x) >= 1e27 || places > 18) {
    return sqlite3_result_double(ctx, x);
  }
  sqlite3_result_double(ctx, Decimal::FromDouble(x).Round(places).ToDouble());
}

struct Function {
  const char* name;
  int args;
  bool deterministic;
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

constexpr Function kFunctions[] = {
    {"today", 0, false, Today}, {"relativedate", 2, true, RelativeDate},
    {"mod", 2, true, Mod},      {"f_getpersonage", 2, true, PersonAge},
    {"round", 1, true, Round},  {"round", 2, true, Round},
};

}  // namespace

int RegisterSqlFunctions(sqlite3* db) {
  for (const Function& f : kFunctions) {
    const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    const int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr,
                                              nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace pb
