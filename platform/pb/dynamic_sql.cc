// Dynamic SQL with a descriptor (see dynamic_sql.h), over either backend of the transaction.
//
// The staging area owns the prepared statement; an open cursor shares it, so that a new PREPARE
// while a cursor is open replaces the area's statement without pulling the open one from under
// the cursor. Each statement remembers the connection it was prepared on: after a reconnect, its
// steps fail instead of touching a statement of a closed connection. On PostgreSQL the statement
// is a named prepared statement of the session, and an open cursor holds the rows it returned.
#include "platform/pb/dynamic_sql.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "platform/pb/pg_session.h"
#include "platform/pb/strings.h"
#include "platform/pb/utf.h"

namespace pb {

struct DynamicStagingArea::Statement {
  Statement(std::shared_ptr<Transaction::HeldStatement> h, std::uint64_t g)
      : held(std::move(h)), stmt(held->stmt), generation(g) {}
  Statement(PgSession::Prepared p, std::uint64_t g)
      : stmt(nullptr), generation(g), pg(std::move(p)) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // The connection finalizes it at Disconnect; `stmt` is used only while the generation is live.
  const std::shared_ptr<Transaction::HeldStatement> held;
  sqlite3_stmt* const stmt;  // null on PostgreSQL
  const std::uint64_t generation;
  std::optional<PgSession::Prepared> pg;
  PgResultPtr rows;  // PostgreSQL: the rows of the open cursor
  int next = 0;      // the row the next FETCH reads
};

namespace {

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
    case SQLITE_FLOAT:
      return Value::Number(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
      return Value::Null(declared);
    default: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      const int n = sqlite3_column_bytes(stmt, column);
      return Value::Text(Utf8ToUtf16(p ? std::string_view(p, n) : std::string_view()));
    }
  }
}

// True when `stmt` still belongs to the connection `trans` holds now.
bool Live(const Transaction& trans, std::uint64_t generation) {
  return trans.IsConnected() && trans.generation() == generation;
}

}  // namespace

