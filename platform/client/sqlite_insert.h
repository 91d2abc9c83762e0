// A prepared INSERT (or any statement without results) that is bound and run once per row.
//
// The demo generator writes millions of rows; preparing once and binding by position keeps the
// cost close to SQLite's own. Values are bound in column order with the typed setters, then
// Run() steps and resets the statement. The first failure is kept (ok() turns false) and later
// rows are skipped, so that a caller can check once at the end.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace client {

class Insert {
 public:
  // REQUIRES `db` to outlive this object.
  Insert(sqlite3* db, std::string_view sql);
  ~Insert();
  Insert(const Insert&) = delete;
  Insert& operator=(const Insert&) = delete;

  Insert& Int(std::int64_t v);
  Insert& Real(double v);
  Insert& Text(std::string_view utf8);
  Insert& Null();
  Insert& OptText(const std::optional<std::string>& v) { return v ? Text(*v) : Null(); }
  Insert& OptInt(std::optional<std::int64_t> v) { return v ? Int(*v) : Null(); }
  Insert& OptReal(std::optional<double> v) { return v ? Real(*v) : Null(); }

  // Steps the statement with the values bound since the last Run. False once anything failed.
  bool Run();
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void Check(int rc);

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int next_ = 1;
  std::string error_;
};

// Runs `sql` (any number of statements). Returns "" or SQLite's error text.
std::string ExecScript(sqlite3* db, const std::string& sql);

}  // namespace client
