// The embedded backend (see sqlite_backend.h).
//
// A transaction that read first and writes later would have to upgrade its read lock, and in WAL
// mode that fails at once, without waiting, as soon as another clerk has committed in between;
// two such clerks can deadlock in any journal mode. So the write lock is taken by the BEGIN
// itself (IMMEDIATE), which waits its turn through the busy timeout, and a read outside a writing
// transaction opens none: it sees what is committed when it runs, as the client's server shows
// its clerks at its default isolation, and holds nothing once it ends.
//
// Statements are checked before they run: one statement per text (the tail after it must be
// blank or comments), as many parameters as host variables, no unpaired surrogate, no NUL. A
// text that fails any check never reaches sqlite3_step. Embedded statements go through a cache
// of prepared statements keyed by their text, because the DataWindow engine's Update sends the
// same UPDATE once per changed row and preparing it each time would cost more than running it.
#include "platform/pb/sql/sqlite/sqlite_backend.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/pb/sql/sql_values.h"
#include "platform/pb/sql/sql_verb.h"
#include "platform/pb/sql/sqlite/sqlite_bulk.h"
#include "platform/pb/sql/sqlite/sqlite_functions.h"
#include "platform/pb/sql/sqlite/sqlite_values.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

// The cache holds the statements of a session's fixed texts; a program that builds texts
// without end must not grow it without end either, so it is emptied when full.
constexpr std::size_t kCacheLimit = 256;

std::u16string U16(std::string_view utf8) { return Utf8ToUtf16(utf8); }

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Puts a cached statement back into its unbound, unstarted state when a call leaves, so that
// no read lock outlives the call and no host value stays bound.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* s) : s_(s) {}
  ~ResetOnExit() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* s_;
};

// Looked up by the caller's view, so that a cache hit costs no copy of the text.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const {
    return std::hash<std::u16string_view>()(s);
  }
};

// The error of the connection's last call, or of `rc` when the connection has none; a damaged
// file is remembered on `status`.
void SetSqliteError(SqlStatus& status, sqlite3* db, int rc) {
  const char* msg =
      db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  status.SetError(U16(msg ? msg : "database error"), rc);
  const int primary = rc & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) status.SetDamaged(status.SQLErrText);
}

std::u16string DamagedText(const SqlStatus& status) {
  return u"the database is damaged (" + *status.Damaged() + u"): nothing is written into it";
}

// Binds every host value; on failure returns the 1-based index that failed.
int BindAll(sqlite3_stmt* stmt, std::span<const Value> host, int& failed_index) {
  for (std::size_t i = 0; i < host.size(); ++i) {
    const int rc = BindValue(stmt, static_cast<int>(i) + 1, host[i]);
    if (rc != SQLITE_OK) {
      failed_index = static_cast<int>(i) + 1;
      return rc;
    }
  }
  return SQLITE_OK;
}

// Binds `host` to `stmt` in order; false (SQLCode -1, the failing `what` named) on failure.
bool BindHost(SqlStatus& status, sqlite3_stmt* stmt, std::span<const Value> host,
              const char* what) {
  int bad = 0;
  const int rc = BindAll(stmt, host, bad);
  if (rc == SQLITE_OK) return true;
  status.SetError(U16(rc == SQLITE_MISUSE ? std::string(what) + " " + std::to_string(bad) +
                                                " is not well-formed UTF-16"
                                          : std::string(sqlite3_errstr(rc))),
                  rc);
  return false;
}

