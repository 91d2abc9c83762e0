// Dynamic SQL with a descriptor (see dynamic_sql.h), over the transaction's backend.
//
// The staging area owns the prepared statement; an open cursor shares it, so that a new PREPARE
// while a cursor is open replaces the area's statement without pulling the open one from under
// the cursor. Each statement remembers the connection it was prepared on: after a reconnect, its
// steps fail instead of touching a statement of a closed connection.
#include "platform/pb/sql/dynamic_sql.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"

namespace pb {

struct DynamicStagingArea::Statement {
  Statement(std::shared_ptr<SqlDynamicStatement> s, std::uint64_t g)
      : stmt(std::move(s)), generation(g) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // The backend's statement, used only while the generation is live: the connection ends it
  // when it closes, whoever still holds it.
  const std::shared_ptr<SqlDynamicStatement> stmt;
  const std::uint64_t generation;
};

namespace {

// True when `stmt` still belongs to the connection `trans` holds now.
bool Live(const Transaction& trans, std::uint64_t generation) {
  return trans.IsConnected() && trans.generation() == generation;
}

}  // namespace

std::int32_t Prepare(DynamicStagingArea& sqlsa, std::u16string_view sql, Transaction& trans) {
  // The database may keep a prepared statement until it is freed; the one this area held goes
  // when nothing shares it any more and its connection is still the one open.
  if (sqlsa.stmt_ && sqlsa.stmt_.use_count() == 1 && sqlsa.trans_ &&
      Live(*sqlsa.trans_, sqlsa.stmt_->generation))
    sqlsa.stmt_->stmt->Release();
  sqlsa.trans_ = &trans;
  sqlsa.stmt_.reset();
  sqlsa.sql_.clear();
  if (!trans.backend()) {
    trans.SetError(u"not connected");
    return trans.SQLCode;
  }
  std::shared_ptr<SqlDynamicStatement> stmt = trans.backend()->PrepareDynamic(sql);
  if (!stmt) return trans.SQLCode;
  sqlsa.stmt_ =
      std::make_shared<DynamicStagingArea::Statement>(std::move(stmt), trans.generation());
  sqlsa.sql_ = std::u16string(sql);
  trans.SetOk();
  return 0;
}

std::int32_t Describe(DynamicStagingArea& sqlsa, DynamicDescriptionArea& sqlda) {
  if (!sqlsa.trans_) return -1;
  Transaction& trans = *sqlsa.trans_;
  if (!sqlsa.stmt_) {
    trans.SetError(u"DESCRIBE: no statement is prepared");
    return -1;
  }
  if (!Live(trans, sqlsa.stmt_->generation)) {
    trans.SetError(u"DESCRIBE: the statement's connection is closed");
    return -1;
  }
  const SqlDynamicStatement& stmt = *sqlsa.stmt_->stmt;
  const std::vector<Kind> outputs = stmt.OutputKinds();
  sqlda.NumInputs = stmt.Inputs();
  sqlda.NumOutputs = static_cast<std::int32_t>(outputs.size());
  sqlda.OutParmType.clear();
  sqlda.Outputs.clear();
  for (const Kind kind : outputs) {
    sqlda.OutParmType.push_back(kind);
    sqlda.Outputs.push_back(Value::Null(kind));
  }
  trans.SetOk();
  return 0;
}

std::int32_t OpenDynamic(DynamicCursor& cursor, DynamicDescriptionArea& sqlda) {
  (void)sqlda;  // no dynamic inputs are bound; see the header
  DynamicStagingArea& sqlsa = *cursor.sqlsa_;
  if (!sqlsa.trans_) return -1;
  Transaction& trans = *sqlsa.trans_;
  if (cursor.open_) {
    trans.SetError(u"OPEN: the cursor is already open");
    return -1;
  }
  if (!sqlsa.stmt_) {
    trans.SetError(u"OPEN: no statement is prepared");
    return -1;
  }
  if (!Live(trans, sqlsa.stmt_->generation)) {
    trans.SetError(u"OPEN: the statement's connection is closed");
    return -1;
  }
  SqlDynamicStatement& st = *sqlsa.stmt_->stmt;
  if (st.Inputs() != 0) {
    trans.SetError(u"OPEN: the statement has parameters and no values are given");
    return -1;
  }
  if (!trans.EnsureTransaction(st.Writes())) return trans.SQLCode;
  if (!st.Open(trans)) return trans.SQLCode;
  cursor.open_ = sqlsa.stmt_;
  cursor.trans_ = &trans;
  trans.SetOk();
  return 0;
}

std::int32_t Fetch(DynamicCursor& cursor, DynamicDescriptionArea& sqlda) {
  Transaction* trans = cursor.trans_ ? cursor.trans_ : cursor.sqlsa_->trans_;
  if (!trans) return -1;
  if (!cursor.open_) {
    trans->SetError(u"FETCH: the cursor is not open");
    return -1;
  }
  if (!Live(*trans, cursor.open_->generation)) {
    trans->SetError(u"FETCH: the cursor's connection is closed");
    return -1;
  }
  std::vector<Value> row;
  std::vector<Kind> described;
  const int rc = cursor.open_->stmt->Fetch(*trans, sqlda.OutParmType, row, described);
  if (rc != 0) return rc;
  if (sqlda.OutParmType.size() != row.size()) {
    // Fetched without a DESCRIBE of this statement: describe the row as it came.
    sqlda.NumOutputs = static_cast<std::int32_t>(row.size());
    sqlda.OutParmType = std::move(described);
  }
  sqlda.Outputs = std::move(row);
  trans->SetOk(0, 1);
  return 0;
}

std::int32_t Close(DynamicCursor& cursor) {
  Transaction* trans = cursor.trans_ ? cursor.trans_ : cursor.sqlsa_->trans_;
  if (!cursor.open_) {
    if (trans) trans->SetError(u"CLOSE: the cursor is not open");
    return -1;
  }
  // Ending the statement's run releases what it holds past CLOSE: a read lock, its rows.
  cursor.open_->stmt->Close();
  cursor.open_.reset();
  cursor.trans_ = nullptr;
  if (trans) trans->SetOk();
  return 0;
}

DynamicCursor::~DynamicCursor() {
  if (open_) open_->stmt->Close();
}

Value GetDynamicNumber(const DynamicDescriptionArea& sqlda, std::int32_t index) {
  if (index < 1 || index > static_cast<std::int32_t>(sqlda.Outputs.size()))
    return Value::Null(Kind::Number);
  const Value& v = sqlda.Outputs[index - 1];
  if (v.is_null()) return Value::Null(Kind::Number);
  switch (v.kind()) {
    case Kind::Long:
    case Kind::Number:
    case Kind::Decimal:
      return Value::Number(v.AsDouble());
    case Kind::Boolean:
      return Value::Number(v.boolean() ? 1 : 0);
    case Kind::Text: {
      if (!IsNumber(v.text())) return Value::Null(Kind::Number);
      return Value::Number(DoubleOf(v.text()));
    }
    default:
      return Value::Null(Kind::Number);
  }
}

Value GetDynamicString(const DynamicDescriptionArea& sqlda, std::int32_t index) {
  if (index < 1 || index > static_cast<std::int32_t>(sqlda.Outputs.size()))
    return Value::Null(Kind::Text);
  const Value& v = sqlda.Outputs[index - 1];
  if (v.is_null()) return Value::Null(Kind::Text);
  return Value::Text(StringOf(v));
}

}  // namespace pb
