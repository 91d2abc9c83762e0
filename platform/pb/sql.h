// The runtime's transaction object (`sqlca` is one) over the client's database: an embedded
// SQLite file, or the office's PostgreSQL server (pg_session.h), chosen by the connection text.
//
// It behaves as the client's connection does with AutoCommit off: the first statement that
// writes after Connect, Commit or Rollback opens a transaction, which stays open until Commit()
// or Rollback(). It takes the write lock at once, waiting up to the busy timeout for another
// connection's write to end; a read outside it opens no transaction and sees what is committed.
// Every call answers through SQLCode (0 ok, 100 no row, -1 error), SQLNRows and SQLErrText; none
// throws. Host variables are always bound as parameters, never spliced into the text, and a call
// runs exactly one statement.
//
// Both backends give the same statements the same results; the PostgreSQL one rewrites what
// that server reads differently (pg_dialect.h). Embedded statements go through a cache of prepared statements keyed by their text, because the
// DataWindow engine's Update sends the same UPDATE once per changed row and preparing it each time
// would cost more than running it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pb {

class Transaction;
class PgSession;
struct PgRows;

// One step of a query.
enum class StepResult { Row, Done, Error };

// A prepared read-only query opened by Transaction::OpenQuery, stepped by its user. Move-only;
// finalizes its statement when destroyed. It may outlive Disconnect() (its steps then fail), but
// REQUIRES the Transaction object itself to outlive it.
class Query {
 public:
  Query(Query&&) noexcept;
  Query& operator=(Query&&) noexcept;
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();

  int ColumnCount() const;
  // Column names and declared types ("char(100)", "integer"; "" for an expression), 0-based.
  std::u16string ColumnName(int column) const;
  std::u16string DeclaredType(int column) const;

  // Row: the row's columns can be read through stmt(). Done: no more rows (SQLCode 100); later
  // steps keep answering Done. Error: SQLCode -1 and SQLErrText set on the transaction; later
  // steps keep answering Error.
  StepResult Step();

  // The raw statement for fast column reads (sqlite3_column_*) between Step() calls; null on
  // PostgreSQL. Owned by the Query; do not finalize, reset or rebind it.
  sqlite3_stmt* stmt() const { return stmt_; }

  // Reads column `column` of the current row converted to `kind` (see ReadColumn).
  std::optional<Value> Column(int column, Kind kind) const;

 private:
  friend class Transaction;
  Query(Transaction* owner, sqlite3_stmt* stmt, std::uint64_t generation);
  Query(Transaction* owner, PgRows rows, std::uint64_t generation);

  Transaction* owner_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::unique_ptr<PgRows> pg_;  // the rows of a PostgreSQL query, all fetched at open
  std::uint64_t generation_ = 0;  // the connection it was prepared on
  bool failed_ = false;
  bool done_ = false;
};

class Transaction {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Connects to the database that `text` names: a PostgreSQL connection text
  // (IsPostgresConnectionText: "postgresql://...", "host=... dbname=...") opens a session on
  // that server; anything else is the SQLite file at that path (created when `create`;
  // ":memory:" for a private in-memory database), with the runtime's SQL functions registered.
  // A connected object disconnects first. Returns 0, or -1 with SQLErrText, which never shows a
  // password of the text.
  std::int32_t Connect(const std::string& text, bool create = false);
  // Commits what is pending (rolls it back when the commit fails), as the client's DISCONNECT
  // does, and closes. Harmless when not connected.
  void Disconnect();
  bool IsConnected() const { return db_ != nullptr || pg_ != nullptr; }
  // True while connected to a PostgreSQL server.
  bool IsPostgres() const { return pg_ != nullptr; }
  // True once the server's connection is gone (every later call fails); false on SQLite.
  bool ConnectionLost() const;
  // Set once the SQLite database answered that it is damaged (SQLITE_CORRUPT, SQLITE_NOTADB),
  // with its words, until the next Connect. From then on every write is refused: a damaged file
  // must not be written into, and nothing read from it can be trusted.
  const std::optional<std::u16string>& Damaged() const { return damaged_; }

