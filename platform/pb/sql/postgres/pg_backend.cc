// The server backend (see pg_backend.h): the session's calls as the transaction object's
// backend, and what the server's answers mean to the runtime's callers.
#include "platform/pb/sql/postgres/pg_backend.h"

#include <libpq-fe.h>

#include <utility>
#include <vector>

#include "platform/pb/sql/postgres/pg_bulk.h"
#include "platform/pb/sql/postgres/pg_session.h"
#include "platform/pb/sql/postgres/pg_values.h"
#include "platform/pb/sql/sql_verb.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

// A retrieval's rows: they all came with the open; stepping walks them.
class PgCursor final : public SqlCursor {
 public:
  explicit PgCursor(PgRows rows) : rows_(std::move(rows)) {}

  int ColumnCount() const override { return PQnfields(rows_.result.get()); }
  std::u16string ColumnName(int column) const override {
    return Utf8ToUtf16(PQfname(rows_.result.get(), column));
  }
  std::u16string DeclaredType(int column) const override {
    return PgTypeName(PQftype(rows_.result.get(), column));
  }
  StepResult Step(SqlStatus&) override {
    return ++rows_.row < rows_.rows ? StepResult::Row : StepResult::Done;
  }
  std::optional<Value> Column(int column, Kind kind) const override {
    const int row = rows_.row;
    if (row < 0 || row >= rows_.rows) return std::nullopt;
    const pg_result* r = rows_.result.get();
    return ReadPgCell(PQgetvalue(r, row, column), PQgetlength(r, row, column),
                      PQgetisnull(r, row, column) != 0, PQftype(r, column), kind);
  }
  // The server sends texts; each cell goes through the query's own conversion.
  StepResult ReadRows(std::span<const Kind> kinds, RowSink& sink, SqlStatus& status,
                      int& bad_column) override {
    const int n = static_cast<int>(kinds.size());
    while (Step(status) == StepResult::Row) {
      sink.NextRow();
      for (int c = 0; c < n; ++c) {
        std::optional<Value> value = Column(c, kinds[c]);
        if (!value || (!value->is_null() && !sink.Set(c, *value))) {
          bad_column = c;
          return StepResult::Error;
        }
      }
    }
    return StepResult::Done;
  }

 private:
  PgRows rows_;
};

// A named statement of the session; an open one holds the rows it returned.
class PgDynamic final : public SqlDynamicStatement {
 public:
  PgDynamic(PgSession& session, PgSession::Prepared p) : session_(session), p_(std::move(p)) {}

  int Inputs() const override { return p_.inputs; }
  std::vector<Kind> OutputKinds() const override {
    std::vector<Kind> kinds;
    for (PgOid type : p_.outputs) kinds.push_back(KindOfPgType(type));
    return kinds;
  }
  // Opening always runs inside a transaction of the session's own choosing (RunNamed).
  bool Writes() const override { return false; }
  bool Open(SqlStatus& status) override {
    rows_ = session_.RunNamed(status, p_);
    next_ = 0;
    return rows_ != nullptr;
  }
  int Fetch(SqlStatus& status, std::span<const Kind> declared, std::vector<Value>& row,
            std::vector<Kind>& described) override {
    const pg_result* r = rows_.get();
    if (!r || next_ >= PQntuples(r)) {
      status.SetOk(100, 0);
      return 100;
    }
    const int at = next_++;
    const int columns = PQnfields(r);
    row.clear();
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) {
      const Kind kind =
          i < static_cast<int>(declared.size()) ? declared[i] : KindOfPgType(PQftype(r, i));
      row.push_back(StoredPgCell(PQgetvalue(r, at, i), PQgetlength(r, at, i),
                                 PQgetisnull(r, at, i) != 0, PQftype(r, i), kind));
    }
    if (static_cast<int>(declared.size()) != columns) {
      described.clear();
      for (int i = 0; i < columns; ++i) described.push_back(KindOfPgType(PQftype(r, i)));
    }
    return 0;
  }
  void Close() override { rows_.reset(); }
  // The server keeps a prepared statement until it is freed.
  void Release() override { session_.Deallocate(p_.name); }

 private:
  PgSession& session_;
  const PgSession::Prepared p_;
  PgResultPtr rows_;
  int next_ = 0;  // the row the next fetch reads
};

