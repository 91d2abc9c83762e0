// The SQL functions the runtime adds to every connection: the client database's own functions
// that the library's statements call, and SQLite built-ins whose results differ from the ones
// those statements were written for.
//
//   today()                    today's day number, from pb::Today() (the injectable clock)
//   relativedate(d, n)         the day n days after d
//   mod(a, b)                  remainder, an integer for two integers; b = 0 gives NULL
//   f_getpersonage(day, birth) completed years on `day` of a person born on `birth`
//   round(x[, n])              half away from zero on the decimal value of x (0.015 -> 0.02)
//
// Every function gives NULL for a NULL argument, and for a date argument that is no date.
#pragma once

struct sqlite3;

namespace pb {

// Registers the functions on `db`. Returns a SQLite result code (SQLITE_OK).
int RegisterSqlFunctions(sqlite3* db);

}  // namespace pb