// Decodes the current row's column `col` into `sink`; false when it does not fit.
//
// Each cell is read through its sqlite3_value: sqlite3_column_* takes the connection's mutex on
// every call, which on the record views cost more than decoding the cell. The value is read
// before the next step on the thread that steps the statement, which is what makes using it
// outside the mutex sound. Decimals and texts that are dates are decoded here; what is rare
// (texts into numbers, out-of-range values) keeps the general conversion.
[[gnu::always_inline]] inline bool ReadInto(sqlite3_stmt* st, int col, RowSink& sink, Kind kind) {
  sqlite3_value* v = sqlite3_column_value(st, col);
  if (kind == Kind::Text) {
    // The text itself tells a null apart (a null pointer), which saves asking for the type.
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (p) sink.Text(col, std::string_view(p, std::size_t(sqlite3_value_bytes(v))));
    return true;
  }
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL) return true;  // the row's cells are null already
  switch (kind) {
    case Kind::Long:
    case Kind::Date:
      if (type == SQLITE_INTEGER) {
        sqlite3_int64 n = sqlite3_value_int64(v);
        if (n < INT32_MIN || n > INT32_MAX) return false;
        sink.Int(col, std::int32_t(n));
        return true;
      }
      if (kind == Kind::Date && type == SQLITE_TEXT) {
        std::optional<Date> d = DateOfSqlValue(v);
        if (!d) return false;
        sink.Int(col, d->jdn);
        return true;
      }
      break;
    case Kind::Number:
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sink.Double(col, sqlite3_value_double(v));
        return true;
      }
      break;
    case Kind::Decimal:
      if (type == SQLITE_INTEGER) {
        sink.Dec(col, Decimal::FromLong(sqlite3_value_int64(v)));
        return true;
      }
      if (type == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        if (!std::isfinite(d)) return false;
        sink.Dec(col, Decimal::FromDouble(d));
        return true;
      }
      break;
    default:
      break;
  }
  std::optional<Value> value = ReadColumn(st, col, kind);
  return value && sink.Set(col, *value);
}

class SqliteCursor final : public SqlCursor {
 public:
  explicit SqliteCursor(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~SqliteCursor() override { sqlite3_finalize(stmt_); }
  SqliteCursor(const SqliteCursor&) = delete;
  SqliteCursor& operator=(const SqliteCursor&) = delete;

  int ColumnCount() const override { return sqlite3_column_count(stmt_); }
  std::u16string ColumnName(int column) const override {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? U16(name) : std::u16string();
  }
  std::u16string DeclaredType(int column) const override {
    const char* type = sqlite3_column_decltype(stmt_, column);
    return type ? U16(type) : std::u16string();
  }
  StepResult Step(SqlStatus& status) override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return StepResult::Row;
    if (rc == SQLITE_DONE) return StepResult::Done;
    SetSqliteError(status, sqlite3_db_handle(stmt_), rc);
    return StepResult::Error;
  }
  std::optional<Value> Column(int column, Kind kind) const override {
    return ReadColumn(stmt_, column, kind);
  }
  StepResult ReadRows(std::span<const Kind> kinds, RowSink& sink, SqlStatus& status,
                      int& bad_column) override {
    const int n = static_cast<int>(kinds.size());
    for (;;) {
      const int rc = sqlite3_step(stmt_);
      if (rc == SQLITE_DONE) return StepResult::Done;
      if (rc != SQLITE_ROW) {
        SetSqliteError(status, sqlite3_db_handle(stmt_), rc);
        return StepResult::Error;
      }
      sink.NextRow();
      for (int c = 0; c < n; ++c) {
        if (!ReadInto(stmt_, c, sink, kinds[c])) {
          bad_column = c;
          return StepResult::Error;
        }
      }
    }
  }

 private:
  sqlite3_stmt* const stmt_;
};

// The kind a declared column type describes, by SQLite's own affinity words.
Kind KindOfDeclared(const char* decl) {
  if (!decl) return Kind::Number;
  std::string t;
  for (const char* p = decl; *p; ++p) t.push_back(static_cast<char>(std::tolower(*p)));
  if (t.find("datetime") != std::string::npos || t.find("timestamp") != std::string::npos)
    return Kind::DateTime;
  if (t.find("date") != std::string::npos) return Kind::Date;
  if (t.find("char") != std::string::npos || t.find("text") != std::string::npos ||
      t.find("clob") != std::string::npos)
    return Kind::Text;
  if (t.find("bool") != std::string::npos) return Kind::Boolean;
  if (t.find("int") != std::string::npos) return Kind::Long;
  if (t.find("dec") != std::string::npos || t.find("numeric") != std::string::npos)
    return Kind::Decimal;
  return Kind::Number;
}

// A fetched column as the database holds it.
Value StoredValue(sqlite3_stmt* stmt, int column, Kind declared) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const std::int64_t i = sqlite3_column_int64(stmt, column);
      if (i >= std::numeric_limits<std::int32_t>::min() &&
          i <= std::numeric_limits<std::int32_t>::max())
        return Value::Long(static_cast<std::int32_t>(i));
      return Value::Number(static_cast<double>(i));
    }
    case SQLITE_FLOAT: return Value::Number(sqlite3_column_double(stmt, column));
    case SQLITE_NULL: return Value::Null(declared);
    default: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      const int n = sqlite3_column_bytes(stmt, column);
      return Value::Text(Utf8ToUtf16(p ? std::string_view(p, n) : std::string_view()));
    }
  }
}

