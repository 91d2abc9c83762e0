// The client database's schema and the test of whether a file is a client database.
//
// The DDL is the file schema.sql beside this header, compiled into the library. A database made
// by CreateSchema carries the application id below in its header; a file without it is not
// ours, and neither the demo generator nor the dorvex commands touch it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pb {
class Transaction;
}

namespace client {

// "DRVX": SQLite's application_id of every client database.
inline constexpr std::int32_t kApplicationId = 0x44525658;
inline constexpr int kSchemaVersion = 1;

// The DDL text (UTF-8), every statement of the schema.
std::string_view SchemaSql();

// Creates every table in the empty database `db` and stamps it as ours. "" or the error text.
std::string CreateSchema(sqlite3* db);

enum class DbFile {
  Missing,     // no such file
  Ours,        // a SQLite database stamped with kApplicationId
  NotOurs,     // readable, but not a SQLite database of ours (an empty file included)
  Unreadable,  // exists, but cannot be read (a directory, no permission, an I/O error)
};

// Looks at the file's header only; never creates or changes it. *why (when given) receives a
// sentence for the user on anything but Ours.
DbFile ProbeDatabaseFile(const std::string& path, std::string* why = nullptr);

// Connects `t` to the client database at `path`, refusing a file that is missing, unreadable or
// not ours, and one whose schema does not answer. Returns "" or the error for the user; on an
// error `t` is left disconnected and nothing has been written.
std::string OpenClientDatabase(pb::Transaction& t, const std::string& path);

}  // namespace client
