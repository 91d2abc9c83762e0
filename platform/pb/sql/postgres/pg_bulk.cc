// A bulk load over a PostgreSQL connection (see pg_bulk.h).
#include "platform/pb/sql/postgres/pg_bulk.h"

#include <libpq-fe.h>

#include <atomic>
#include <optional>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/sql/postgres/pg_dialect.h"
#include "platform/pb/sql/postgres/pg_values.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

// Rows in flight before the answers are read: enough to keep the connection busy, few enough
// that a failure is noticed soon.
constexpr int kPipelineDepth = 512;

std::string PgMessage(pg_conn* conn, const PGresult* r) {
  std::string s = r && *PQresultErrorMessage(r) ? PQresultErrorMessage(r) : PQerrorMessage(conn);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s.empty() ? "database error" : s;
}

std::atomic<unsigned> next_statement{0};

// Sends a sync and reads every answer before it; the first failure goes to *error (when empty).
void Drain(pg_conn* conn, std::string& error) {
  if (PQpipelineSync(conn) != 1) {
    if (error.empty()) error = PgMessage(conn, nullptr);
    return;
  }
  // Each row answers with its result and a null; the sync answers last.
  for (;;) {
    PGresult* r = PQgetResult(conn);
    if (!r) {
      if (PQstatus(conn) != CONNECTION_OK) {
        if (error.empty()) error = PgMessage(conn, nullptr);
        return;
      }
      continue;
    }
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_PIPELINE_SYNC) {
      PQclear(r);
      return;
    }
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && error.empty())
      error = PgMessage(conn, r);
    PQclear(r);
  }
}

// Leaves pipeline mode, reading what another statement still has in it.
bool LeavePipeline(pg_conn* conn, std::string& error) {
  if (PQpipelineStatus(conn) == PQ_PIPELINE_OFF) return true;
  Drain(conn, error);
  if (PQexitPipelineMode(conn) == 1) return true;
  if (error.empty()) error = PgMessage(conn, nullptr);
  return false;
}

class PgBulkStatement final : public SqlBulkStatement {
 public:
  PgBulkStatement(pg_conn* conn, std::string_view sql) : conn_(conn) {
    std::string why;
    const auto text = ToPostgres(Utf8ToUtf16(sql), &why);
    if (!text) {
      error_ = why + " in: " + std::string(sql);
      return;
    }
    name_ = "dorvex_seed_" + std::to_string(++next_statement);
    if (!LeavePipeline(conn, error_)) return;
    PGresult* r = PQprepare(conn, name_.c_str(), text->sql.c_str(), 0, nullptr);
    if (PQresultStatus(r) == PGRES_COMMAND_OK) {
      PQclear(r);
      r = PQdescribePrepared(conn, name_.c_str());
    }
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      error_ = PgMessage(conn, r) + " in: " + std::string(sql);
    } else {
      for (int i = 0; i < PQnparams(r); ++i) types_.push_back(PQparamtype(r, i));
    }
    PQclear(r);
    if (error_.empty() && PQenterPipelineMode(conn) != 1) error_ = PgMessage(conn, nullptr);
  }
  ~PgBulkStatement() override {
    Finish();
    // The server's statement lives as long as the generator's connection; the pipeline ends
    // when no other statement has rows in it.
    PQexitPipelineMode(conn_);
  }
  PgBulkStatement(const PgBulkStatement&) = delete;
  PgBulkStatement& operator=(const PgBulkStatement&) = delete;

  void Int(std::int64_t v) override {
    const std::size_t i = values_.size();
    if (i < types_.size() && types_[i] == pg_type::kDate) {
      PgParam p;
      ToPgParam(Value::FromDate(Date{static_cast<std::int32_t>(v)}), p);
      values_.push_back(p.text);
    } else {
      values_.push_back(std::to_string(v));
    }
  }
  void Real(double v) override { values_.push_back(ShortestText(v)); }
  void Text(std::string_view utf8) override { values_.push_back(std::string(utf8)); }
  void Null() override { values_.push_back(std::nullopt); }

  bool Run() override {
    std::vector<std::optional<std::string>> values = std::move(values_);
    values_.clear();
    if (!error_.empty()) return false;
    // Another statement's end may have left the pipeline; rows always go through one.
    if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && PQenterPipelineMode(conn_) != 1) {
      error_ = PgMessage(conn_, nullptr);
      return false;
    }
    if (values.size() != types_.size()) {
      error_ = "the statement has " + std::to_string(types_.size()) + " parameters, " +
               std::to_string(values.size()) + " values were given";
      return false;
    }
    std::vector<const char*> ptrs;
    ptrs.reserve(values.size());
    for (const auto& v : values) ptrs.push_back(v ? v->c_str() : nullptr);
    if (PQsendQueryPrepared(conn_, name_.c_str(), int(ptrs.size()), ptrs.data(), nullptr, nullptr,
                            0) != 1) {
      error_ = PgMessage(conn_, nullptr);
      return false;
    }
    if (++in_flight_ >= kPipelineDepth) Collect();
    return error_.empty();
  }
  bool Finish() override {
    Collect();
    return error_.empty();
  }
  const std::string& error() const override { return error_; }

 private:
  // Sends a sync and reads every answer up to it.
  void Collect() {
    if (in_flight_ == 0) return;
    Drain(conn_, error_);
    in_flight_ = 0;
  }

  pg_conn* conn_;
  std::string name_;
  std::vector<unsigned int> types_;
  std::vector<std::optional<std::string>> values_;
  int in_flight_ = 0;  // rows sent whose answers have not been read
  std::string error_;
};

}  // namespace

std::unique_ptr<SqlBulkStatement> PgBulk::Prepare(std::string_view sql) {
  return std::make_unique<PgBulkStatement>(conn_, sql);
}

std::string PgBulk::Script(const std::string& sql) {
  std::string pending;
  if (!LeavePipeline(conn_, pending)) return pending;
  if (!pending.empty()) return pending;
  // The simple protocol runs every statement of the text; the last result tells.
  if (PQsendQuery(conn_, sql.c_str()) != 1) return PgMessage(conn_, nullptr);
  std::string error;
  while (PGresult* r = PQgetResult(conn_)) {
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY && error.empty())
      error = PgMessage(conn_, r);
    PQclear(r);
  }
  return error;
}

}  // namespace pb
