// The one place that knows the databases: it reads a connection text, picks the backend that
// takes it, and answers what callers must know of a database before they connect to it.
//
// The backends are asked in the order of the factory's table; the last one takes every text the
// others refused (the embedded database takes any file name).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/sql/sql_backend.h"

namespace pb {

// Connects to the database `text` names (`create`: a file may be made), answering on `status`.
// `busy_timeout_ms`: how long a statement waits for another connection's lock. Null with the
// error on `status`, which never shows a password of the text.
std::unique_ptr<SqlBackend> OpenBackend(const std::string& text, bool create, int busy_timeout_ms,
                                        SqlStatus& status);

// The traits of the database `text` names, before connecting.
const SqlTraits& TraitsOf(std::string_view text);
// True when `text` names a database file on this machine rather than a server.
inline bool IsFileDatabase(std::string_view text) { return TraitsOf(text).is_file; }

// The lexis of every backend: a text checked before it is known where it runs must hold under
// each of them.
const std::vector<SqlLexis>& AllLexes();

// `text` for messages: a server's connection text with its password replaced by "***"; a file
// name as it is.
std::string DisplayName(std::string_view text);

// A file database opened for a bulk load that a failure throws away: no journal, no sync, one
// thread. Null with *error when `text` names no file database or it cannot be opened.
std::unique_ptr<SqlBulk> OpenForLoading(const std::string& text, std::string* error);

}  // namespace pb
