// A seeded demo database shared by the client tests: made once per test program in a temporary
// directory, with the clock pinned to the day the data is relative to.
#pragma once

#include <string>

#include "platform/pb/core/value.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/sql/sql.h"

namespace client::testing {

inline constexpr int kPersons = 3000;
// The day of the demo data; today() answers it while the tests run.
pb::Date Day();

// A fresh temporary directory (removed at exit).
const std::string& TempDir();
// The seeded database file (3000 persons, seed 7).
const std::string& SeededPath();
// A registry with the record views and the fixtures loaded.
const pb::DwRegistry& Views();

// A transaction connected to a private copy of the seeded database, for tests that change it.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  pb::Transaction& t() { return t_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  pb::Transaction t_;
};

// Runs `sql` (a single-value SELECT) and returns the value as a long, or -1 on failure.
long long Count(pb::Transaction& t, const std::u16string& sql);

}  // namespace client::testing
