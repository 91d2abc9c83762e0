// Creating the client schema and recognising client database files.
//
// A file is recognised by its header (the first 100 bytes of a SQLite file hold the magic text
// and, at offset 68, the application id), read with plain file I/O: opening an arbitrary file
// with SQLite could create a journal beside it or, for an empty file, make it a database.
#include "platform/client/schema.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sql_factory.h"
#include "platform/pb/text/utf.h"

namespace client {

namespace {

// The stamp of a PostgreSQL client database, the comment of its menu table.
std::string PostgresStamp() {
  return "DRVX " + std::to_string(kApplicationId) + " " + std::to_string(kSchemaVersion);
}

constexpr std::string_view kPostgresFunctions = R"sql(
CREATE OR REPLACE FUNCTION today() RETURNS date LANGUAGE sql STABLE AS
  $$ SELECT coalesce(nullif(current_setting('dorvex.today', true), '')::date, current_date) $$;
CREATE OR REPLACE FUNCTION relativedate(d date, n integer) RETURNS date LANGUAGE sql IMMUTABLE AS
  $$ SELECT d + n $$;
CREATE OR REPLACE FUNCTION f_getpersonage(on_day date, born date) RETURNS integer
  LANGUAGE sql IMMUTABLE AS
  $$ SELECT (extract(year FROM on_day) - extract(year FROM born))::integer -
       CASE WHEN (extract(month FROM on_day), extract(day FROM on_day)) <
                 (extract(month FROM born), extract(day FROM born)) THEN 1 ELSE 0 END $$;
CREATE OR REPLACE FUNCTION round(x double precision, n integer) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT round(x::numeric, n) $$;
)sql";

// The functions kPostgresFunctions makes, as the catalog writes them (regprocedure). Each is
// stamped as the menu table is, so that another program's function of the same name is told
// apart.
constexpr std::string_view kPostgresFunctionNames[] = {"today()", "relativedate(date,integer)",
                                                       "f_getpersonage(date,date)",
                                                       "round(double precision,integer)"};

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::vector<std::string> SchemaTables() {
  std::vector<std::string> tables;
  const std::string_view sql = SchemaSql();
  static constexpr std::string_view kCreate = "CREATE TABLE ";
  for (std::size_t p = sql.find(kCreate); p != std::string_view::npos;
       p = sql.find(kCreate, p + 1)) {
    std::size_t b = p + kCreate.size(), e = b;
    while (e < sql.size() && IsWordChar(sql[e])) ++e;
    std::string name(sql.substr(b, e - b));
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    tables.push_back(std::move(name));
  }
  return tables;
}

std::string PostgresSchemaSql() {
  std::string out;
  std::string drop;
  for (const std::string& t : SchemaTables()) drop += (drop.empty() ? "" : ", ") + t;
  out += "DROP TABLE IF EXISTS " + drop + ";\n";
  // TEXT columns compare bytewise; comment lines are copied as they are.
  const std::string_view sql = SchemaSql();
  std::size_t b = 0;
  while (b < sql.size()) {
    std::size_t e = sql.find('\n', b);
    if (e == std::string_view::npos) e = sql.size();
    std::string line(sql.substr(b, e - b));
    if (line.rfind("--", 0) != 0) {
      for (std::size_t p = line.find(" TEXT"); p != std::string::npos; p = line.find(" TEXT", p + 5)) {
        const std::size_t after = p + 5;
        if (after < line.size() && IsWordChar(line[after])) continue;
        line.insert(after, " COLLATE \"C\"");
      }
    }
    out += line + "\n";
    b = e + 1;
  }
  out += kPostgresFunctions;
  out += "COMMENT ON TABLE ts_sysinfo IS '" + PostgresStamp() + "';\n";
  for (std::string_view f : kPostgresFunctionNames)
    out += "COMMENT ON FUNCTION " + std::string(f) + " IS '" + PostgresStamp() + "';\n";
  return out;
}

DbFile ProbeDatabaseFile(const std::string& path, std::string* why) {
  auto say = [&](DbFile kind, const std::string& text) {
    if (why) *why = text;
    return kind;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return say(DbFile::Missing, path + ": no such file");
    return say(DbFile::Unreadable, path + ": " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return say(DbFile::Unreadable, path + ": not a regular file");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return say(DbFile::Unreadable, path + ": " + std::strerror(errno));
  unsigned char header[100] = {};
  const std::size_t n = std::fread(header, 1, sizeof header, f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return say(DbFile::Unreadable, path + ": cannot be read");
  static const char kMagic[] = "SQLite format 3";  // with its terminating NUL: 16 bytes
  if (n < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0)
    return say(DbFile::NotOurs, path + ": not a SQLite database");
  const std::uint32_t id = std::uint32_t(header[68]) << 24 | std::uint32_t(header[69]) << 16 |
                           std::uint32_t(header[70]) << 8 | std::uint32_t(header[71]);
  if (id != std::uint32_t(kApplicationId))
    return say(DbFile::NotOurs, path + ": a SQLite database, but not a community client database");
  if (why) why->clear();
  return DbFile::Ours;
}

namespace {

// The first five of `names`, for a message.
std::string List(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < 5; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > 5) list += ", ...";
  return list;
}

// The views of the schema's table names and the functions of its function names in the current
// schema that dorvex seed did not make: seeding would drop or replace them, or call them. A
// database seeded before the functions were stamped (`stamped_tables`) has ours unstamped.
bool OthersOfOurNames(pb::Transaction& t, bool stamped_tables, std::vector<std::string>& out) {
  const std::vector<std::string> tables = SchemaTables();
  std::optional<pb::Query> views = t.OpenQuery(
      u"SELECT relname, CASE relkind WHEN 'v' THEN 'view' WHEN 'm' THEN 'materialized view' "
      u"ELSE 'foreign table' END FROM pg_class WHERE relnamespace = "
      u"current_schema()::regnamespace AND relkind IN ('v', 'm', 'f') ORDER BY relname");
  if (!views) return false;
  while (views->Step() == pb::StepResult::Row) {
    const std::string name = pb::Utf16ToUtf8(views->Column(0, pb::Kind::Text)->text());
    if (std::find(tables.begin(), tables.end(), name) != tables.end())
      out.push_back("the " + pb::Utf16ToUtf8(views->Column(1, pb::Kind::Text)->text()) + " " +
                    name);
  }
  std::u16string names;
  for (std::string_view f : kPostgresFunctionNames) {
    names += (names.empty() ? u"'" : u", '") + pb::Utf8ToUtf16(f.substr(0, f.find('('))) + u"'";
  }
  std::optional<pb::Query> functions = t.OpenQuery(
      u"SELECT oid::regprocedure::text, coalesce(obj_description(oid, 'pg_proc'), '') FROM "
      u"pg_proc WHERE pronamespace = current_schema()::regnamespace AND proname IN (" +
      names + u") ORDER BY 1");
  if (!functions) return false;
  while (functions->Step() == pb::StepResult::Row) {
    std::string signature = pb::Utf16ToUtf8(functions->Column(0, pb::Kind::Text)->text());
    std::erase(signature, '"');
    const bool stamped =
        pb::Utf16ToUtf8(functions->Column(1, pb::Kind::Text)->text()) == PostgresStamp();
    const bool ours_unstamped =
        stamped_tables &&
        std::find(std::begin(kPostgresFunctionNames), std::end(kPostgresFunctionNames),
                  signature) != std::end(kPostgresFunctionNames);
    if (!stamped && !ours_unstamped) out.push_back("the function " + signature);
  }
  return true;
}

}  // namespace

DbFile ProbePostgresDatabase(pb::Transaction& t, std::string* why) {
  auto say = [&](DbFile kind, const std::string& text) {
    if (why) *why = text;
    return kind;
  };
  std::optional<pb::Query> q = t.OpenQuery(
      u"SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY tablename");
  if (!q) return say(DbFile::Unreadable, "the catalog does not answer: " +
                                             pb::Utf16ToUtf8(t.SQLErrText));
  const std::vector<std::string> ours = SchemaTables();
  std::vector<std::string> tables, foreign;
  while (q->Step() == pb::StepResult::Row) {
    const std::string name = pb::Utf16ToUtf8(q->Column(0, pb::Kind::Text)->text());
    tables.push_back(name);
    if (std::find(ours.begin(), ours.end(), name) == ours.end()) foreign.push_back(name);
  }
  if (!foreign.empty()) {
    return say(DbFile::NotOurs,
               "the database holds tables that are not a community client "
               "database's (" +
                   List(foreign) + ")");
  }
  if (!tables.empty()) {
    pb::Value stamp = pb::Value::Null(pb::Kind::Text);
    pb::Value* targets[] = {&stamp};
    if (t.SelectInto(u"SELECT obj_description(to_regclass('ts_sysinfo'), 'pg_class')", {},
                     targets) != 0 ||
        stamp.is_null() || pb::Utf16ToUtf8(stamp.text()) != PostgresStamp())
      return say(DbFile::NotOurs, "the database is not stamped as a community client database");
  }
  std::vector<std::string> others;
  if (!OthersOfOurNames(t, !tables.empty(), others)) {
    return say(DbFile::Unreadable, "the catalog does not answer: " + pb::Utf16ToUtf8(t.SQLErrText));
  }
  if (!others.empty()) {
    return say(DbFile::NotOurs, "the database holds " + List(others) +
                                    " of the names dorvex seed makes, not made by it");
  }
  if (tables.empty()) return say(DbFile::Missing, "the database holds no tables");
  if (why) why->clear();
  return DbFile::Ours;
}

std::string OpenClientDatabase(pb::Transaction& t, const std::string& path) {
  if (!pb::IsFileDatabase(path)) {
    const std::string name = pb::DisplayName(path);
    if (t.Connect(path) != 0) return pb::Utf16ToUtf8(t.SQLErrText);
    std::string why;
    const DbFile kind = ProbePostgresDatabase(t, &why);
    if (kind != DbFile::Ours) {
      t.Disconnect();
      return name + ": " + (kind == DbFile::Missing ? "not a community client database: " + why
                                                     : why);
    }
  } else {
    std::string why;
    if (ProbeDatabaseFile(path, &why) != DbFile::Ours) return why;
    if (t.Connect(path, /*create=*/false) != 0) return path + ": " + pb::Utf16ToUtf8(t.SQLErrText);
  }
  // A damaged file can carry a good header; the menu table must answer before anyone uses it.
  pb::Value count = pb::Value::Null(pb::Kind::Long);
  pb::Value* targets[] = {&count};
  if (t.SelectInto(u"SELECT count(*) FROM ts_sysinfo", {}, targets) != 0) {
    std::string e =
        pb::DisplayName(path) + ": the database does not answer: " + pb::Utf16ToUtf8(t.SQLErrText);
    t.Rollback();
    t.Disconnect();
    return e;
  }
  t.Rollback();
  return {};
}

}  // namespace client
