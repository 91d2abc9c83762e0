// The transaction object's PostgreSQL backend: one libpq connection to the office's server.
//
// It gives the statements the same meaning the embedded backend gives them. The first statement
// that writes after Connect, Commit or Rollback begins a transaction, which stays open until
// Commit or Rollback; a read outside a transaction runs by itself and opens none. A statement the
// server refuses leaves the transaction as it was, as on the embedded database: PostgreSQL would
// otherwise abort the whole transaction, so once something has been changed in it each statement
// runs inside a savepoint that a failure rolls back to; before the first change a failure only ends
// a transaction that has read and changed nothing. A COMMIT that the server turns into a rollback
// is an error, not a success.
//
// Statements are prepared once per text and parameter types and kept in a bounded cache, as on
// the embedded backend; the texts go through the rewriter of pg_dialect.h, and the server's
// today() follows the runtime's clock (pb::Today) through the session setting dorvex.today.
//
// The connection text is libpq's own: a postgresql:// address or key=value words. A password
// comes from the text, PGPASSWORD or the password file, as libpq reads them; no message this
// backend writes ever contains it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/sql/postgres/pg_values.h"
#include "platform/pb/sql/sql_verb.h"

struct pg_conn;
struct pg_result;

namespace pb {

class SqlStatus;

// True for a text that names a PostgreSQL database rather than a file: "postgresql://...",
// "postgres://..." or libpq key=value words ("host=... dbname=...").
bool IsPostgresConnectionText(std::string_view text);

// The connection text with its password (key=value or inside the address) replaced by "***",
// for messages.
std::string MaskPassword(std::string_view text);

struct PgResultDeleter {
  void operator()(pg_result* r) const;
};
using PgResultPtr = std::unique_ptr<pg_result, PgResultDeleter>;

// The rows of a retrieval, walked by Query.
struct PgRows {
  PgResultPtr result;
  int rows = 0;
  int row = -1;  // the current row; -1 before the first step
};

class PgSession {
 public:
  // Connects with `conninfo`; a lock is waited for at most `lock_timeout_ms`. Null with the
  // error (password masked) on t.
  static std::unique_ptr<PgSession> Open(const std::string& conninfo, SqlStatus& t,
                                         int lock_timeout_ms);
  ~PgSession();
  PgSession(const PgSession&) = delete;
  PgSession& operator=(const PgSession&) = delete;

  // As SqlBackend::Execute / SelectInto / Commit / Rollback, results on `t`.
  std::int32_t Execute(SqlStatus& t, std::u16string_view sql, std::span<const Value> host);
  std::int32_t SelectInto(SqlStatus& t, std::u16string_view sql, std::span<const Value> host,
                          std::span<Value* const> targets);
  std::int32_t End(SqlStatus& t, bool commit);
  // Commits, or rolls back when the commit fails; used when disconnecting.
  void Finish();
  bool InTransaction() const;
  bool EnsureTransaction(SqlStatus& t);
  // How long a statement waits for a lock another session holds before it fails (0: not at all).
  bool SetLockTimeout(SqlStatus& t, int milliseconds);
  // True once the connection to the server is gone.
  bool Lost() const;

  // A read-only query's whole result. nullopt with the error on t.
  std::optional<PgRows> Query(SqlStatus& t, std::u16string_view sql, std::span<const Value> args);
  // The names of the statement's parameters in order (":name" form for named ones, "?" for
  // positional ones). nullopt with the error on t.
  std::optional<std::vector<std::u16string>> ParameterNames(SqlStatus& t, std::u16string_view sql);

  // A named statement for dynamic SQL: its server name, input count and output types.
  struct Prepared {
    std::string name;
    int inputs = 0;
    std::vector<PgOid> outputs;
    bool writes = false;  // running it opens a transaction
    std::string sql;      // the text as prepared
  };
  std::optional<Prepared> PrepareNamed(SqlStatus& t, std::u16string_view sql);
  // Runs a statement of PrepareNamed without parameters. Null with the error on t.
  PgResultPtr RunNamed(SqlStatus& t, const Prepared& p);
  // Frees a statement of PrepareNamed on the server.
  void Deallocate(const std::string& name);

  // Called with every statement of the runtime's callers the server ran without an error, as
  // sent (the rewritten text, its parameters' types and values; BEGIN, COMMIT and ROLLBACK
  // included, the backend's own savepoints and settings left out). For benchmarks that replay a
  // run; none by default.
  using Trace = std::function<void(const std::string& sql, const std::vector<PgParam>& params)>;
  void SetTrace(Trace trace) { trace_ = std::move(trace); }

  // The libpq connection, for bulk writers that drive it themselves between statements of this
  // session (the demo generator). Owned by the session.
  pg_conn* conn() const { return conn_; }

 private:
  explicit PgSession(pg_conn* conn) : conn_(conn) {}

  struct Cached {
    std::string name;
    int params = 0;
    std::string sql;  // the text as prepared
    Verb verb = Verb::kOther;
    bool may_write = false;
    bool returns_rows = false;
  };
  // The cached statement of `sql` for parameters of these types, prepared on first use.
  const Cached* Statement(SqlStatus& t, std::u16string_view sql,
                          const std::vector<PgParam>& params);
  // True for a statement that must run inside a transaction: anything but a plain read.
  static bool Writes(const Cached& c);
  // Runs `sql` with `host`, after `check` (when given) accepted the prepared statement; a check
  // that refuses sets the error on t. Null with the error on t; the transaction stays as it was
  // before the statement (see the file comment). *which receives the statement.
  PgResultPtr Run(SqlStatus& t, std::u16string_view sql, std::span<const Value> host,
                  const std::function<bool(const Cached&)>& check, const Cached** which = nullptr);
  // Runs a server command of the backend's own; false with the error on t.
  bool Command(SqlStatus* t, const char* sql);
  // Prepares `sql` on the server as `name` and describes it: the description, or null with the
  // error on t and nothing left prepared under that name.
  PgResultPtr PrepareDescribed(SqlStatus& t, const std::string& name, const std::string& sql,
                               int params, const PgOid* types);
  void SetServerError(SqlStatus& t, const pg_result* r);
  // Brings dorvex.today to the runtime's today.
  bool SyncToday(SqlStatus& t);
  // Takes a savepoint when something was changed in the open transaction (and `guard`); runs
  // `body`, then releases it, or rolls back to it (or ends an unchanged transaction) when body
  // failed. A body the server cancelled for a deadlock or a serialization failure runs again
  // from there, a bounded number of times.
  template <typename Body>
  PgResultPtr Protected(SqlStatus& t, Body body, bool guard = true);

  pg_conn* conn_;
  std::unordered_map<std::string, Cached> cache_;
  std::uint64_t next_name_ = 0;
  bool dirty_ = false;                 // something was changed in the open transaction
  std::optional<std::int32_t> today_;  // the day dorvex.today holds, when known
  std::string last_state_;             // SQLSTATE of the last error SetServerError saw
  Trace trace_;
};

}  // namespace pb