// A statement of the dynamic SQL areas, which are long-lived globals. The connection finalizes
// it when it closes, whoever still holds it: a connection with a statement alive would stay open
// as a zombie, keeping the file and its write-ahead log open with the log never folded back
// into the file.
class SqliteDynamic final : public SqlDynamicStatement {
 public:
  explicit SqliteDynamic(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~SqliteDynamic() override { sqlite3_finalize(stmt_); }
  SqliteDynamic(const SqliteDynamic&) = delete;
  SqliteDynamic& operator=(const SqliteDynamic&) = delete;

  void Finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }

  int Inputs() const override { return sqlite3_bind_parameter_count(stmt_); }
  std::vector<Kind> OutputKinds() const override {
    std::vector<Kind> kinds;
    const int outputs = sqlite3_column_count(stmt_);
    for (int i = 0; i < outputs; ++i)
      kinds.push_back(KindOfDeclared(sqlite3_column_decltype(stmt_, i)));
    return kinds;
  }
  bool Writes() const override { return !sqlite3_stmt_readonly(stmt_); }
  bool Open(SqlStatus&) override {
    sqlite3_reset(stmt_);
    return true;
  }
  int Fetch(SqlStatus& status, std::span<const Kind> declared, std::vector<Value>& row,
            std::vector<Kind>& described) override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) {
      status.SetOk(100, 0);
      return 100;
    }
    if (rc != SQLITE_ROW) {
      SetSqliteError(status, sqlite3_db_handle(stmt_), rc);
      return -1;
    }
    const int columns = sqlite3_column_count(stmt_);
    row.clear();
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) {
      const Kind kind = i < static_cast<int>(declared.size()) ? declared[i] : Kind::Number;
      row.push_back(StoredValue(stmt_, i, kind));
    }
    if (static_cast<int>(declared.size()) != columns) described = OutputKinds();
    return 0;
  }
  // Resetting ends the statement's read so that it holds no lock past CLOSE.
  void Close() override {
    if (stmt_) sqlite3_reset(stmt_);
  }
  void Release() override {}

 private:
  sqlite3_stmt* stmt_;
};

// SQLite keeps about 2 MB of a file's pages by default, so a run that passes over a large table
// many times reads every page again from the kernel on every pass. The connection may keep up to
// DORVEX_SQLITE_CACHE_MB megabytes (whole number, at most 65536; 0 keeps SQLite's default): as
// much as the file holds when it opens, never less than the default. Pages are only taken as
// they are read, so a small file costs no more than before.
constexpr long long kDefaultCacheBudgetMb = 256;
constexpr long long kSqliteDefaultCacheKb = 2000;

long long CacheBudgetKb() {
  const char* text = std::getenv("DORVEX_SQLITE_CACHE_MB");
  long long mb = kDefaultCacheBudgetMb;
  if (text && *text) {
    long long n = 0;
    for (const char* c = text; *c; ++c) {
      if (*c < '0' || *c > '9' || (n = n * 10 + (*c - '0')) > 65536) {
        n = kDefaultCacheBudgetMb;
        break;
      }
    }
    mb = n;
  }
  return mb * 1024;
}

// The page cache for a connection whose file holds `pages` pages of `page_size` bytes, in KiB.
long long CacheKb(long long pages, long long page_size) {
  const long long budget = CacheBudgetKb();
  if (budget == 0) return kSqliteDefaultCacheKb;
  const long long file_kb = pages * page_size / 1024 + 1;
  return std::max(kSqliteDefaultCacheKb, std::min(budget, file_kb));
}

long long PragmaInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  long long n = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

void SizePageCache(sqlite3* db) {
  const long long kb =
      CacheKb(PragmaInt(db, "PRAGMA page_count"), PragmaInt(db, "PRAGMA page_size"));
  const std::string sql = "PRAGMA cache_size = -" + std::to_string(kb);
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  // Within the same budget the file is read through a map of it: a page is then read where the
  // kernel keeps it, with no copy and no private memory, so that one pass over a large table
  // neither fills the cache above nor faults its pages in one by one. Pages a write changes are
  // still copied into the cache.
  const std::string map = "PRAGMA mmap_size = " + std::to_string(CacheBudgetKb() * 1024);
  sqlite3_exec(db, map.c_str(), nullptr, nullptr, nullptr);
}

