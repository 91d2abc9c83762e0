// What PostgreSQL reads differently from the statements the runtime's callers write.
//
// The client's statements are written once, for the embedded database: positional "?" and
// named ":name" parameters, double-quoted names that match whatever case the table was created
// with. PostgreSQL numbers its parameters ($1, $2, ...) and folds only unquoted names to lower
// case, so a quoted "Polity" would miss the column polity that the schema created unquoted; and
// its LIKE minds the case of ASCII letters, which the embedded database's does not (LIKE becomes
// ILIKE). This rewriter carries these differences in one pass that knows string literals,
// quoted names and comments, so that a '?' or ':' inside a literal is never taken for a
// parameter and a literal is never changed.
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
  // One entry per $n: the parameter's name without its ':', '@' or '$' for a named one, empty
  // for a positional '?'. A name used twice is one parameter.
  std::vector<std::u16string> names;
  // True when a word outside literals, quoted names and comments is one that changes data
  // (insert, update, delete, merge, truncate, ...): a retrieval refuses such a text.
  bool may_write = false;
};

// Rewrites `sql` for PostgreSQL. nullopt (and *error) for a text that is empty (blanks,
// comments), holds a NUL or an unpaired surrogate, leaves a literal, quoted name or comment
// open, or mixes positional and named parameters.
std::optional<PgStatementText> ToPostgres(std::u16string_view sql, std::string* error = nullptr);

}  // namespace pb