  // How long a statement waits for a lock held by another connection before it fails with -1,
  // on either backend (on PostgreSQL the session's lock_timeout). Default:
  // DORVEX_SQLITE_BUSY_TIMEOUT_MS from the environment, else 10000.
  void SetBusyTimeout(int milliseconds);
  int BusyTimeout() const { return busy_timeout_ms_; }
  // A SQLite connection keeps up to DORVEX_SQLITE_CACHE_MB megabytes of the file's pages (default
  // 256; 0 keeps SQLite's own 2 MB): as much as the file holds when it connects, never less than
  // SQLite's own. It reads the file's first as many megabytes through a map of the file (0: none).

  // Told of every change statement (INSERT, UPDATE, DELETE) and every COMMIT that the database
  // refused, with the statement's text and the error, after SQLCode is set, whatever step
  // refused it: the statement's preparing, the BEGIN that takes the write lock for it, the
  // statement itself, the COMMIT. Scripts often go on without looking at SQLCode; a front that
  // must say what was not saved listens here. One listener; {} removes it.
  using WriteFailureHook = std::function<void(std::u16string_view sql, std::u16string_view error)>;
  void SetWriteFailureHook(WriteFailureHook hook) { write_failure_hook_ = std::move(hook); }
  // Tells the write-failure hook that `sql` (a change, or "COMMIT") was refused with SQLErrText.
  // Public for the refusals a caller finds itself: an update of a DataWindow whose row no longer
  // matches what was retrieved ran without error but changed nothing.
  void RefusedChange(std::u16string_view sql);

  std::int32_t SQLCode = 0;   // 0 ok, 100 no row, -1 error
  std::int32_t SQLNRows = 0;  // rows changed, or rows fetched
  std::u16string SQLErrText;  // empty after success
  std::int32_t SQLDBCode = 0; // the database's own result code of the last error

  // Runs one embedded statement with `host` bound to its parameters in order. Returns SQLCode:
  // 0 (SQLNRows = rows changed; 1 for a SELECT that gave a row), 100 when an INSERT, UPDATE or
  // DELETE changed no row or a SELECT gave none (no error), -1 on error. Errors: not
  // connected, empty text, text after the first statement, a parameter count other than
  // host.size(), malformed UTF-16 in the text or a host text, anything the database refuses.
  // COMMIT / ROLLBACK / BEGIN texts act as Commit() / Rollback() / nothing-pending begin.
  std::int32_t Execute(std::u16string_view sql, std::span<const Value> host = {});

  // Singleton SELECT ... INTO: the statement's columns go to *targets[i], converted to each
  // target's kind (a null column gives a null of that kind). 0 on success; 100 when there is no
  // row; -1 when there is more than one row, a column count other than targets.size(), a value
  // that cannot be converted, or any Execute error. Targets change only on 0.
  std::int32_t SelectInto(std::u16string_view sql, std::span<const Value> host,
                          std::span<Value* const> targets);

  // Ends the open transaction. 0 also when nothing was pending. A COMMIT the database refuses
  // (-1) rolls the transaction back, on either backend.
  std::int32_t Commit();
  std::int32_t Rollback();
  // True while a transaction is open (a statement wrote, or BEGIN or SAVEPOINT ran, since the
  // last Commit/Rollback).
  bool InTransaction() const;

  // A read-only query for retrievals. Refused (nullopt, SQLCode -1) unless the text is one
  // statement that returns columns and that SQLite reports read-only, and its parameter count is
  // args.size(). Runs inside the open transaction, if any. SQLCode 0 on success.
  std::optional<Query> OpenQuery(std::u16string_view sql, std::span<const Value> args = {});

  // The names of the parameters of `sql` in order: ":name" (or "@name", "$name") for a named
  // one, "?" for a positional one. nullopt (SQLCode -1) when the text does not prepare.
  std::optional<std::vector<std::u16string>> ParameterNames(std::u16string_view sql);

  // The raw SQLite connection (null when not connected, and on PostgreSQL). Owned by this object.
  sqlite3* handle() const { return db_; }
  // The PostgreSQL session (null unless IsPostgres()). Owned by this object.
  PgSession* pg_session() const { return pg_.get(); }

