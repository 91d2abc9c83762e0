// The embedded backend of the transaction object: one SQLite file (or ":memory:").
//
// SQLite runs in autocommit mode by itself; the client's connection does not. So every statement
// that writes first makes sure a transaction is open, and only a commit or a rollback ends it.
// Several clerks share one file; the file runs in WAL mode, where readers and the one writer do
// not block each other, and a writing transaction takes the write lock with its BEGIN.
//
// A connection keeps up to DORVEX_SQLITE_CACHE_MB megabytes of the file's pages (default 256; 0
// keeps SQLite's own 2 MB): as much as the file holds when it connects, never less than SQLite's
// own. It reads the file's first as many megabytes through a map of the file (0: none). A file
// found damaged (SQLITE_CORRUPT, SQLITE_NOTADB) is marked so on the status (SqlStatus::Damaged).
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/pb/sql/sql_backend.h"

namespace pb {

// The embedded database's traits: a file, SQLite's quoting, functions registered per connection.
const SqlTraits& SqliteTraits();

// Opens the SQLite file at `path` (created when `create`; ":memory:" for a private in-memory
// database) with the runtime's SQL functions registered. Null with the error on `status`.
std::unique_ptr<SqlBackend> OpenSqlite(const std::string& path, bool create, int busy_timeout_ms,
                                       SqlStatus& status);

// The file at `path` opened for a bulk load (see OpenForLoading). Null with *error.
std::unique_ptr<SqlBulk> OpenSqliteForLoading(const std::string& path, std::string* error);

// The connection of a SQLite backend; null for any other backend and for none. For the tests
// and benchmarks that work on the very connection the system uses.
sqlite3* SqliteHandleOf(const SqlBackend* backend);

}  // namespace pb
