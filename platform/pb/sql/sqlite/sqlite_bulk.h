// A bulk load into a SQLite file: statements prepared once and bound by position, so that
// millions of rows cost close to the database's own work.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pb/sql/sql_backend.h"

namespace pb {

class SqliteBulk final : public SqlBulk {
 public:
  // `owned`: the connection is this object's, closed by Close() or when it goes.
  explicit SqliteBulk(sqlite3* db, bool owned = false) : db_(db), owned_(owned) {}
  ~SqliteBulk() override;
  SqliteBulk(const SqliteBulk&) = delete;
  SqliteBulk& operator=(const SqliteBulk&) = delete;

  std::unique_ptr<SqlBulkStatement> Prepare(std::string_view sql) override;
  std::string Script(const std::string& sql) override;
  // Every table of the file, sqlite_master's own list.
  std::int64_t CountRows() override;
  std::string Close() override;

 private:
  sqlite3* db_;
  bool owned_;
};

}  // namespace pb