  // Internal to the runtime (Query and the dynamic SQL areas): sets the result fields.
  void SetOk(std::int32_t code = 0, std::int32_t nrows = 0);
  void SetError(std::u16string text, std::int32_t dbcode = 0);
  void SetSqliteError(int rc);  // text from the connection's last error
  // Before a statement runs: one that `writes` opens a transaction with the write lock (BEGIN
  // IMMEDIATE) when none is open; one that only reads runs where it is. False (SQLCode -1) when
  // not connected or the BEGIN fails.
  bool EnsureTransaction(bool writes);
  // Prepares exactly one statement of `sql`, checked as Execute checks it (one statement,
  // parameter count `params` unless it is negative, valid UTF-16). Null with SQLCode -1 on error.
  // The caller owns the statement (sqlite3_finalize).
  sqlite3_stmt* PrepareOne(std::u16string_view sql, int params);
  // Changes with every Connect, so that statements of an older connection are recognised.
  std::uint64_t generation() const { return generation_; }

  // A statement from PrepareOne that outlives the call that prepared it (the dynamic SQL areas
  // are long-lived globals). Disconnect finalizes it, whoever still holds it, and leaves `stmt`
  // null: a connection with a statement alive would stay open as a zombie, keeping the file
  // and its write-ahead log open with the log never folded back into the file.
  struct HeldStatement {
    explicit HeldStatement(sqlite3_stmt* s) : stmt(s) {}
    ~HeldStatement();
    HeldStatement(const HeldStatement&) = delete;
    HeldStatement& operator=(const HeldStatement&) = delete;
    sqlite3_stmt* stmt;
  };
  // Takes ownership of `stmt`, a statement of this connection.
  std::shared_ptr<HeldStatement> Hold(sqlite3_stmt* stmt);

 private:
  struct Cache;
  struct CachedStatement;
  // The cached statement of `sql`, prepared and checked on first use; null (SQLCode -1) when
  // the text fails PrepareOne. Valid until the next call that may prepare.
  const CachedStatement* Cached(std::u16string_view sql);
  // What Execute and SelectInto open with: connected, the cached statement of `sql`, as many
  // parameters as host values. Null (SQLCode -1) otherwise.
  const CachedStatement* Opening(std::u16string_view sql, std::size_t host_count);
  // Binds `host` to `stmt` in order; false (SQLCode -1, the failing `what` named) on failure.
  bool BindHost(sqlite3_stmt* stmt, std::span<const Value> host, const char* what);
  // Ends the open transaction with `verb` ("COMMIT" or "ROLLBACK"); nothing open is success.
  std::int32_t EndTransaction(const char* verb);
  sqlite3* db_ = nullptr;
  std::uint64_t generation_ = 0;
  int busy_timeout_ms_;
  std::unique_ptr<Cache> cache_;
  std::vector<std::weak_ptr<HeldStatement>> held_;
  std::unique_ptr<PgSession> pg_;
  WriteFailureHook write_failure_hook_;
  std::optional<std::u16string> damaged_;
};

// --- host variables ---------------------------------------------------------------------------
// Value kinds in the database: text as UTF-8 TEXT; long and boolean as INTEGER (true 1); number
// and decimal as REAL (so that a division of two bound decimals keeps its fraction); date as the
// INTEGER Julian Day Number; datetime as TEXT "YYYY-MM-DD HH:MM:SS[.ffffff]", the form SQLite's
// date functions read; a null of any kind as NULL.

// Binds `v` to parameter `index` (1-based). Returns a SQLite result code; SQLITE_MISUSE for a
// text that is not valid UTF-16.
int BindValue(sqlite3_stmt* stmt, int index, const Value& v);

// Reads column `column` (0-based) of the current row as `kind`: NULL -> null of kind; numbers to
// text as String() writes them; texts to numbers only when they are numbers; INTEGER to date as a
// day number, TEXT to date/datetime from "YYYY-MM-DD[ hh:mm:ss[.f]]"; long from a real truncates
// and from an INTEGER outside 32 bits fails. nullopt when the value cannot be converted.
std::optional<Value> ReadColumn(sqlite3_stmt* stmt, int column, Kind kind);

}  // namespace pb
