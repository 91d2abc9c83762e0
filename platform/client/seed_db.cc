// Prepared row statements of the demo generator (see seed_db.h).
#include "platform/client/seed_db.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdio>

#include "platform/pb/pg_dialect.h"
#include "platform/pb/pg_values.h"
#include "platform/pb/utf.h"
#include "platform/pb/value.h"

namespace client {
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

}  // namespace

Insert::Insert(SeedDb db, std::string_view sql) : db_(db) {
  if (pg_conn* conn = db.pg()) {
    std::string why;
    const auto text = pb::ToPostgres(pb::Utf8ToUtf16(sql), &why);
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
    return;
  }
  if (sqlite3_prepare_v2(db.sqlite(), sql.data(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    error_ = std::string(sqlite3_errmsg(db.sqlite())) + " in: " + std::string(sql);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Insert::~Insert() {
  Finish();
  sqlite3_finalize(stmt_);
  // The server's statement lives as long as the generator's connection; the pipeline ends when
  // no other statement has rows in it.
  if (pg_conn* conn = db_.pg()) PQexitPipelineMode(conn);
}

void Insert::Check(int rc) {
  if (rc != SQLITE_OK && error_.empty()) error_ = sqlite3_errmsg(db_.sqlite());
}

void Insert::PgValue(std::optional<std::string> text) {
  values_.push_back(std::move(text));
}

Insert& Insert::Int(std::int64_t v) {
  if (db_.pg()) {
    const std::size_t i = values_.size();
    if (i < types_.size() && types_[i] == pb::pg_type::kDate) {
      pb::PgParam p;
      pb::ToPgParam(pb::Value::FromDate(pb::Date{static_cast<std::int32_t>(v)}), p);
      PgValue(p.text);
    } else {
      PgValue(std::to_string(v));
    }
    return *this;
  }
  if (error_.empty()) Check(sqlite3_bind_int64(stmt_, next_, v));
  ++next_;
  return *this;
}

Insert& Insert::Real(double v) {
  if (db_.pg()) {
    PgValue(pb::ShortestText(v));
    return *this;
  }
  if (error_.empty()) Check(sqlite3_bind_double(stmt_, next_, v));
  ++next_;
  return *this;
}

Insert& Insert::Text(std::string_view utf8) {
  if (db_.pg()) {
    PgValue(std::string(utf8));
    return *this;
  }
  if (error_.empty()) Check(sqlite3_bind_text(stmt_, next_, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT));
  ++next_;
  return *this;
}

Insert& Insert::Null() {
  if (db_.pg()) {
    PgValue(std::nullopt);
    return *this;
  }
  if (error_.empty()) Check(sqlite3_bind_null(stmt_, next_));
  ++next_;
  return *this;
}

void Insert::PgCollect() {
  if (in_flight_ == 0) return;
  Drain(db_.pg(), error_);
  in_flight_ = 0;
}

bool Insert::Run() {
  next_ = 1;
  if (pg_conn* conn = db_.pg()) {
    std::vector<std::optional<std::string>> values = std::move(values_);
    values_.clear();
    if (!error_.empty()) return false;
    // Another statement's end may have left the pipeline; rows always go through one.
    if (PQpipelineStatus(conn) == PQ_PIPELINE_OFF && PQenterPipelineMode(conn) != 1) {
      error_ = PgMessage(conn, nullptr);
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
    if (PQsendQueryPrepared(conn, name_.c_str(), int(ptrs.size()), ptrs.data(), nullptr, nullptr,
                            0) != 1) {
      error_ = PgMessage(conn, nullptr);
      return false;
    }
    if (++in_flight_ >= kPipelineDepth) PgCollect();
    return error_.empty();
  }
  if (!error_.empty()) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc != SQLITE_DONE && error_.empty()) error_ = sqlite3_errmsg(db_.sqlite());
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  return error_.empty();
}

bool Insert::Finish() {
  if (db_.pg()) PgCollect();
  return error_.empty();
}

std::string ExecScript(SeedDb db, const std::string& sql) {
  if (pg_conn* conn = db.pg()) {
    std::string pending;
    if (!LeavePipeline(conn, pending)) return pending;
    if (!pending.empty()) return pending;
    // The simple protocol runs every statement of the text; the last result tells.
    if (PQsendQuery(conn, sql.c_str()) != 1) return PgMessage(conn, nullptr);
    std::string error;
    while (PGresult* r = PQgetResult(conn)) {
      const ExecStatusType st = PQresultStatus(r);
      if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY &&
          error.empty())
        error = PgMessage(conn, r);
      PQclear(r);
    }
    return error;
  }
  char* msg = nullptr;
  if (sqlite3_exec(db.sqlite(), sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return {};
  std::string e = msg ? msg : sqlite3_errmsg(db.sqlite());
  sqlite3_free(msg);
  return e;
}

}  // namespace client
