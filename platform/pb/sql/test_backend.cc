// Test databases over both backends (see test_backend.h).
#include "platform/pb/sql/test_backend.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace pb::testing {
namespace {

std::atomic<int> next_database{0};

}  // namespace

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::kSqlite ? "sqlite" : "postgres";
}

std::string WithSearchPath(const std::string& text, const std::string& schema) {
  if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0) {
    return text + (text.find('?') == std::string::npos ? "?" : "&") +
           "options=-csearch_path%3D" + schema;
  }
  return text + " options='-c search_path=" + schema + "'";
}

TestDatabase::TestDatabase(Backend backend) : backend_(backend) {
  const std::string tag =
      std::to_string(::getpid()) + "_" + std::to_string(next_database.fetch_add(1));
  if (backend == Backend::kSqlite) {
    dir_ = (std::filesystem::path(::testing::TempDir()) / ("dorvex_db_" + tag)).string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    text_ = dir_ + "/test.db";
    return;
  }
  const char* server = std::getenv("DORVEX_TEST_PG");
  if (!server || !*server) {
    ADD_FAILURE() << "DORVEX_TEST_PG is not set: the PostgreSQL tests need the test server";
    return;
  }
  server_ = server;
  schema_ = "dorvex_test_" + tag;
  Transaction t;
  if (t.Connect(server_) != 0) {
    ADD_FAILURE() << "the test server does not answer: " << Utf16ToUtf8(t.SQLErrText);
    return;
  }
  if (t.Execute(Utf8ToUtf16("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE")) == -1 ||
      t.Execute(Utf8ToUtf16("CREATE SCHEMA " + schema_)) == -1 || t.Commit() != 0) {
    ADD_FAILURE() << "cannot make a schema on the test server: " << Utf16ToUtf8(t.SQLErrText);
    return;
  }
  text_ = WithSearchPath(server_, schema_);
}

TestDatabase::~TestDatabase() {
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  if (!schema_.empty() && !text_.empty()) {
    Transaction t;
    if (t.Connect(server_) == 0) {
      t.Execute(Utf8ToUtf16("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE"));
      t.Commit();
    }
  }
}

}  // namespace pb::testing