// A file in WAL mode is read through an index beside it (FILE-shm) that a clerk who may not
// write the folder cannot create. Without a FILE-wal everything committed is in the file itself,
// which can then be read as it stands: without the index, without locks and without writing.
// (What a writer elsewhere commits meanwhile is not seen, as on a copy on read-only storage.)
bool IsUnloggedWalFileInReadOnlyFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK) == 0 || std::filesystem::exists(path + "-wal", ec)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char header[20] = {};
  const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
  std::fclose(f);
  return read && header[18] == 2 && header[19] == 2;  // the file's read and write versions: WAL
}

// `path` as a URI that opens the file read-only and as unchanging; every byte that could be read
// as part of the URI's syntax is escaped.
std::string ImmutableUri(const std::string& path) {
  std::string uri = path[0] == '/' ? "file://" : "file:";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri += ch;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?mode=ro&immutable=1";
}

// Opens `name` and reads its schema, so that a file that is no database fails here.
int OpenAndReadSchema(const std::string& name, int flags, int busy_timeout_ms, sqlite3** db) {
  int rc = sqlite3_open_v2(name.c_str(), db, flags, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(*db, 1);
    // From the first read on: another clerk may be holding the file while it changes its mode.
    sqlite3_busy_timeout(*db, busy_timeout_ms);
    // Opening is lazy; reading the schema now tells a file that is no database at Connect.
    rc = sqlite3_exec(*db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  }
  return rc;
}

class SqliteBackend final : public SqlBackend {
 public:
  SqliteBackend(sqlite3* db, SqlStatus& status) : db_(db), status_(status), bulk_(db) {}
  ~SqliteBackend() override { Close(); }
  SqliteBackend(const SqliteBackend&) = delete;
  SqliteBackend& operator=(const SqliteBackend&) = delete;

  sqlite3* db() const { return db_; }

  const SqlTraits& traits() const override { return SqliteTraits(); }
  void Close() override;
  void SetBusyTimeout(int milliseconds) override {
    if (db_) sqlite3_busy_timeout(db_, milliseconds);
  }
  std::int32_t Execute(std::u16string_view sql, std::span<const Value> host) override;
  std::int32_t SelectInto(std::u16string_view sql, std::span<const Value> host,
                          std::span<Value* const> targets) override;
  std::int32_t Begin() override {
    if (!EnsureTransaction(true)) return status_.SQLCode;
    status_.SetOk();
    return 0;
  }
  std::int32_t End(bool commit) override;
  bool InTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }
  bool EnsureTransaction(bool writes) override;
  std::unique_ptr<SqlCursor> OpenQuery(std::u16string_view sql,
                                       std::span<const Value> args) override;
  std::optional<std::vector<std::u16string>> ParameterNames(std::u16string_view sql) override;
  std::shared_ptr<SqlDynamicStatement> PrepareDynamic(std::u16string_view sql) override;
  SqlBulk& Bulk() override { return bulk_; }

 private:
  struct CachedStatement {
    StmtPtr stmt;
    Verb verb;
    int params;
  };
  // Prepares exactly one statement of `sql`, checked as Execute checks it (one statement,
  // parameter count `params` unless it is negative, valid UTF-16). Null with SQLCode -1.
  StmtPtr PrepareOne(std::u16string_view sql, int params);
  // The cached statement of `sql`, prepared and checked on first use; null (SQLCode -1) when
  // the text fails PrepareOne. Valid until the next call that may prepare.
  const CachedStatement* Cached(std::u16string_view sql);
  // What Execute and SelectInto open with: the cached statement of `sql`, as many parameters
  // as host values. Null (SQLCode -1) otherwise.
  const CachedStatement* Opening(std::u16string_view sql, std::size_t host_count);

  sqlite3* db_;
  SqlStatus& status_;
  std::unordered_map<std::u16string, CachedStatement, TextHash, std::equal_to<>> cache_;
  std::vector<std::weak_ptr<SqliteDynamic>> held_;
  SqliteBulk bulk_;
};

