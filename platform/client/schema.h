// The client database's schema and the test of whether a database is a client database.
//
// The DDL is the file schema.sql beside this header, compiled into the library, and runs on both
// backends. A SQLite file made by CreateSchema (seed.h) carries the application id below in its
// header; on PostgreSQL the same stamp is the comment of the menu table. A database without it is
// not ours, and neither the demo generator nor the dorvex commands touch it.
//
// On PostgreSQL the schema also creates the functions the client's statements call, which the
// embedded backend registers on each connection: today() (the runtime's day, from the session
// setting dorvex.today, else the server's date), relativedate(d, n), f_getpersonage(day, birth)
// and round(double precision, places), each half away from zero as on the embedded backend.
// Text columns compare bytewise (COLLATE "C"), as the embedded database compares them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pb {
class Transaction;
}

namespace client {

// "DRVX": SQLite's application_id of every client database.
inline constexpr std::int32_t kApplicationId = 0x44525658;
inline constexpr int kSchemaVersion = 1;

// The DDL text (UTF-8), every statement of the schema.
std::string_view SchemaSql();
// The same for PostgreSQL: the DDL with bytewise text columns, the client's functions and the
// stamp. It first drops the schema's own tables, so it also replaces a client database.
std::string PostgresSchemaSql();
// The names of the schema's tables, lower case, in the order of the DDL.
std::vector<std::string> SchemaTables();

enum class DbFile {
  Missing,     // no such file
  Ours,        // a SQLite database stamped with kApplicationId
  NotOurs,     // readable, but not a SQLite database of ours (an empty file included)
  Unreadable,  // exists, but cannot be read (a directory, no permission, an I/O error)
};

// Looks at the file's header only; never creates or changes it. *why (when given) receives a
// sentence for the user on anything but Ours.
DbFile ProbeDatabaseFile(const std::string& path, std::string* why = nullptr);

// What a connected PostgreSQL database holds: Missing (no table at all, and no view or function
// of the names the schema makes), Ours (only tables of the schema, and the stamp) or NotOurs
// (anything else, a view or function of those names that the schema did not make included; *why
// says what). Unreadable when the catalog does not answer.
DbFile ProbePostgresDatabase(pb::Transaction& t, std::string* why = nullptr);

// Connects `t` to the client database that `text` names (a file, or a PostgreSQL connection
// text), refusing one that is missing, unreadable or not ours, and one whose schema does not
// answer. Returns "" or the error for the user (never with a password); on an error `t` is left
// disconnected and nothing has been written.
std::string OpenClientDatabase(pb::Transaction& t, const std::string& text);

}  // namespace client
