// Writing the demo database file (see seed.h).
//
// The temporary file is created with mkstemp in the target's own directory, so that the final
// rename stays on one file system and is atomic. While it is being filled the database keeps no
// journal and does not sync (pb::OpenForLoading): a failure throws the file away, so neither is
// worth its cost; the finished file is synced once before the rename.
#include "platform/client/seed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/client/access.h"
#include "platform/client/menu.h"
#include "platform/client/schema.h"
#include "platform/client/seed_db.h"
#include "platform/client/templates.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sql_factory.h"
#include "platform/pb/text/utf.h"

namespace client {
namespace {

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// The rows of the schema's tables, read through the transaction object.
std::int64_t CountRows(pb::Transaction& t) {
  std::int64_t total = 0;
  for (const std::string& table : SchemaTables()) {
    pb::Value n = pb::Value::Null(pb::Kind::Number);
    pb::Value* targets[] = {&n};
    if (t.SelectInto(pb::Utf8ToUtf16("SELECT count(*) FROM " + table), {}, targets) == 0 &&
        !n.is_null())
      total += static_cast<std::int64_t>(n.number());
  }
  t.Rollback();
  return total;
}

// The demo database on a server: written in one transaction over the session's own connection,
// so that a failure leaves the database as it was.
SeedReport SeedServer(const std::string& text, const CommunityOptions& options) {
  SeedReport report;
  const std::string name = pb::DisplayName(text);
  pb::Transaction t;
  if (t.Connect(text) != 0) {
    report.error = pb::Utf16ToUtf8(t.SQLErrText);
    return report;
  }
  std::string why;
  switch (ProbePostgresDatabase(t, &why)) {
    case DbFile::Missing:
      break;
    case DbFile::Ours:
      report.replaced = true;
      break;
    case DbFile::NotOurs:
    case DbFile::Unreadable:
      report.error = "refusing to overwrite " + name + ": " + why;
      return report;
  }
  t.Rollback();
  std::string e = WriteDemoDatabase(SeedDb(t), options);
  if (!e.empty()) {
    report.error = name + ": " + e;
    report.replaced = false;
    return report;
  }
  report.rows = CountRows(t);
  return report;
}

}  // namespace

std::string CreateSchema(SeedDb db) {
  if (db.traits().functions_in_schema) return ExecScript(db, PostgresSchemaSql());
  std::string e = ExecScript(db, std::string(SchemaSql()));
  if (!e.empty()) return e;
  return ExecScript(db, "PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
}

std::string WriteDemoDatabase(SeedDb db, const CommunityOptions& options) {
  std::string e = ExecScript(db, "BEGIN");
  if (e.empty()) e = CreateSchema(db);
  if (e.empty()) e = WriteMenu(db);
  if (e.empty()) e = WriteAccess(db);
  if (e.empty()) e = WriteTemplates(db);
  if (e.empty()) e = WriteCommunity(db, options);
  if (e.empty()) e = ExecScript(db, "COMMIT");
  if (!e.empty()) ExecScript(db, "ROLLBACK");
  return e;
}

SeedReport SeedDatabase(const std::string& path, const CommunityOptions& options) {
  if (!pb::IsFileDatabase(path)) return SeedServer(path, options);
  SeedReport report;
  std::string why;
  switch (ProbeDatabaseFile(path, &why)) {
    case DbFile::Missing:
      break;
    case DbFile::Ours:
      // Renaming over a file needs no right on the file itself; a file its owner made read-only
      // is kept as the owner meant.
      if (::access(path.c_str(), W_OK) != 0) {
        report.error = Errno("cannot write " + path);
        return report;
      }
      report.replaced = true;
      break;
    case DbFile::NotOurs:
    case DbFile::Unreadable:
      report.error = "refusing to overwrite " + why;
      return report;
  }

  std::vector<char> temp(path.begin(), path.end());
  static constexpr char kSuffix[] = ".seed-XXXXXX";
  temp.insert(temp.end(), kSuffix, kSuffix + sizeof kSuffix);  // with the NUL
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    report.error = Errno("cannot create a file beside " + path);
    return report;
  }
  const std::string temp_path(temp.data());
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);

  auto fail = [&](std::string e) {
    ::unlink(temp_path.c_str());
    report.error = std::move(e);
    report.rows = 0;
    return report;
  };

  std::string e;
  std::unique_ptr<pb::SqlBulk> db = pb::OpenForLoading(temp_path, &e);
  if (!db) return fail(e);
  e = WriteDemoDatabase(SeedDb(*db, pb::TraitsOf(path)), options);
  if (e.empty()) report.rows = db->CountRows();
  if (!db->Close().empty() && e.empty()) e = "cannot close " + temp_path;
  if (!e.empty()) return fail(path + ": " + e);

  const int sync_fd = ::open(temp_path.c_str(), O_RDONLY);
  if (sync_fd < 0 || ::fsync(sync_fd) != 0) {
    std::string se = Errno("cannot write " + temp_path);
    if (sync_fd >= 0) ::close(sync_fd);
    return fail(se);
  }
  ::close(sync_fd);
  // The logs beside the old file are the old file's: one that a program left behind when it died
  // with the file open would be read into the new file, which it does not fit.
  for (const char* log : {"-wal", "-shm", "-journal"}) {
    const std::string leftover = path + log;
    if (::unlink(leftover.c_str()) != 0 && errno != ENOENT) {
      return fail(Errno("cannot remove " + leftover));
    }
  }
  if (::rename(temp_path.c_str(), path.c_str()) != 0) return fail(Errno("cannot write " + path));
  return report;
}

}  // namespace client
