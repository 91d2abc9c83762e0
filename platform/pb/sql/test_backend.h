// The database backends a test suite runs over: the embedded SQLite default and the
// PostgreSQL server of the tests (the connection text in DORVEX_TEST_PG, set by the test
// fixture that starts the throwaway cluster).
//
// A PostgreSQL test never passes for want of a server: with DORVEX_TEST_PG unset or the server
// unreachable it fails. Each test gets a schema of its own on the server, so that the tests of a
// suite can run at once on one database.
#pragma once

#include <string>

#include "gtest/gtest.h"

namespace pb::testing {

enum class Backend { kSqlite, kPostgres };

// "sqlite" / "postgres", for test names (INSTANTIATE_TEST_SUITE_P's name generator).
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

// A database for one test: a file in a fresh directory on SQLite, a fresh schema on PostgreSQL
// (dropped when the object goes). text() is the connection text for pb::Transaction::Connect
// and the client's functions, "" when the backend is unavailable (the failure is recorded).
class TestDatabase {
 public:
  explicit TestDatabase(Backend backend);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  Backend backend() const { return backend_; }
  const std::string& text() const { return text_; }
  bool ok() const { return !text_.empty(); }

 private:
  Backend backend_;
  std::string text_;
  std::string dir_;     // SQLite: the directory of the file
  std::string server_;  // PostgreSQL: the server's connection text
  std::string schema_;  // PostgreSQL: the test's schema
};

// `text` with the session's search_path set to `schema` (key=value or postgresql:// form).
std::string WithSearchPath(const std::string& text, const std::string& schema);

}  // namespace pb::testing
