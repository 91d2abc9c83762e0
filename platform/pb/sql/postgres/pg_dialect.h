// What PostgreSQL reads differently from the statements the runtime's callers write.
//
// The client's statements are written once, for the embedded database: positional "?" and
// named ":name" parameters, double-quoted names that match whatever case the table was created
// with. PostgreSQL numbers its parameters ($1, $2, ...) and folds only unquoted names to lower
// case, so a quoted "Polity" would miss the column polity that the schema created unquoted; and
// its LIKE minds the case of ASCII letters, which the embedded database's does not (LIKE becomes
// ILIKE). This rewriter carries these differences in one pass that reads the text with the
// server's own lexical rules - string literals ('...', E'...' with backslash escapes), dollar
// quotes ($$...$$, $tag$...$tag$), quoted names, nested block comments - so that a '?' or ':'
// inside a literal is never taken for a parameter and a literal is never changed. A $1 already
// in the text is the server's parameter 1 and is counted as such; '@' is the server's operator,
// never a parameter.
//
// Everything else PostgreSQL reads as the embedded database does, or the schema makes it so:
// today(), relativedate(), f_getpersonage() and round(double precision, integer) are functions
// the PostgreSQL schema creates; mod() and round(numeric, integer) are its own; dates are native
// date columns, so "acceptdate + promisedatelimit - today()" is date arithmetic; '*' is no
// wildcard to either LIKE. Values are never spliced: the backend binds every parameter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

struct PgStatementText {
  std::string sql;  // UTF-8, parameters as $1..$n
  // One entry per $n: the parameter's name without its ':' or '$' for a named one, empty for a
  // positional '?' or a $n written in the text. A name used twice is one parameter.
  std::vector<std::u16string> names;
  // True when a word outside literals, quoted names and comments is one that changes data
  // (insert, update, delete, merge, truncate, ...): a retrieval refuses such a text.
  bool may_write = false;
};

// Rewrites `sql` for PostgreSQL. nullopt (and *error) for a text that is empty (blanks,
// comments), holds a NUL or an unpaired surrogate, leaves a literal, quoted name or comment
// open, holds a '$' that begins neither a parameter nor a dollar quote, or mixes positional,
// named and numbered parameters.
std::optional<PgStatementText> ToPostgres(std::u16string_view sql, std::string* error = nullptr);

}  // namespace pb