void SqliteBackend::Close() {
  if (!db_) return;
  // As the client's DISCONNECT does, what is pending is committed; what cannot be committed is
  // rolled back rather than left to the file's journal. Nothing goes into a damaged file.
  if (!sqlite3_get_autocommit(db_)) {
    if (status_.Damaged() || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  cache_.clear();
  for (const std::weak_ptr<SqliteDynamic>& w : held_) {
    if (const std::shared_ptr<SqliteDynamic> h = w.lock()) h->Finalize();
  }
  held_.clear();
  // close_v2: a query still alive keeps the connection as a zombie until it is destroyed; its
  // steps fail because the transaction object's generation has moved on.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteBackend::EnsureTransaction(bool writes) {
  if (!db_) {
    status_.SetError(u"not connected");
    return false;
  }
  if (writes && status_.Damaged()) {
    status_.SetError(DamagedText(status_), SQLITE_CORRUPT);
    return false;
  }
  if (!writes || !sqlite3_get_autocommit(db_)) return true;
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    SetSqliteError(status_, db_, rc);
    return false;
  }
  return true;
}

StmtPtr SqliteBackend::PrepareOne(std::u16string_view sql, int params) {
  if (!db_) {
    status_.SetError(u"not connected");
    return nullptr;
  }
  if (!IsWellFormedUtf16(sql)) {
    status_.SetError(u"the statement is not well-formed UTF-16");
    return nullptr;
  }
  if (sql.find(u'\0') != std::u16string_view::npos) {
    status_.SetError(u"the statement contains a NUL character");
    return nullptr;
  }
  const std::string text = Utf16ToUtf8(sql);
  const char* tail = nullptr;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()),
                              SQLITE_PREPARE_PERSISTENT, &raw, &tail);
  StmtPtr stmt(raw);
  if (rc != SQLITE_OK) {
    SetSqliteError(status_, db_, rc);
    return nullptr;
  }
  if (!stmt) {
    status_.SetError(u"empty statement");
    return nullptr;
  }
  // What follows the first statement must prepare to nothing: blanks, comments, semicolons.
  const char* const end = text.data() + text.size();
  while (tail && tail < end) {
    sqlite3_stmt* next = nullptr;
    const char* after = nullptr;
    rc = sqlite3_prepare_v3(db_, tail, static_cast<int>(end - tail), 0, &next, &after);
    const bool more = rc != SQLITE_OK || next != nullptr;
    sqlite3_finalize(next);
    if (more) {
      status_.SetError(u"only one statement is allowed; text follows the first statement");
      return nullptr;
    }
    if (after == tail) break;
    tail = after;
  }
  const int count = sqlite3_bind_parameter_count(stmt.get());
  if (params >= 0 && count != params) {
    status_.SetError(U16("the statement has " + std::to_string(count) + " parameters, " +
                         std::to_string(params) + " values were given"));
    return nullptr;
  }
  return stmt;
}

const SqliteBackend::CachedStatement* SqliteBackend::Cached(std::u16string_view sql) {
  if (auto it = cache_.find(sql); it != cache_.end()) return &it->second;
  StmtPtr stmt = PrepareOne(sql, -1);
  if (!stmt) return nullptr;
  if (cache_.size() >= kCacheLimit) cache_.clear();
  const int params = sqlite3_bind_parameter_count(stmt.get());
  const auto [it, inserted] =
      cache_.emplace(std::u16string(sql), CachedStatement{std::move(stmt), VerbOf(sql), params});
  return &it->second;
}

const SqliteBackend::CachedStatement* SqliteBackend::Opening(std::u16string_view sql,
                                                             std::size_t host_count) {
  const CachedStatement* cached = Cached(sql);
  if (!cached) return nullptr;
  if (cached->params != static_cast<int>(host_count)) {
    status_.SetError(U16("the statement has " + std::to_string(cached->params) + " parameters, " +
                         std::to_string(host_count) + " values were given"));
    return nullptr;
  }
  return cached;
}

