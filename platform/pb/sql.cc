// The transaction object over SQLite (see sql.h).
//
// SQLite runs in autocommit mode by itself; the client's connection does not. So every statement
// that writes first makes sure a transaction is open, and only Commit() and Rollback() end it.
// Transaction-control texts sent through Execute are routed to the same calls, so that a
// script's "commit" and sqlca.Commit() cannot disagree about what is open.
//
// Several clerks share one file. A transaction that read first and writes later would have to
// upgrade its read lock, and in WAL mode that fails at once, without waiting, as soon as another
// clerk has committed in between; two such clerks can deadlock in any journal mode. So the write
// lock is taken by the BEGIN itself (IMMEDIATE), which waits its turn through the busy timeout,
// and a read outside a writing transaction opens none: it sees what is committed when it runs, as
// the client's server shows its clerks at its default isolation, and holds nothing once it ends.
// The file runs in WAL mode, where readers and the one writer do not block each other.
//
// Statements are checked before they run: one statement per text (the tail after it must be
// blank or comments), as many parameters as host variables, no unpaired surrogate, no NUL. A
// text that fails any check never reaches sqlite3_step.
#include "platform/pb/sql.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/pb/pg_session.h"
#include "platform/pb/sql_functions.h"
#include "platform/pb/sql_verb.h"
#include "platform/pb/sql_values.h"
#include "platform/pb/utf.h"

namespace pb {
namespace {

// The cache holds the statements of a session's fixed texts; a program that builds texts
// without end must not grow it without end either, so it is emptied when full.
constexpr std::size_t kCacheLimit = 256;

std::u16string U16(std::string_view utf8) { return Utf8ToUtf16(utf8); }

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

// The first `count` keywords of a statement, ASCII lower-cased, skipping blanks, comments and
// opening parentheses in front of each.
std::vector<std::string> Keywords(std::u16string_view s, int count) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (static_cast<int>(words.size()) < count) {
    while (i < s.size()) {
      if (IsSpace(s[i]) || s[i] == u'(') {
        ++i;
      } else if (s.substr(i, 2) == u"--") {
        while (i < s.size() && s[i] != u'\n') ++i;
      } else if (s.substr(i, 2) == u"/*") {
        const std::size_t end = s.find(u"*/", i + 2);
        i = end == std::u16string_view::npos ? s.size() : end + 2;
      } else {
        break;
      }
    }
    std::string word;
    while (i < s.size() && ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'A' && s[i] <= u'Z'))) {
      word.push_back(static_cast<char>(s[i] | 0x20));
      ++i;
    }
    if (word.empty()) break;
    words.push_back(std::move(word));
  }
  words.resize(count);
  return words;
}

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

}  // namespace

Verb VerbOf(std::u16string_view sql) {
  const std::vector<std::string> w = Keywords(sql, 3);
  if (w[0] == "commit" || w[0] == "end") return Verb::kCommit;
  if (w[0] == "rollback") {
    const bool to = w[1] == "to" || (w[1] == "transaction" && w[2] == "to");
    return to ? Verb::kSavepoint : Verb::kRollback;
  }
  if (w[0] == "begin") return Verb::kBegin;
  if (w[0] == "savepoint" || w[0] == "release") return Verb::kSavepoint;
  if (w[0] == "insert" || w[0] == "update" || w[0] == "delete" || w[0] == "replace" ||
      w[0] == "with")
    return Verb::kChange;
  return Verb::kOther;
}

// Looked up by the caller's view, so that a cache hit costs no copy of the text.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const {
    return std::hash<std::u16string_view>()(s);
  }
};

struct Transaction::CachedStatement {
  StmtPtr stmt;
  Verb verb;
  int params;
};

struct Transaction::Cache {
  std::unordered_map<std::u16string, CachedStatement, TextHash, std::equal_to<>> statements;
};

// --- Query ------------------------------------------------------------------------------------

