// The factory's table of backends (see sql_factory.h). A new backend is one line here.
#include "platform/pb/sql/sql_factory.h"

#include "platform/pb/sql/postgres/pg_backend.h"
#include "platform/pb/sql/postgres/pg_session.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"

namespace pb {
namespace {

struct BackendEntry {
  // Whether the backend takes the connection text; null for the last one, which takes any.
  bool (*takes)(std::string_view text);
  const SqlTraits& (*traits)();
  std::unique_ptr<SqlBackend> (*open)(const std::string& text, bool create, int busy_timeout_ms,
                                      SqlStatus& status);
  // The text with what must not be shown masked.
  std::string (*display)(std::string_view text);
  // A file opened for a bulk load; null for a server.
  std::unique_ptr<SqlBulk> (*open_for_loading)(const std::string& text, std::string* error);
};

std::unique_ptr<SqlBackend> OpenPostgresEntry(const std::string& text, bool, int busy_timeout_ms,
                                              SqlStatus& status) {
  return OpenPostgres(text, busy_timeout_ms, status);
}

std::string AsItIs(std::string_view text) { return std::string(text); }

constexpr BackendEntry kBackends[] = {
    {IsPostgresConnectionText, PostgresTraits, OpenPostgresEntry, MaskPassword, nullptr},
    {nullptr, SqliteTraits, OpenSqlite, AsItIs, OpenSqliteForLoading},
};

const BackendEntry& EntryOf(std::string_view text) {
  for (const BackendEntry& e : kBackends)
    if (!e.takes || e.takes(text)) return e;
  return kBackends[std::size(kBackends) - 1];
}

}  // namespace

std::unique_ptr<SqlBackend> OpenBackend(const std::string& text, bool create, int busy_timeout_ms,
                                        SqlStatus& status) {
  return EntryOf(text).open(text, create, busy_timeout_ms, status);
}

const SqlTraits& TraitsOf(std::string_view text) { return EntryOf(text).traits(); }

const std::vector<SqlLexis>& AllLexes() {
  static const std::vector<SqlLexis> lexes = [] {
    std::vector<SqlLexis> all;
    for (const BackendEntry& e : kBackends) all.push_back(e.traits().lexis);
    return all;
  }();
  return lexes;
}

std::string DisplayName(std::string_view text) { return EntryOf(text).display(text); }

std::unique_ptr<SqlBulk> OpenForLoading(const std::string& text, std::string* error) {
  const BackendEntry& e = EntryOf(text);
  if (!e.open_for_loading) {
    *error = DisplayName(text) + ": not a database file";
    return nullptr;
  }
  return e.open_for_loading(text, error);
}

}  // namespace pb
