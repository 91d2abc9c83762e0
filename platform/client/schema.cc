// Creating the client schema and recognising client database files.
//
// A file is recognised by its header (the first 100 bytes of a SQLite file hold the magic text
// and, at offset 68, the application id), read with plain file I/O: opening an arbitrary file
// with SQLite could create a journal beside it or, for an empty file, make it a database.
#include "platform/client/schema.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/client/sqlite_insert.h"
#include "platform/pb/sql.h"
#include "platform/pb/utf.h"

namespace client {

std::string CreateSchema(sqlite3* db) {
  std::string e = ExecScript(db, std::string(SchemaSql()));
  if (!e.empty()) return e;
  return ExecScript(db, "PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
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

std::string OpenClientDatabase(pb::Transaction& t, const std::string& path) {
  std::string why;
  if (ProbeDatabaseFile(path, &why) != DbFile::Ours) return why;
  if (t.Connect(path, /*create=*/false) != 0) return path + ": " + pb::Utf16ToUtf8(t.SQLErrText);
  // A damaged file can carry a good header; the menu table must answer before anyone uses it.
  pb::Value count = pb::Value::Null(pb::Kind::Long);
  pb::Value* targets[] = {&count};
  if (t.SelectInto(u"SELECT count(*) FROM ts_sysinfo", {}, targets) != 0) {
    std::string e = path + ": the database does not answer: " + pb::Utf16ToUtf8(t.SQLErrText);
    t.Rollback();
    t.Disconnect();
    return e;
  }
  t.Rollback();
  return {};
}

}  // namespace client