Query::Query(Transaction* owner, sqlite3_stmt* stmt, std::uint64_t generation)
    : owner_(owner), stmt_(stmt), generation_(generation) {}

Query::Query(Transaction* owner, PgRows rows, std::uint64_t generation)
    : owner_(owner), pg_(std::make_unique<PgRows>(std::move(rows))), generation_(generation) {}

Query::Query(Query&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      pg_(std::move(other.pg_)),
      generation_(other.generation_),
      failed_(other.failed_),
      done_(other.done_) {}

Query& Query::operator=(Query&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    owner_ = std::exchange(other.owner_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    pg_ = std::move(other.pg_);
    generation_ = other.generation_;
    failed_ = other.failed_;
    done_ = other.done_;
  }
  return *this;
}

Query::~Query() {
  if (stmt_) sqlite3_finalize(stmt_);
}

int Query::ColumnCount() const {
  if (pg_) return PQnfields(pg_->result.get());
  return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

std::u16string Query::ColumnName(int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  if (pg_) return U16(PQfname(pg_->result.get(), column));
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? U16(name) : std::u16string();
}

std::u16string Query::DeclaredType(int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  if (pg_) return PgTypeName(PQftype(pg_->result.get(), column));
  const char* type = sqlite3_column_decltype(stmt_, column);
  return type ? U16(type) : std::u16string();
}

StepResult Query::Step() {
  if (failed_ || (!stmt_ && !pg_)) return StepResult::Error;
  // SQLite would start a finished statement over; a finished query stays finished.
  if (done_) {
    if (owner_) owner_->SetOk(100, 0);
    return StepResult::Done;
  }
  if (!owner_ || !owner_->IsConnected() || owner_->generation() != generation_) {
    failed_ = true;
    if (owner_) owner_->SetError(u"not connected");
    return StepResult::Error;
  }
  if (pg_) {
    // The rows came with the open; stepping walks them.
    if (++pg_->row < pg_->rows) return StepResult::Row;
    done_ = true;
    owner_->SetOk(100, 0);
    return StepResult::Done;
  }
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return StepResult::Row;
  if (rc == SQLITE_DONE) {
    done_ = true;
    owner_->SetOk(100, 0);
    return StepResult::Done;
  }
  failed_ = true;
  owner_->SetSqliteError(rc);
  return StepResult::Error;
}

std::optional<Value> Query::Column(int column, Kind kind) const {
  if (column < 0 || column >= ColumnCount()) return std::nullopt;
  if (pg_) {
    const int row = pg_->row;
    if (row < 0 || row >= pg_->rows) return std::nullopt;
    const pg_result* r = pg_->result.get();
    return ReadPgCell(PQgetvalue(r, row, column), PQgetlength(r, row, column),
                      PQgetisnull(r, row, column) != 0, PQftype(r, column), kind);
  }
  return ReadColumn(stmt_, column, kind);
}

// --- Transaction ------------------------------------------------------------------------------

namespace {

constexpr int kDefaultBusyTimeoutMs = 10000;

// The office sets how long a clerk waits for another clerk's write in DORVEX_SQLITE_BUSY_TIMEOUT_MS
// (milliseconds, 0 = do not wait); anything but a whole number up to a day keeps the default.
int BusyTimeoutSetting() {
  const char* text = std::getenv("DORVEX_SQLITE_BUSY_TIMEOUT_MS");
  if (!text || !*text) return kDefaultBusyTimeoutMs;
  long ms = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return kDefaultBusyTimeoutMs;
    ms = ms * 10 + (*c - '0');
    if (ms > 86'400'000) return kDefaultBusyTimeoutMs;
  }
  return static_cast<int>(ms);
}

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

}  // namespace

Transaction::Transaction()
    : busy_timeout_ms_(BusyTimeoutSetting()), cache_(std::make_unique<Cache>()) {}

Transaction::~Transaction() { Disconnect(); }

void Transaction::SetOk(std::int32_t code, std::int32_t nrows) {
  SQLCode = code;
  SQLNRows = nrows;
  SQLDBCode = 0;
  SQLErrText.clear();
}

void Transaction::SetError(std::u16string text, std::int32_t dbcode) {
  SQLCode = -1;
  SQLNRows = 0;
  SQLDBCode = dbcode;
  SQLErrText = std::move(text);
}

void Transaction::SetSqliteError(int rc) {
  const char* msg = db_ && sqlite3_errcode(db_) != SQLITE_OK ? sqlite3_errmsg(db_)
                                                              : sqlite3_errstr(rc);
  SetError(U16(msg ? msg : "database error"), rc);
  const int primary = rc & 0xff;
  if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && !damaged_) damaged_ = SQLErrText;
}

