// How the runtime's values look inside SQLite, shared by the SQLite backend, its dynamic
// statements and its SQL functions.
//
// Value kinds in the database: text as UTF-8 TEXT; long and boolean as INTEGER (true 1); number
// and decimal as REAL (so that a division of two bound decimals keeps its fraction); date as the
// INTEGER Julian Day Number; datetime as TEXT "YYYY-MM-DD HH:MM:SS[.ffffff]", the form SQLite's
// date functions read; a null of any kind as NULL. The readers also accept what SQLite's own date
// functions produce (ISO texts, fractional Julian days), so that a date written by SQL such as
// date('now') still reads back as a date.
#pragma once

#include <sqlite3.h>

#include <optional>

#include "platform/pb/core/value.h"

namespace pb {

// Binds `v` to parameter `index` (1-based). Returns a SQLite result code; SQLITE_MISUSE for a
// text that is not valid UTF-16.
int BindValue(sqlite3_stmt* stmt, int index, const Value& v);

// Reads column `column` (0-based) of the current row as `kind`: NULL -> null of kind; numbers to
// text as String() writes them; texts to numbers only when they are numbers; INTEGER to date as a
// day number, TEXT to date/datetime from "YYYY-MM-DD[ hh:mm:ss[.f]]"; long from a real truncates
// and from an INTEGER outside 32 bits fails. nullopt when the value cannot be converted.
std::optional<Value> ReadColumn(sqlite3_stmt* stmt, int column, Kind kind);

// A SQL value read as a date: INTEGER as a day number, REAL as a Julian day (the day it falls
// in), TEXT by ParseSqlDateTime. nullopt for NULL and for anything that is no date.
std::optional<Date> DateOfSqlValue(sqlite3_value* v);

}  // namespace pb
