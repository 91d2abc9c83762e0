// A bulk load into a SQLite file (see sqlite_bulk.h).
#include "platform/pb/sql/sqlite/sqlite_bulk.h"

#include "platform/pb/sql/sqlite/sqlite_backend.h"

#include <vector>

namespace pb {
namespace {

class SqliteBulkStatement final : public SqlBulkStatement {
 public:
  SqliteBulkStatement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
      error_ = std::string(sqlite3_errmsg(db)) + " in: " + std::string(sql);
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
  }
  ~SqliteBulkStatement() override { sqlite3_finalize(stmt_); }
  SqliteBulkStatement(const SqliteBulkStatement&) = delete;
  SqliteBulkStatement& operator=(const SqliteBulkStatement&) = delete;

  void Int(std::int64_t v) override {
    if (error_.empty()) Check(sqlite3_bind_int64(stmt_, next_, v));
    ++next_;
  }
  void Real(double v) override {
    if (error_.empty()) Check(sqlite3_bind_double(stmt_, next_, v));
    ++next_;
  }
  void Text(std::string_view utf8) override {
    if (error_.empty())
      Check(sqlite3_bind_text(stmt_, next_, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT));
    ++next_;
  }
  void Null() override {
    if (error_.empty()) Check(sqlite3_bind_null(stmt_, next_));
    ++next_;
  }
  bool Run() override {
    next_ = 1;
    if (!error_.empty()) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE && error_.empty()) error_ = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return error_.empty();
  }
  bool Finish() override { return error_.empty(); }
  const std::string& error() const override { return error_; }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK && error_.empty()) error_ = sqlite3_errmsg(db_);
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int next_ = 1;
  std::string error_;
};

}  // namespace

SqliteBulk::~SqliteBulk() {
  if (owned_) sqlite3_close(db_);
}

std::unique_ptr<SqlBulkStatement> SqliteBulk::Prepare(std::string_view sql) {
  return std::make_unique<SqliteBulkStatement>(db_, sql);
}

std::string SqliteBulk::Script(const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return {};
  std::string e = msg ? msg : sqlite3_errmsg(db_);
  sqlite3_free(msg);
  return e;
}

std::int64_t SqliteBulk::CountRows() {
  std::int64_t total = 0;
  sqlite3_stmt* tables = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(tables);
    return 0;
  }
  std::vector<std::string> names;
  while (sqlite3_step(tables) == SQLITE_ROW)
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
  sqlite3_finalize(tables);
  for (const std::string& name : names) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT count(*) FROM \"" + name + "\"";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      total += sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  return total;
}

std::string SqliteBulk::Close() {
  if (!owned_ || !db_) return {};
  const int rc = sqlite3_close(db_);
  db_ = nullptr;
  return rc == SQLITE_OK ? "" : "cannot close";
}

std::unique_ptr<SqlBulk> OpenSqliteForLoading(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  // One thread uses the connection: no mutexes around every call.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    *error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_close(db);
    return nullptr;
  }
  auto bulk = std::make_unique<SqliteBulk>(db, /*owned=*/true);
  // While it is being filled SQLite keeps no journal and does not sync: a failure throws the
  // file away, so neither is worth its cost.
  if (std::string e = bulk->Script("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");
      !e.empty()) {
    *error = path + ": " + e;
    return nullptr;
  }
  return bulk;
}

}  // namespace pb