bool Transaction::ConnectionLost() const { return pg_ && pg_->Lost(); }

std::int32_t Transaction::Connect(const std::string& path, bool create) {
  Disconnect();
  damaged_.reset();
  if (IsPostgresConnectionText(path)) {
    pg_ = PgSession::Open(path, *this, busy_timeout_ms_);
    if (!pg_) return -1;
    ++generation_;
    SetOk();
    return 0;
  }
  if (path.empty() || path.find('\0') != std::string::npos) {
    SetError(u"no database file named");
    return -1;
  }
  sqlite3* db = nullptr;
  // A path is a file name, whatever it looks like: the library may be built to read "file:"
  // names as URIs with options, which "./" in front turns back into a plain relative name.
  const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = OpenAndReadSchema(name, flags, busy_timeout_ms_, &db);
  if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) {
    if (IsUnloggedWalFileInReadOnlyFolder(path)) {
      sqlite3_close_v2(db);
      db = nullptr;
      rc = OpenAndReadSchema(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             busy_timeout_ms_, &db);
    }
  }
  if (rc == SQLITE_OK) rc = RegisterSqlFunctions(db);
  // Kept in the file once set. A file that cannot change its mode (read-only, in memory) keeps
  // its own: writers still take the lock first, so clerks only wait longer for each other.
  if (rc == SQLITE_OK) sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) SizePageCache(db);
  if (rc != SQLITE_OK) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    SetError(U16(std::string("cannot open database: ") + (msg ? msg : "")), rc);
    sqlite3_close_v2(db);
    return -1;
  }
  db_ = db;
  ++generation_;
  SetOk();
  return 0;
}