std::int32_t SqliteBackend::Execute(std::u16string_view sql, std::span<const Value> host) {
  const CachedStatement* cached = Opening(sql, host.size());
  if (!cached) {
    // A change that does not even prepare (a column or table that is not there, a view that
    // cannot be written) is as lost as one the database refused when it ran.
    if (db_ && VerbOf(sql) == Verb::kChange) status_.RefusedChange(sql);
    return status_.SQLCode;
  }
  sqlite3_stmt* stmt = cached->stmt.get();
  // Transaction control goes through the same calls as sqlca.Commit() and Rollback(), so that
  // the open transaction is always the one this connection began. "ROLLBACK TO" a savepoint
  // keeps the transaction and runs as it is.
  switch (cached->verb) {
    case Verb::kCommit: return End(true);
    case Verb::kRollback: return End(false);
    case Verb::kBegin:
      // A script that opens a transaction itself may write in it; only the BEGIN can take the
      // write lock without the risk of an upgrade.
      return Begin();
    case Verb::kSavepoint:
      // A SAVEPOINT outside a transaction would open a deferred one of its own.
      if (Keywords(sql, 1)[0] == "savepoint" && !EnsureTransaction(true)) return status_.SQLCode;
      break;
    case Verb::kChange:
    case Verb::kOther:
      if (!EnsureTransaction(!sqlite3_stmt_readonly(stmt))) {
        // The write lock that did not come in time (or a damaged file) refuses the change.
        if (cached->verb == Verb::kChange) status_.RefusedChange(sql);
        return status_.SQLCode;
      }
      break;
  }

  ResetOnExit reset(stmt);
  if (!BindHost(status_, stmt, host, "host variable")) return status_.SQLCode;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    status_.SetOk(0, 1);
  } else if (rc == SQLITE_DONE) {
    if (sqlite3_column_count(stmt) > 0) {
      status_.SetOk(100, 0);
    } else if (cached->verb == Verb::kChange && !sqlite3_stmt_readonly(stmt)) {
      const int changes = sqlite3_changes(db_);
      // As the client's drivers report it: a change statement that matched no row is "not
      // found", which is no error.
      status_.SetOk(changes == 0 ? 100 : 0, changes);
    } else {
      status_.SetOk();
    }
  } else {
    SetSqliteError(status_, db_, rc);
    if (cached->verb == Verb::kChange) status_.RefusedChange(sql);
  }
  return status_.SQLCode;
}

std::int32_t SqliteBackend::SelectInto(std::u16string_view sql, std::span<const Value> host,
                                       std::span<Value* const> targets) {
  const CachedStatement* cached = Opening(sql, host.size());
  if (!cached) return status_.SQLCode;
  sqlite3_stmt* stmt = cached->stmt.get();
  const int columns = sqlite3_column_count(stmt);
  if (columns == 0 || !sqlite3_stmt_readonly(stmt)) {
    status_.SetError(u"SELECT INTO needs a statement that selects");
    return status_.SQLCode;
  }
  if (columns != static_cast<int>(targets.size())) {
    status_.SetError(U16("the statement selects " + std::to_string(columns) + " columns into " +
                         std::to_string(targets.size()) + " variables"));
    return status_.SQLCode;
  }
  for (Value* t : targets) {
    if (!t) {
      status_.SetError(u"missing INTO variable");
      return status_.SQLCode;
    }
  }
  if (!EnsureTransaction(false)) return status_.SQLCode;

  ResetOnExit reset(stmt);
  if (!BindHost(status_, stmt, host, "host variable")) return status_.SQLCode;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) {
    status_.SetOk(100, 0);
    return status_.SQLCode;
  }
  if (rc != SQLITE_ROW) {
    SetSqliteError(status_, db_, rc);
    return status_.SQLCode;
  }
  std::vector<Value> row;
  row.reserve(columns);
  for (int i = 0; i < columns; ++i) {
    std::optional<Value> v = ReadColumn(stmt, i, targets[i]->kind());
    if (!v) {
      status_.SetError(U16("column " + std::to_string(i + 1) + " cannot be read as " +
                           Utf16ToUtf8(KindName(targets[i]->kind()))));
      return status_.SQLCode;
    }
    row.push_back(std::move(*v));
  }
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    status_.SetError(u"SELECT INTO returned more than one row");
    return status_.SQLCode;
  }
  if (rc != SQLITE_DONE) {
    SetSqliteError(status_, db_, rc);
    return status_.SQLCode;
  }
  for (int i = 0; i < columns; ++i) *targets[i] = std::move(row[i]);
  status_.SetOk(0, 1);
  return status_.SQLCode;
}