std::int32_t Prepare(DynamicStagingArea& sqlsa, std::u16string_view sql, Transaction& trans) {
  // The server keeps a prepared statement until it is freed; the one this area held goes when
  // nothing shares it any more and its connection is still the one open.
  if (sqlsa.stmt_ && sqlsa.stmt_->pg && sqlsa.stmt_.use_count() == 1 && sqlsa.trans_ &&
      Live(*sqlsa.trans_, sqlsa.stmt_->generation) && sqlsa.trans_->pg_session())
    sqlsa.trans_->pg_session()->Deallocate(sqlsa.stmt_->pg->name);
  sqlsa.trans_ = &trans;
  sqlsa.stmt_.reset();
  sqlsa.sql_.clear();
  if (PgSession* pg = trans.pg_session()) {
    std::optional<PgSession::Prepared> p = pg->PrepareNamed(trans, sql);
    if (!p) return trans.SQLCode;
    sqlsa.stmt_ = std::make_shared<DynamicStagingArea::Statement>(std::move(*p), trans.generation());
    sqlsa.sql_ = std::u16string(sql);
    trans.SetOk();
    return 0;
  }
  sqlite3_stmt* stmt = trans.PrepareOne(sql, -1);
  if (!stmt) return trans.SQLCode;
  sqlsa.stmt_ =
      std::make_shared<DynamicStagingArea::Statement>(trans.Hold(stmt), trans.generation());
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
  if (const auto& pg = sqlsa.stmt_->pg) {
    sqlda.NumInputs = pg->inputs;
    sqlda.NumOutputs = static_cast<std::int32_t>(pg->outputs.size());
    sqlda.OutParmType.clear();
    sqlda.Outputs.clear();
    for (PgOid type : pg->outputs) {
      sqlda.OutParmType.push_back(KindOfPgType(type));
      sqlda.Outputs.push_back(Value::Null(KindOfPgType(type)));
    }
    trans.SetOk();
    return 0;
  }
  sqlite3_stmt* stmt = sqlsa.stmt_->stmt;
  const int outputs = sqlite3_column_count(stmt);
  sqlda.NumInputs = sqlite3_bind_parameter_count(stmt);
  sqlda.NumOutputs = outputs;
  sqlda.OutParmType.clear();
  sqlda.Outputs.clear();
  for (int i = 0; i < outputs; ++i) {
    const Kind kind = KindOfDeclared(sqlite3_column_decltype(stmt, i));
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
  DynamicStagingArea::Statement& st = *sqlsa.stmt_;
  const int inputs = st.pg ? st.pg->inputs : sqlite3_bind_parameter_count(st.stmt);
  if (inputs != 0) {
    trans.SetError(u"OPEN: the statement has parameters and no values are given");
    return -1;
  }
  if (!trans.EnsureTransaction(st.pg ? false : !sqlite3_stmt_readonly(st.stmt)))
    return trans.SQLCode;
  if (st.pg) {
    st.rows = trans.pg_session()->RunNamed(trans, *st.pg);
    if (!st.rows) return trans.SQLCode;
    st.next = 0;
  } else {
    sqlite3_reset(st.stmt);
  }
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
  if (cursor.open_->pg) {
    DynamicStagingArea::Statement& st = *cursor.open_;
    const pg_result* r = st.rows.get();
    if (!r || st.next >= PQntuples(r)) {
      trans->SetOk(100, 0);
      return 100;
    }
    const int row = st.next++;
    const int columns = PQnfields(r);
    std::vector<Value> values;
    values.reserve(columns);
    for (int i = 0; i < columns; ++i) {
      const Kind declared = i < static_cast<int>(sqlda.OutParmType.size())
                                ? sqlda.OutParmType[i]
                                : KindOfPgType(PQftype(r, i));
      values.push_back(StoredPgCell(PQgetvalue(r, row, i), PQgetlength(r, row, i),
                                    PQgetisnull(r, row, i) != 0, PQftype(r, i), declared));
    }
    if (static_cast<int>(sqlda.OutParmType.size()) != columns) {
      sqlda.NumOutputs = columns;
      sqlda.OutParmType.clear();
      for (int i = 0; i < columns; ++i) sqlda.OutParmType.push_back(KindOfPgType(PQftype(r, i)));
    }
    sqlda.Outputs = std::move(values);
    trans->SetOk(0, 1);
    return 0;
  }
  sqlite3_stmt* stmt = cursor.open_->stmt;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) {
    trans->SetOk(100, 0);
    return 100;
  }
  if (rc != SQLITE_ROW) {
    trans->SetSqliteError(rc);
    return -1;
  }
  const int columns = sqlite3_column_count(stmt);
  std::vector<Value> row;
  row.reserve(columns);
  for (int i = 0; i < columns; ++i) {
    const Kind declared =
        i < static_cast<int>(sqlda.OutParmType.size()) ? sqlda.OutParmType[i] : Kind::Number;
    row.push_back(StoredValue(stmt, i, declared));
  }
  if (static_cast<int>(sqlda.OutParmType.size()) != columns) {
    // Fetched without a DESCRIBE of this statement: describe the row as it came.
    sqlda.NumOutputs = columns;
    sqlda.OutParmType.clear();
    for (int i = 0; i < columns; ++i)
      sqlda.OutParmType.push_back(KindOfDeclared(sqlite3_column_decltype(stmt, i)));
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
  // Resetting ends the statement's read so that it holds no lock past CLOSE.
  if (cursor.open_->pg) {
    cursor.open_->rows.reset();
  } else if (trans && Live(*trans, cursor.open_->generation)) {
    sqlite3_reset(cursor.open_->stmt);
  }
  cursor.open_.reset();
  cursor.trans_ = nullptr;
  if (trans) trans->SetOk();
  return 0;
}

DynamicCursor::~DynamicCursor() {
  if (!open_) return;
  if (open_->pg) {
    open_->rows.reset();
  } else if (trans_ && Live(*trans_, open_->generation)) {
    sqlite3_reset(open_->stmt);
  }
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