void Transaction::Disconnect() {
  if (pg_) {
    pg_->Finish();
    pg_.reset();
    ++generation_;
    return;
  }
  if (!db_) return;
  // As the client's DISCONNECT does, what is pending is committed; what cannot be committed is
  // rolled back rather than left to the file's journal. Nothing goes into a damaged file.
  if (!sqlite3_get_autocommit(db_)) {
    if (damaged_ || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  cache_->statements.clear();
  for (const std::weak_ptr<HeldStatement>& w : held_) {
    if (const std::shared_ptr<HeldStatement> h = w.lock()) {
      sqlite3_finalize(h->stmt);
      h->stmt = nullptr;
    }
  }
  held_.clear();
  // close_v2: a Query still alive keeps the connection as a zombie until it is destroyed; its
  // steps fail because the generation has moved on.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  ++generation_;
}

Transaction::HeldStatement::~HeldStatement() { sqlite3_finalize(stmt); }

std::shared_ptr<Transaction::HeldStatement> Transaction::Hold(sqlite3_stmt* stmt) {
  std::erase_if(held_, [](const std::weak_ptr<HeldStatement>& w) { return w.expired(); });
  auto h = std::make_shared<HeldStatement>(stmt);
  held_.push_back(h);
  return h;
}

void Transaction::SetBusyTimeout(int milliseconds) {
  busy_timeout_ms_ = milliseconds < 0 ? 0 : milliseconds;
  if (db_) sqlite3_busy_timeout(db_, busy_timeout_ms_);
  if (pg_) pg_->SetLockTimeout(*this, busy_timeout_ms_);
}

bool Transaction::InTransaction() const {
  if (pg_) return pg_->InTransaction();
  return db_ && !sqlite3_get_autocommit(db_);
}

bool Transaction::EnsureTransaction(bool writes) {
  if (pg_) return pg_->EnsureTransaction(*this);
  if (!db_) {
    SetError(u"not connected");
    return false;
  }
  if (writes && damaged_) {
    SetError(u"the database is damaged (" + *damaged_ + u"): nothing is written into it",
             SQLITE_CORRUPT);
    return false;
  }
  if (!writes || !sqlite3_get_autocommit(db_)) return true;
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    SetSqliteError(rc);
    return false;
  }
  return true;
}

sqlite3_stmt* Transaction::PrepareOne(std::u16string_view sql, int params) {
  if (!db_) {
    if (pg_) {
      SetError(u"not a SQLite connection");
      return nullptr;
    }
    SetError(u"not connected");
    return nullptr;
  }
  if (!IsWellFormedUtf16(sql)) {
    SetError(u"the statement is not well-formed UTF-16");
    return nullptr;
  }
  if (sql.find(u'\0') != std::u16string_view::npos) {
    SetError(u"the statement contains a NUL character");
    return nullptr;
  }
  const std::string text = Utf16ToUtf8(sql);
  const char* tail = nullptr;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()),
                              SQLITE_PREPARE_PERSISTENT, &raw, &tail);
  StmtPtr stmt(raw);
  if (rc != SQLITE_OK) {
    SetSqliteError(rc);
    return nullptr;
  }
  if (!stmt) {
    SetError(u"empty statement");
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
      SetError(u"only one statement is allowed; text follows the first statement");
      return nullptr;
    }
    if (after == tail) break;
    tail = after;
  }
  const int count = sqlite3_bind_parameter_count(stmt.get());
  if (params >= 0 && count != params) {
    SetError(U16("the statement has " + std::to_string(count) + " parameters, " +
                 std::to_string(params) + " values were given"));
    return nullptr;
  }
  return stmt.release();
}

const Transaction::CachedStatement* Transaction::Cached(std::u16string_view sql) {
  auto& map = cache_->statements;
  if (auto it = map.find(sql); it != map.end()) return &it->second;
  sqlite3_stmt* stmt = PrepareOne(sql, -1);
  if (!stmt) return nullptr;
  if (map.size() >= kCacheLimit) map.clear();
  const auto [it, inserted] = map.emplace(
      std::u16string(sql),
      CachedStatement{StmtPtr(stmt), VerbOf(sql), sqlite3_bind_parameter_count(stmt)});
  return &it->second;
}

namespace {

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

}  // namespace

const Transaction::CachedStatement* Transaction::Opening(std::u16string_view sql,
                                                        std::size_t host_count) {
  if (!db_) {
    SetError(u"not connected");
    return nullptr;
  }
  const CachedStatement* cached = Cached(sql);
  if (!cached) return nullptr;
  if (cached->params != static_cast<int>(host_count)) {
    SetError(U16("the statement has " + std::to_string(cached->params) + " parameters, " +
                 std::to_string(host_count) + " values were given"));
    return nullptr;
  }
  return cached;
}

bool Transaction::BindHost(sqlite3_stmt* stmt, std::span<const Value> host, const char* what) {
  int bad = 0;
  const int rc = BindAll(stmt, host, bad);
  if (rc == SQLITE_OK) return true;
  SetError(U16(rc == SQLITE_MISUSE
                   ? std::string(what) + " " + std::to_string(bad) + " is not well-formed UTF-16"
                   : std::string(sqlite3_errstr(rc))),
           rc);
  return false;
}

void Transaction::RefusedChange(std::u16string_view sql) {
  if (write_failure_hook_) write_failure_hook_(sql, SQLErrText);
}