class PgBackend final : public SqlBackend {
 public:
  PgBackend(std::unique_ptr<PgSession> session, SqlStatus& status)
      : session_(std::move(session)), status_(status), bulk_(session_->conn()) {}

  PgSession& session() const { return *session_; }

  const SqlTraits& traits() const override { return PostgresTraits(); }
  void Close() override { session_->Finish(); }
  bool Lost() const override { return session_->Lost(); }
  void SetBusyTimeout(int milliseconds) override {
    session_->SetLockTimeout(status_, milliseconds);
  }
  std::int32_t Execute(std::u16string_view sql, std::span<const Value> host) override {
    // A script's COMMIT is a commit like sqlca.Commit(), told of when refused.
    switch (VerbOf(sql)) {
      case Verb::kCommit: return End(true);
      case Verb::kRollback: return End(false);
      default: break;
    }
    const std::int32_t rc = session_->Execute(status_, sql, host);
    if (rc == -1 && VerbOf(sql) == Verb::kChange) status_.RefusedChange(sql);
    return rc;
  }
  std::int32_t SelectInto(std::u16string_view sql, std::span<const Value> host,
                          std::span<Value* const> targets) override {
    return session_->SelectInto(status_, sql, host, targets);
  }
  std::int32_t Begin() override {
    if (!session_->EnsureTransaction(status_)) return status_.SQLCode;
    status_.SetOk();
    return 0;
  }
  std::int32_t End(bool commit) override {
    const std::int32_t rc = session_->End(status_, commit);
    if (rc == -1 && commit) status_.RefusedChange(u"COMMIT");
    return rc;
  }
  bool InTransaction() const override { return session_->InTransaction(); }
  bool EnsureTransaction(bool) override { return session_->EnsureTransaction(status_); }
  std::unique_ptr<SqlCursor> OpenQuery(std::u16string_view sql,
                                       std::span<const Value> args) override {
    std::optional<PgRows> rows = session_->Query(status_, sql, args);
    if (!rows) return nullptr;
    return std::make_unique<PgCursor>(std::move(*rows));
  }
  std::optional<std::vector<std::u16string>> ParameterNames(std::u16string_view sql) override {
    return session_->ParameterNames(status_, sql);
  }
  std::shared_ptr<SqlDynamicStatement> PrepareDynamic(std::u16string_view sql) override {
    std::optional<PgSession::Prepared> p = session_->PrepareNamed(status_, sql);
    if (!p) return nullptr;
    return std::make_shared<PgDynamic>(*session_, std::move(*p));
  }
  SqlBulk& Bulk() override { return bulk_; }
  // The server's words without libpq's label of their severity.
  std::u16string_view Reason(std::u16string_view error) const override {
    if (!error.starts_with(u"ERROR:")) return error;
    error.remove_prefix(6);
    const std::size_t words = error.find_first_not_of(u' ');
    return words == std::u16string_view::npos ? std::u16string_view() : error.substr(words);
  }

 private:
  std::unique_ptr<PgSession> session_;
  SqlStatus& status_;
  PgBulk bulk_;
};

}  // namespace

const SqlTraits& PostgresTraits() {
  static const SqlTraits traits = [] {
    SqlTraits t;
    t.lexis.dollar_in_names = true;
    t.lexis.nested_comments = true;
    t.lexis.dollar_quotes = true;
    t.lexis.escape_strings = true;
    t.is_file = false;
    t.functions_in_schema = true;
    return t;
  }();
  return traits;
}

std::unique_ptr<SqlBackend> OpenPostgres(const std::string& conninfo, int lock_timeout_ms,
                                         SqlStatus& status) {
  std::unique_ptr<PgSession> session = PgSession::Open(conninfo, status, lock_timeout_ms);
  if (!session) return nullptr;
  return std::make_unique<PgBackend>(std::move(session), status);
}

PgSession* PgSessionOf(const SqlBackend* backend) {
  const auto* pg = dynamic_cast<const PgBackend*>(backend);
  return pg ? &pg->session() : nullptr;
}

}  // namespace pb
