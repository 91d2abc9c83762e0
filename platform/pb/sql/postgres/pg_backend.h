// The server backend of the transaction object: one session on the office's PostgreSQL server
// (pg_session.h), its queries, dynamic statements and bulk loads.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/pb/sql/sql_backend.h"

namespace pb {

class PgSession;

// The server's traits: its quoting and comments, the client's functions in the schema.
const SqlTraits& PostgresTraits();

// Connects with the connection text `conninfo`. Null with the error (password masked) on
// `status`.
std::unique_ptr<SqlBackend> OpenPostgres(const std::string& conninfo, int lock_timeout_ms,
                                         SqlStatus& status);

// The session of a PostgreSQL backend; null for any other backend and for none. For the
// benchmarks that trace what the session sends.
PgSession* PgSessionOf(const SqlBackend* backend);

}  // namespace pb