std::int32_t Transaction::Execute(std::u16string_view sql, std::span<const Value> host) {
  if (pg_) {
    // A script's COMMIT is a commit like sqlca.Commit(), told of when refused.
    switch (VerbOf(sql)) {
      case Verb::kCommit: return Commit();
      case Verb::kRollback: return Rollback();
      default: break;
    }
    const std::int32_t rc = pg_->Execute(*this, sql, host);
    if (rc == -1 && VerbOf(sql) == Verb::kChange) RefusedChange(sql);
    return rc;
  }
  const CachedStatement* cached = Opening(sql, host.size());
  if (!cached) {
    // A change that does not even prepare (a column or table that is not there, a view that
    // cannot be written) is as lost as one the database refused when it ran.
    if (db_ && VerbOf(sql) == Verb::kChange) RefusedChange(sql);
    return SQLCode;
  }
  sqlite3_stmt* stmt = cached->stmt.get();
  // Transaction control goes through the same calls as sqlca.Commit() and Rollback(), so that
  // the open transaction is always the one this object began. "ROLLBACK TO" a savepoint keeps
  // the transaction and runs as it is.
  switch (cached->verb) {
    case Verb::kCommit:
      return Commit();
    case Verb::kRollback:
      return Rollback();
    case Verb::kBegin:
      // A script that opens a transaction itself may write in it; only the BEGIN can take the
      // write lock without the risk of an upgrade.
      if (!EnsureTransaction(true)) return SQLCode;
      SetOk();
      return 0;
    case Verb::kSavepoint:
      // A SAVEPOINT outside a transaction would open a deferred one of its own.
      if (Keywords(sql, 1)[0] == "savepoint" && !EnsureTransaction(true)) return SQLCode;
      break;
    case Verb::kChange:
    case Verb::kOther:
      if (!EnsureTransaction(!sqlite3_stmt_readonly(stmt))) {
        // The write lock that did not come in time (or a damaged file) refuses the change.
        if (cached->verb == Verb::kChange) RefusedChange(sql);
        return SQLCode;
      }
      break;
  }

  ResetOnExit reset(stmt);
  if (!BindHost(stmt, host, "host variable")) return SQLCode;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    SetOk(0, 1);
  } else if (rc == SQLITE_DONE) {
    if (sqlite3_column_count(stmt) > 0) {
      SetOk(100, 0);
    } else if (cached->verb == Verb::kChange && !sqlite3_stmt_readonly(stmt)) {
      const int changes = sqlite3_changes(db_);
      // As the client's drivers report it: a change statement that matched no row is "not
      // found", which is no error.
      SetOk(changes == 0 ? 100 : 0, changes);
    } else {
      SetOk();
    }
  } else {
    SetSqliteError(rc);
    if (cached->verb == Verb::kChange) RefusedChange(sql);
  }
  return SQLCode;
}

std::int32_t Transaction::SelectInto(std::u16string_view sql, std::span<const Value> host,
                                     std::span<Value* const> targets) {
  if (pg_) return pg_->SelectInto(*this, sql, host, targets);
  const CachedStatement* cached = Opening(sql, host.size());
  if (!cached) return SQLCode;
  sqlite3_stmt* stmt = cached->stmt.get();
  const int columns = sqlite3_column_count(stmt);
  if (columns == 0 || !sqlite3_stmt_readonly(stmt)) {
    SetError(u"SELECT INTO needs a statement that selects");
    return SQLCode;
  }
  if (columns != static_cast<int>(targets.size())) {
    SetError(U16("the statement selects " + std::to_string(columns) + " columns into " +
                 std::to_string(targets.size()) + " variables"));
    return SQLCode;
  }
  for (Value* t : targets) {
    if (!t) {
      SetError(u"missing INTO variable");
      return SQLCode;
    }
  }
  if (!EnsureTransaction(false)) return SQLCode;

  ResetOnExit reset(stmt);
  if (!BindHost(stmt, host, "host variable")) return SQLCode;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) {
    SetOk(100, 0);
    return SQLCode;
  }
  if (rc != SQLITE_ROW) {
    SetSqliteError(rc);
    return SQLCode;
  }
  std::vector<Value> row;
  row.reserve(columns);
  for (int i = 0; i < columns; ++i) {
    std::optional<Value> v = ReadColumn(stmt, i, targets[i]->kind());
    if (!v) {
      SetError(U16("column " + std::to_string(i + 1) + " cannot be read as " +
                   Utf16ToUtf8(KindName(targets[i]->kind()))));
      return SQLCode;
    }
    row.push_back(std::move(*v));
  }
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    SetError(u"SELECT INTO returned more than one row");
    return SQLCode;
  }
  if (rc != SQLITE_DONE) {
    SetSqliteError(rc);
    return SQLCode;
  }
  for (int i = 0; i < columns; ++i) *targets[i] = std::move(row[i]);
  SetOk(0, 1);
  return SQLCode;
}

