// How the runtime's values look inside SQLite, shared by the transaction object, the dynamic SQL
// areas and the SQL functions. (BindValue and ReadColumn, the public half, are in sql.h.)
//
// Dates are integer Julian Day Numbers; the readers below also accept what SQLite's own date
// functions produce (ISO texts, fractional Julian days), so that a date written by SQL such as
// date('now') still reads back as a date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pb/value.h"

struct sqlite3_value;

namespace pb {

// False for unpaired surrogates, which have no UTF-8 form.
bool IsWellFormedUtf16(std::u16string_view s);

// "YYYY-MM-DD[( |T)hh:mm[:ss[.ffffff]]]" with '-', '/' or '.' between the date's fields; blanks
// around it are ignored. nullopt for anything else or a day that does not exist.
std::optional<DateTime> ParseSqlDateTime(std::string_view text);
// "YYYY-MM-DD HH:MM:SS" with ".ffffff" only when the microseconds are not zero.
std::string FormatSqlDateTime(const DateTime& v);

// A SQL value read as a date: INTEGER as a day number, REAL as a Julian day (the day it falls
// in), TEXT by ParseSqlDateTime. nullopt for NULL and for anything that is no date.
std::optional<Date> DateOfSqlValue(sqlite3_value* v);

}  // namespace pb
