// The runtime's transaction object (`sqlca` is one) over the client's database: an embedded
// SQLite file, or the office's PostgreSQL server, chosen by the connection text (sql_factory.h)
// and reached through one backend interface (sql_backend.h).
//
// It behaves as the client's connection does with AutoCommit off: the first statement that
// writes after Connect, Commit or Rollback opens a transaction, which stays open until Commit()
// or Rollback(). It takes the write lock at once, waiting up to the busy timeout for another
// connection's write to end; a read outside it opens no transaction and sees what is committed.
// Every call answers through SQLCode (0 ok, 100 no row, -1 error), SQLNRows and SQLErrText; none
// throws. Host variables are always bound as parameters, never spliced into the text, and a call
// runs exactly one statement.
//
// Every backend gives the same statements the same results; a server that reads some texts
// differently has them rewritten by its backend. Transaction-control texts sent through Execute
// are routed to the same calls as Commit() and Rollback(), so that a script's "commit" and
// sqlca.Commit() cannot disagree about what is open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/sql/sql_backend.h"

namespace pb {

class Transaction;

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

  // Row: the row's columns can be read. Done: no more rows (SQLCode 100); later steps keep
  // answering Done. Error: SQLCode -1 and SQLErrText set on the transaction; later steps keep
  // answering Error.
  StepResult Step();

  // Reads column `column` of the current row converted to `kind` (a null column gives a null of
  // that kind); nullopt when the value cannot be converted.
  std::optional<Value> Column(int column, Kind kind) const;

  // Steps through the rows left as Step does, each decoded into a row of `sink` (see
  // SqlCursor::ReadRows): Done or Error as Step answers, or Error with `bad_column` (else -1) the
  // first column of the sink's last row whose value does not fit its kind.
  StepResult ReadRows(std::span<const Kind> kinds, RowSink& sink, int& bad_column);

 private:
  friend class Transaction;
  Query(Transaction* owner, std::unique_ptr<SqlCursor> cursor, std::uint64_t generation);
  // Before a step: Row when the cursor may step; else what the step answers, as Step tells.
  StepResult BeforeStep();

  Transaction* owner_ = nullptr;
  std::unique_ptr<SqlCursor> cursor_;
  std::uint64_t generation_ = 0;  // the connection it was prepared on
  bool failed_ = false;
  bool done_ = false;
};

class Transaction final : public SqlStatus {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Connects to the database that `text` names: a PostgreSQL connection text
  // ("postgresql://...", "host=... dbname=...") opens a session on that server; anything else is
  // the SQLite file at that path (created when `create`; ":memory:" for a private in-memory
  // database), with the runtime's SQL functions registered.
  // A connected object disconnects first. Returns 0, or -1 with SQLErrText, which never shows a
  // password of the text.
  std::int32_t Connect(const std::string& text, bool create = false);
  // Commits what is pending (rolls it back when the commit fails), as the client's DISCONNECT
  // does, and closes. Harmless when not connected.
  void Disconnect();
  bool IsConnected() const { return backend_ != nullptr; }
  // The connected database's backend; null when not connected. Owned by this object.
  SqlBackend* backend() const { return backend_.get(); }
  // True once the server's connection is gone (every later call fails); false on a file.
  bool ConnectionLost() const { return backend_ && backend_->Lost(); }
  // Damaged() (SqlStatus): set once the database answered that its file is damaged, with its
  // words, until the next Connect. From then on every write is refused: a damaged file must not
  // be written into, and nothing read from it can be trusted.

  // How long a statement waits for a lock held by another connection before it fails with -1,
  // on either backend (on PostgreSQL the session's lock_timeout). Default:
  // DORVEX_SQLITE_BUSY_TIMEOUT_MS from the environment, else 10000.
  void SetBusyTimeout(int milliseconds);
  int BusyTimeout() const { return busy_timeout_ms_; }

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
  void RefusedChange(std::u16string_view sql) override;
  // The database's reason in a refusal's error text, without the label the database puts first.
  std::u16string_view Reason(std::u16string_view error) const {
    return backend_ ? backend_->Reason(error) : error;
  }

  // SQLCode, SQLNRows, SQLErrText and SQLDBCode: see SqlStatus.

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
  // statement that returns columns and that the database reports read-only, and its parameter count
  // is args.size(). Runs inside the open transaction, if any. SQLCode 0 on success.
  std::optional<Query> OpenQuery(std::u16string_view sql, std::span<const Value> args = {});

  // The names of the parameters of `sql` in order: ":name" (or "@name", "$name") for a named
  // one, "?" for a positional one. nullopt (SQLCode -1) when the text does not prepare.
  std::optional<std::vector<std::u16string>> ParameterNames(std::u16string_view sql);

  // Before a statement of the caller's own runs (the dynamic SQL areas): one that `writes`
  // opens a transaction with the write lock when none is open; one that only reads runs where
  // it is. False (SQLCode -1) when not connected or the BEGIN fails.
  bool EnsureTransaction(bool writes);
  // Changes with every Connect, so that statements of an older connection are recognised.
  std::uint64_t generation() const { return generation_; }

 private:
  // The backend, or null with SQLCode -1 and "not connected" set.
  SqlBackend* ConnectedBackend();

  std::unique_ptr<SqlBackend> backend_;
  std::uint64_t generation_ = 0;
  int busy_timeout_ms_;
  WriteFailureHook write_failure_hook_;
};

}  // namespace pb
