// The database the demo generator writes: a SQLite file or a PostgreSQL session, and the
// prepared INSERT (or any statement without results) that it binds and runs once per row.
//
// The demo generator writes millions of rows; preparing once and binding by position keeps the
// cost close to the database's own. Values are bound in column order with the typed setters,
// then Run() steps the statement. The first failure is kept (ok() turns false) and later rows
// are skipped, so that a caller can check once at the end.
//
// On PostgreSQL the statement's '?' become $n and each parameter takes the type of the column it
// goes to, as the server infers it: a whole number bound to a date column is the day number the
// generator works in, sent as that date. Rows are sent without waiting for each answer (libpq's
// pipeline), which is what makes a large community quick to write over a connection.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;

namespace client {

// A borrowed connection; one of the two is set. Cheap to copy.
class SeedDb {
 public:
  SeedDb(sqlite3* db) : sqlite_(db) {}   // NOLINT: a SQLite handle is a seed database
  SeedDb(pg_conn* conn) : pg_(conn) {}   // NOLINT: and so is a PostgreSQL connection
  sqlite3* sqlite() const { return sqlite_; }
  pg_conn* pg() const { return pg_; }

 private:
  sqlite3* sqlite_ = nullptr;
  pg_conn* pg_ = nullptr;
};

class Insert {
 public:
  // REQUIRES the connection of `db` to outlive this object.
  Insert(SeedDb db, std::string_view sql);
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

  // Runs the statement with the values bound since the last Run. False once anything failed
  // (on PostgreSQL a failure may be known only at a later Run or at Finish).
  bool Run();
  // Waits for every row sent; false once anything failed. The destructor finishes too.
  bool Finish();
  // Finish()'s answer and the first failure's text ("" while none).
  bool ok() { return Finish(); }
  const std::string& error() {
    Finish();
    return error_;
  }

 private:
  void Check(int rc);
  void PgValue(std::optional<std::string> text);
  // Sends a sync and reads every answer up to it.
  void PgCollect();

  SeedDb db_;
  sqlite3_stmt* stmt_ = nullptr;
  int next_ = 1;
  std::string error_;
  // PostgreSQL
  std::string name_;
  std::vector<unsigned int> types_;
  std::vector<std::optional<std::string>> values_;
  int in_flight_ = 0;  // rows sent whose answers have not been read
};

// Runs `sql` (any number of statements). Returns "" or the database's error text.
std::string ExecScript(SeedDb db, const std::string& sql);

}  // namespace client
