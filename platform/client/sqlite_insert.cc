// Prepared row statements of the demo generator (see sqlite_insert.h).
#include "platform/client/sqlite_insert.h"

namespace client {

Insert::Insert(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    error_ = std::string(sqlite3_errmsg(db)) + " in: " + std::string(sql);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Insert::~Insert() { sqlite3_finalize(stmt_); }

void Insert::Check(int rc) {
  if (rc != SQLITE_OK && error_.empty()) error_ = sqlite3_errmsg(db_);
}

Insert& Insert::Int(std::int64_t v) {
  if (ok()) Check(sqlite3_bind_int64(stmt_, next_, v));
  ++next_;
  return *this;
}

Insert& Insert::Real(double v) {
  if (ok()) Check(sqlite3_bind_double(stmt_, next_, v));
  ++next_;
  return *this;
}

Insert& Insert::Text(std::string_view utf8) {
  if (ok()) Check(sqlite3_bind_text(stmt_, next_, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT));
  ++next_;
  return *this;
}

Insert& Insert::Null() {
  if (ok()) Check(sqlite3_bind_null(stmt_, next_));
  ++next_;
  return *this;
}

bool Insert::Run() {
  next_ = 1;
  if (!ok()) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc != SQLITE_DONE && error_.empty()) error_ = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  return ok();
}

std::string ExecScript(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return {};
  std::string e = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return e;
}

}  // namespace client