std::int32_t Transaction::EndTransaction(const char* verb) {
  if (pg_) {
    const bool commit = std::string_view(verb) == "COMMIT";
    const std::int32_t rc = pg_->End(*this, commit);
    if (rc == -1 && commit) RefusedChange(u"COMMIT");
    return rc;
  }
  if (!db_) {
    SetError(u"not connected");
    return SQLCode;
  }
  if (sqlite3_get_autocommit(db_)) {
    SetOk();
    return 0;
  }
  if (damaged_ && verb == std::string_view("COMMIT")) {
    // What the transaction changed in a file found damaged is not kept.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    SetError(u"the database is damaged (" + *damaged_ + u"): nothing is written into it",
             SQLITE_CORRUPT);
    RefusedChange(u"COMMIT");
    return SQLCode;
  }
  const int rc = sqlite3_exec(db_, verb, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    SetSqliteError(rc);
    if (verb == std::string_view("COMMIT")) {
      // A refused COMMIT (a deferred constraint, a full disk) may leave the transaction open,
      // holding the write lock, and every later save of the run would land in it and be refused
      // again. It ends as on the server: rolled back.
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      RefusedChange(u"COMMIT");
    }
    return SQLCode;
  }
  SetOk();
  return 0;
}

std::int32_t Transaction::Commit() { return EndTransaction("COMMIT"); }

std::int32_t Transaction::Rollback() { return EndTransaction("ROLLBACK"); }

std::optional<Query> Transaction::OpenQuery(std::u16string_view sql,
                                            std::span<const Value> args) {
  if (pg_) {
    std::optional<PgRows> rows = pg_->Query(*this, sql, args);
    if (!rows) return std::nullopt;
    return Query(this, std::move(*rows), generation_);
  }
  sqlite3_stmt* raw = PrepareOne(sql, static_cast<int>(args.size()));
  if (!raw) return std::nullopt;
  StmtPtr stmt(raw);
  // Transaction control is "read-only" to SQLite too; a query must also return columns.
  if (sqlite3_column_count(raw) == 0 || !sqlite3_stmt_readonly(raw)) {
    SetError(u"a retrieval runs only a read-only query");
    return std::nullopt;
  }
  if (!BindHost(raw, args, "retrieval argument")) return std::nullopt;
  if (!EnsureTransaction(false)) return std::nullopt;
  SetOk();
  return Query(this, stmt.release(), generation_);
}

std::optional<std::vector<std::u16string>> Transaction::ParameterNames(std::u16string_view sql) {
  if (pg_) return pg_->ParameterNames(*this, sql);
  sqlite3_stmt* raw = PrepareOne(sql, -1);
  if (!raw) return std::nullopt;
  StmtPtr stmt(raw);
  std::vector<std::u16string> names;
  const int count = sqlite3_bind_parameter_count(raw);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(raw, i);
    names.push_back(name ? U16(name) : u"?");
  }
  SetOk();
  return names;
}

}  // namespace pb