std::int32_t SqliteBackend::End(bool commit) {
  if (!db_) {
    status_.SetError(u"not connected");
    return status_.SQLCode;
  }
  if (sqlite3_get_autocommit(db_)) {
    status_.SetOk();
    return 0;
  }
  if (status_.Damaged() && commit) {
    // What the transaction changed in a file found damaged is not kept.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    status_.SetError(DamagedText(status_), SQLITE_CORRUPT);
    status_.RefusedChange(u"COMMIT");
    return status_.SQLCode;
  }
  const int rc = sqlite3_exec(db_, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    SetSqliteError(status_, db_, rc);
    if (commit) {
      // A refused COMMIT (a deferred constraint, a full disk) may leave the transaction open,
      // holding the write lock, and every later save of the run would land in it and be refused
      // again. It ends as on the server: rolled back.
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      status_.RefusedChange(u"COMMIT");
    }
    return status_.SQLCode;
  }
  status_.SetOk();
  return 0;
}

std::unique_ptr<SqlCursor> SqliteBackend::OpenQuery(std::u16string_view sql,
                                                    std::span<const Value> args) {
  StmtPtr stmt = PrepareOne(sql, static_cast<int>(args.size()));
  if (!stmt) return nullptr;
  sqlite3_stmt* raw = stmt.get();
  // Transaction control is "read-only" to SQLite too; a query must also return columns.
  if (sqlite3_column_count(raw) == 0 || !sqlite3_stmt_readonly(raw)) {
    status_.SetError(u"a retrieval runs only a read-only query");
    return nullptr;
  }
  if (!BindHost(status_, raw, args, "retrieval argument")) return nullptr;
  if (!EnsureTransaction(false)) return nullptr;
  status_.SetOk();
  return std::make_unique<SqliteCursor>(stmt.release());
}

std::optional<std::vector<std::u16string>> SqliteBackend::ParameterNames(std::u16string_view sql) {
  StmtPtr stmt = PrepareOne(sql, -1);
  if (!stmt) return std::nullopt;
  std::vector<std::u16string> names;
  const int count = sqlite3_bind_parameter_count(stmt.get());
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(stmt.get(), i);
    names.push_back(name ? U16(name) : u"?");
  }
  status_.SetOk();
  return names;
}

std::shared_ptr<SqlDynamicStatement> SqliteBackend::PrepareDynamic(std::u16string_view sql) {
  StmtPtr stmt = PrepareOne(sql, -1);
  if (!stmt) return nullptr;
  std::erase_if(held_, [](const std::weak_ptr<SqliteDynamic>& w) { return w.expired(); });
  auto h = std::make_shared<SqliteDynamic>(stmt.release());
  held_.push_back(h);
  return h;
}

}  // namespace

const SqlTraits& SqliteTraits() {
  static const SqlTraits traits = [] {
    SqlTraits t;
    t.lexis.bracket_names = true;
    t.is_file = true;
    t.functions_in_schema = false;
    return t;
  }();
  return traits;
}

std::unique_ptr<SqlBackend> OpenSqlite(const std::string& path, bool create, int busy_timeout_ms,
                                       SqlStatus& status) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    status.SetError(u"no database file named");
    return nullptr;
  }
  sqlite3* db = nullptr;
  // A path is a file name, whatever it looks like: the library may be built to read "file:"
  // names as URIs with options, which "./" in front turns back into a plain relative name.
  const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = OpenAndReadSchema(name, flags, busy_timeout_ms, &db);
  if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) {
    if (IsUnloggedWalFileInReadOnlyFolder(path)) {
      sqlite3_close_v2(db);
      db = nullptr;
      rc = OpenAndReadSchema(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             busy_timeout_ms, &db);
    }
  }
  if (rc == SQLITE_OK) rc = RegisterSqlFunctions(db);
  // Kept in the file once set. A file that cannot change its mode (read-only, in memory) keeps
  // its own: writers still take the lock first, so clerks only wait longer for each other.
  if (rc == SQLITE_OK) sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) SizePageCache(db);
  if (rc != SQLITE_OK) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    status.SetError(U16(std::string("cannot open database: ") + (msg ? msg : "")), rc);
    sqlite3_close_v2(db);
    return nullptr;
  }
  return std::make_unique<SqliteBackend>(db, status);
}

sqlite3* SqliteHandleOf(const SqlBackend* backend) {
  const auto* s = dynamic_cast<const SqliteBackend*>(backend);
  return s ? s->db() : nullptr;
}

}  // namespace pb
