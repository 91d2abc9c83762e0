// A bulk load over a PostgreSQL session's connection, between the session's own statements.
//
// A statement's '?' become $n and each parameter takes the type of the column it goes to, as the
// server infers it: a whole number bound to a date column is the day number the generator works
// in, sent as that date. Rows are sent without waiting for each answer (libpq's pipeline), which
// is what makes a large community quick to write over a connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pb/sql/sql_backend.h"

struct pg_conn;

namespace pb {

class PgBulk final : public SqlBulk {
 public:
  // REQUIRES `conn` to outlive this object and its statements.
  explicit PgBulk(pg_conn* conn) : conn_(conn) {}

  std::unique_ptr<SqlBulkStatement> Prepare(std::string_view sql) override;
  std::string Script(const std::string& sql) override;
  // The server's tables are counted by the caller, through the transaction object.
  std::int64_t CountRows() override { return -1; }
  std::string Close() override { return {}; }

 private:
  pg_conn* conn_;
};

}  // namespace pb
