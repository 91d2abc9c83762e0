// The database the demo generator writes, and the prepared INSERT (or any statement without
// results) that it binds and runs once per row, over the backend's bulk loader
// (pb::SqlBulk).
//
// The demo generator writes millions of rows; preparing once and binding by position keeps the
// cost close to the database's own. Values are bound in column order with the typed setters,
// then Run() runs the statement. The first failure is kept (ok() turns false) and later rows are
// skipped, so that a caller can check once at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pb/sql/sql_backend.h"

namespace pb {
class Transaction;
}

namespace client {

// A borrowed connection's bulk loader. Cheap to copy.
class SeedDb {
 public:
  SeedDb(pb::SqlBulk& bulk, const pb::SqlTraits& traits) : bulk_(&bulk), traits_(&traits) {}
  // The bulk loader of the database `t` is connected to. REQUIRES t to be connected.
  explicit SeedDb(const pb::Transaction& t);
  pb::SqlBulk& bulk() const { return *bulk_; }
  const pb::SqlTraits& traits() const { return *traits_; }

 private:
  pb::SqlBulk* bulk_;
  const pb::SqlTraits* traits_;
};

class Insert {
 public:
  // REQUIRES the connection of `db` to outlive this object.
  Insert(SeedDb db, std::string_view sql) : stmt_(db.bulk().Prepare(sql)) {}
  Insert(const Insert&) = delete;
  Insert& operator=(const Insert&) = delete;

  Insert& Int(std::int64_t v) {
    stmt_->Int(v);
    return *this;
  }
  Insert& Real(double v) {
    stmt_->Real(v);
    return *this;
  }
  Insert& Text(std::string_view utf8) {
    stmt_->Text(utf8);
    return *this;
  }
  Insert& Null() {
    stmt_->Null();
    return *this;
  }
  Insert& OptText(const std::optional<std::string>& v) { return v ? Text(*v) : Null(); }
  Insert& OptInt(std::optional<std::int64_t> v) { return v ? Int(*v) : Null(); }
  Insert& OptReal(std::optional<double> v) { return v ? Real(*v) : Null(); }

  // Runs the statement with the values bound since the last Run. False once anything failed
  // (on a server a failure may be known only at a later Run or at Finish).
  bool Run() { return stmt_->Run(); }
  // Waits for every row sent; false once anything failed. The destructor finishes too.
  bool Finish() { return stmt_->Finish(); }
  // Finish()'s answer and the first failure's text ("" while none).
  bool ok() { return Finish(); }
  const std::string& error() {
    Finish();
    return stmt_->error();
  }

 private:
  std::unique_ptr<pb::SqlBulkStatement> stmt_;
};

// Runs `sql` (any number of statements). Returns "" or the database's error text.
inline std::string ExecScript(SeedDb db, const std::string& sql) { return db.bulk().Script(sql); }

}  // namespace client
