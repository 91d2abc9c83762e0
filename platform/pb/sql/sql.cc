// The transaction object over its backend (see sql.h): what every database shares. The
// backend's calls answer on this object, which is their SqlStatus.
#include "platform/pb/sql/sql.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/pb/sql/sql_factory.h"

namespace pb {

// --- Query ------------------------------------------------------------------------------------

Query::Query(Transaction* owner, std::unique_ptr<SqlCursor> cursor, std::uint64_t generation)
    : owner_(owner), cursor_(std::move(cursor)), generation_(generation) {}

Query::Query(Query&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      cursor_(std::move(other.cursor_)),
      generation_(other.generation_),
      failed_(other.failed_),
      done_(other.done_) {}

Query& Query::operator=(Query&& other) noexcept {
  if (this != &other) {
    owner_ = std::exchange(other.owner_, nullptr);
    cursor_ = std::move(other.cursor_);
    generation_ = other.generation_;
    failed_ = other.failed_;
    done_ = other.done_;
  }
  return *this;
}

Query::~Query() = default;

int Query::ColumnCount() const { return cursor_ ? cursor_->ColumnCount() : 0; }

std::u16string Query::ColumnName(int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  return cursor_->ColumnName(column);
}

std::u16string Query::DeclaredType(int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  return cursor_->DeclaredType(column);
}

StepResult Query::BeforeStep() {
  if (failed_ || !cursor_) return StepResult::Error;
  // A database may start a finished statement over; a finished query stays finished.
  if (done_) {
    if (owner_) owner_->SetOk(100, 0);
    return StepResult::Done;
  }
  if (!owner_ || !owner_->IsConnected() || owner_->generation() != generation_) {
    failed_ = true;
    if (owner_) owner_->SetError(u"not connected");
    return StepResult::Error;
  }
  return StepResult::Row;
}

StepResult Query::Step() {
  if (const StepResult before = BeforeStep(); before != StepResult::Row) return before;
  const StepResult step = cursor_->Step(*owner_);
  if (step == StepResult::Done) {
    done_ = true;
    owner_->SetOk(100, 0);
  } else if (step == StepResult::Error) {
    failed_ = true;
  }
  return step;
}

StepResult Query::ReadRows(std::span<const Kind> kinds, RowSink& sink, int& bad_column) {
  bad_column = -1;
  if (const StepResult before = BeforeStep(); before != StepResult::Row) return before;
  const StepResult read = cursor_->ReadRows(kinds, sink, *owner_, bad_column);
  if (read == StepResult::Done) {
    done_ = true;
    owner_->SetOk(100, 0);
  } else if (bad_column < 0) {
    failed_ = true;
  }
  return read;
}

std::optional<Value> Query::Column(int column, Kind kind) const {
  if (column < 0 || column >= ColumnCount()) return std::nullopt;
  return cursor_->Column(column, kind);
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

}  // namespace

Transaction::Transaction() : busy_timeout_ms_(BusyTimeoutSetting()) {}

Transaction::~Transaction() { Disconnect(); }

std::int32_t Transaction::Connect(const std::string& text, bool create) {
  Disconnect();
  ClearDamaged();
  backend_ = OpenBackend(text, create, busy_timeout_ms_, *this);
  if (!backend_) return -1;
  ++generation_;
  SetOk();
  return 0;
}

void Transaction::Disconnect() {
  if (!backend_) return;
  backend_->Close();
  backend_.reset();
  ++generation_;
}

void Transaction::SetBusyTimeout(int milliseconds) {
  busy_timeout_ms_ = milliseconds < 0 ? 0 : milliseconds;
  if (backend_) backend_->SetBusyTimeout(busy_timeout_ms_);
}

bool Transaction::InTransaction() const { return backend_ && backend_->InTransaction(); }

bool Transaction::EnsureTransaction(bool writes) {
  SqlBackend* b = ConnectedBackend();
  if (!b) return false;
  return b->EnsureTransaction(writes);
}

SqlBackend* Transaction::ConnectedBackend() {
  if (!backend_) SetError(u"not connected");
  return backend_.get();
}

void Transaction::RefusedChange(std::u16string_view sql) {
  if (write_failure_hook_) write_failure_hook_(sql, SQLErrText);
}

std::int32_t Transaction::Execute(std::u16string_view sql, std::span<const Value> host) {
  SqlBackend* b = ConnectedBackend();
  if (!b) return SQLCode;
  return b->Execute(sql, host);
}

std::int32_t Transaction::SelectInto(std::u16string_view sql, std::span<const Value> host,
                                     std::span<Value* const> targets) {
  SqlBackend* b = ConnectedBackend();
  if (!b) return SQLCode;
  return b->SelectInto(sql, host, targets);
}

std::int32_t Transaction::Commit() {
  SqlBackend* b = ConnectedBackend();
  if (!b) return SQLCode;
  return b->End(true);
}

std::int32_t Transaction::Rollback() {
  SqlBackend* b = ConnectedBackend();
  if (!b) return SQLCode;
  return b->End(false);
}

std::optional<Query> Transaction::OpenQuery(std::u16string_view sql,
                                            std::span<const Value> args) {
  SqlBackend* b = ConnectedBackend();
  if (!b) return std::nullopt;
  std::unique_ptr<SqlCursor> cursor = b->OpenQuery(sql, args);
  if (!cursor) return std::nullopt;
  return Query(this, std::move(cursor), generation_);
}

std::optional<std::vector<std::u16string>> Transaction::ParameterNames(std::u16string_view sql) {
  SqlBackend* b = ConnectedBackend();
  if (!b) return std::nullopt;
  return b->ParameterNames(sql);
}

}  // namespace pb
