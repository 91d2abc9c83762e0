// What a database must offer the transaction object: one connection's statements, queries,
// transaction control and dynamic statements, a writer for bulk loads, and the traits by which
// its callers tell the databases apart without naming them.
//
// The transaction object (sql.h) holds one SqlBackend, made by the factory (sql_factory.h) from
// the connection text, and keeps for itself what every database shares: the result fields, the
// write-failure hook, the busy timeout, the generation that tells an old connection's statements
// from the open one's. A backend answers every call through the SqlStatus it was opened with, as
// the transaction object answers its callers: SQLCode 0, 100 or -1, SQLNRows and SQLErrText.
// None of its calls throws.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/value.h"

namespace pb {

// One step of a query.
enum class StepResult { Row, Done, Error };

// The result fields of the transaction object, and where a backend reports what it refused.
class SqlStatus {
 public:
  std::int32_t SQLCode = 0;    // 0 ok, 100 no row, -1 error
  std::int32_t SQLNRows = 0;   // rows changed, or rows fetched
  std::u16string SQLErrText;   // empty after success
  std::int32_t SQLDBCode = 0;  // the database's own result code of the last error

  void SetOk(std::int32_t code = 0, std::int32_t nrows = 0);
  void SetError(std::u16string text, std::int32_t dbcode = 0);

  // Tells whoever listens that `sql` (a change, or "COMMIT") was refused with SQLErrText.
  virtual void RefusedChange(std::u16string_view sql) = 0;

  // Set once the database answered that it is damaged, with its words, until the next connect.
  const std::optional<std::u16string>& Damaged() const { return damaged_; }
  void SetDamaged(std::u16string words) {
    if (!damaged_) damaged_ = std::move(words);
  }

 protected:
  ~SqlStatus() = default;
  void ClearDamaged() { damaged_.reset(); }

 private:
  std::optional<std::u16string> damaged_;
};

// Where a cursor writes the rows of a DataWindow Retrieve: straight into the store's own typed
// cells, so that a cell of a million-row retrieval costs one write rather than a call or a copy
// through a cell of its own. Each row is added by the store (NextRow), which points the columns
// at the block of kBlockRows rows that holds it; what comes as a text or needs the store's
// conversion goes through the store's own calls. A cell that is not written stays null.
class RowSink {
 public:
  static constexpr std::uint32_t kBlockRows = 64;

  // One column's cells of the block, by its kind (int32 for Long and Date, double for Number,
  // Decimal for Decimal; unused for the other kinds), and the block's null bits (a set bit is a
  // null cell).
  struct Column {
    void* cells = nullptr;
    std::uint64_t* nulls = nullptr;
  };
  // Adds a row and returns its slot; when `aim`, or when the slot opens a block, first points
  // `columns` at the block that holds it.
  using RowFn = std::uint32_t (*)(void* store, Column* columns, bool aim);
  using TextFn = void (*)(void* store, std::uint32_t slot, int column, std::string_view utf8);
  // False when the store cannot read `v` as the column's kind.
  using ValueFn = bool (*)(void* store, std::uint32_t slot, int column, const Value& v);

  RowSink(void* store, RowFn row, TextFn text, ValueFn value, std::size_t columns)
      : store_(store), row_(row), text_(text), value_(value), columns_(columns) {}

  // The next row's cells go to a row the store adds now.
  void NextRow() {
    slot_ = row_(store_, columns_.data(), rows_ == 0);
    index_ = slot_ % kBlockRows;
    ++rows_;
  }
  // Rows added so far.
  std::uint32_t rows() const { return rows_; }

  void Int(int column, std::int32_t v) { Put<std::int32_t>(column, v); }
  void Double(int column, double v) { Put<double>(column, v); }
  void Dec(int column, const pb::Decimal& v) { Put<pb::Decimal>(column, v); }
  void Text(int column, std::string_view utf8) { text_(store_, slot_, column, utf8); }
  bool Set(int column, const Value& v) { return value_(store_, slot_, column, v); }

 private:
  template <class T>
  void Put(int column, const T& v) {
    Column& c = columns_[column];
    static_cast<T*>(c.cells)[index_] = v;
    *c.nulls &= ~(std::uint64_t{1} << index_);
  }

  void* store_;
  RowFn row_;
  TextFn text_;
  ValueFn value_;
  std::vector<Column> columns_;
  std::uint32_t slot_ = 0;
  std::uint32_t index_ = 0;
  std::uint32_t rows_ = 0;
};

// An open read-only query of a backend. It may outlive its backend (the transaction object
// then refuses its steps before they get here).
class SqlCursor {
 public:
  virtual ~SqlCursor() = default;
  virtual int ColumnCount() const = 0;
  // Column names and declared types ("char(100)", "integer"; "" for an expression), 0-based;
  // REQUIRES 0 <= column < ColumnCount().
  virtual std::u16string ColumnName(int column) const = 0;
  virtual std::u16string DeclaredType(int column) const = 0;
  // Row, Done, or Error with the error on `status`.
  virtual StepResult Step(SqlStatus& status) = 0;
  // Column `column` of the current row converted to `kind`; nullopt when it cannot be.
  virtual std::optional<Value> Column(int column, Kind kind) const = 0;
  // Steps through the rows left, each a row of `sink` (NextRow) with its columns
  // 0..kinds.size()-1 decoded for their kinds. Done after the last row; Error with the error on
  // `status` when a step fails, or with `bad_column` (else -1) the first column of the sink's
  // last row whose value does not fit its kind. This is the million-row path of a DataWindow
  // Retrieve: one call for all its rows.
  virtual StepResult ReadRows(std::span<const Kind> kinds, RowSink& sink, SqlStatus& status,
                              int& bad_column) = 0;
};

// A statement kept for dynamic SQL: prepared once, described, opened and fetched from. It may
// outlive its connection; the transaction object's generation tells (dynamic_sql.cc).
class SqlDynamicStatement {
 public:
  virtual ~SqlDynamicStatement() = default;
  virtual int Inputs() const = 0;
  // The output columns' kinds, as their declared types tell.
  virtual std::vector<Kind> OutputKinds() const = 0;
  // Whether running it needs the transaction open with the write lock.
  virtual bool Writes() const = 0;
  // Runs it from its start, inside the transaction the caller made sure of. False with the
  // error on `status`.
  virtual bool Open(SqlStatus& status) = 0;
  // The next row as the database holds it (`declared`: the kinds the caller was told, for
  // nulls). 0 with the values, 100 after the last row, -1 with the error on `status`.
  // *described receives the row's kinds when `declared` does not fit the row.
  virtual int Fetch(SqlStatus& status, std::span<const Kind> declared, std::vector<Value>& row,
                    std::vector<Kind>& described) = 0;
  // Ends the run, so that it holds no lock and no rows.
  virtual void Close() = 0;
  // Frees what the database keeps of it, when the last holder lets go on the open connection.
  virtual void Release() = 0;
};

// A statement of a bulk load, bound by position and run once per row. The first failure is
// kept and later rows are skipped.
class SqlBulkStatement {
 public:
  virtual ~SqlBulkStatement() = default;
  virtual void Int(std::int64_t v) = 0;
  virtual void Real(double v) = 0;
  virtual void Text(std::string_view utf8) = 0;
  virtual void Null() = 0;
  // Runs it with the values bound since the last Run. False once anything failed (a failure
  // may be known only at a later Run or at Finish).
  virtual bool Run() = 0;
  // Waits for every row sent; false once anything failed.
  virtual bool Finish() = 0;
  // The first failure's text; "" while none.
  virtual const std::string& error() const = 0;
};

// A connection for a bulk load (the demo generator): statements written for the embedded
// database, '?' parameters, UTF-8.
class SqlBulk {
 public:
  virtual ~SqlBulk() = default;
  // `sql`'s statement prepared for rows; a failure to prepare is its error().
  virtual std::unique_ptr<SqlBulkStatement> Prepare(std::string_view sql) = 0;
  // Runs `sql` (any number of statements). "" or the database's error text.
  virtual std::string Script(const std::string& sql) = 0;
  // The rows of every table the database holds; -1 where the backend cannot count them alone.
  virtual std::int64_t CountRows() = 0;
  // Closes a connection of its own (OpenForLoading); "" or why it failed.
  virtual std::string Close() = 0;
};

// How a database reads a statement's text, for the lexical checks made before any database is
// connected (dw_def.cc): the same text must hold as each backend reads it.
struct SqlLexis {
  bool dollar_in_names = false;  // '$' continues a name
  bool nested_comments = false;  // "/* /* */ */" is one comment, and one left open is an error
  bool dollar_quotes = false;    // $tag$...$tag$ quotes a text
  bool escape_strings = false;   // E'...' takes backslash escapes
  bool bracket_names = false;    // `name` and [name] quote a name
};

// What the callers of a database decide by the kind of database.
struct SqlTraits {
  SqlLexis lexis;
  // The database is a file on this machine: its header tells whose it is, it is replaced by a
  // rename, its folder decides whether it can be written. Else a server, which answers for
  // itself and is loaded inside one transaction of a session.
  bool is_file = false;
  // The client's SQL functions (today(), relativedate(), ...) live in the database's schema,
  // made with the tables; else the backend registers them on every connection.
  bool functions_in_schema = false;
};

// One connection to a database.
class SqlBackend {
 public:
  virtual ~SqlBackend() = default;
  virtual const SqlTraits& traits() const = 0;

  // Commits what is pending (rolls it back when the commit fails) and closes. Statements and
  // cursors still held fail from then on.
  virtual void Close() = 0;
  // True once the connection is gone (every later call fails).
  virtual bool Lost() const { return false; }
  // How long a statement waits for a lock another connection holds before it fails.
  virtual void SetBusyTimeout(int milliseconds) = 0;

  // As Transaction::Execute, SelectInto, Commit/Rollback (End), InTransaction.
  virtual std::int32_t Execute(std::u16string_view sql, std::span<const Value> host) = 0;
  virtual std::int32_t SelectInto(std::u16string_view sql, std::span<const Value> host,
                                  std::span<Value* const> targets) = 0;
  // Begins a transaction when none is open, as BEGIN in a script does.
  virtual std::int32_t Begin() = 0;
  virtual std::int32_t End(bool commit) = 0;
  virtual bool InTransaction() const = 0;
  // Before a statement of the caller's own runs: one that `writes` opens a transaction with
  // the write lock when none is open. False (SQLCode -1) when that fails.
  virtual bool EnsureTransaction(bool writes) = 0;

  // A read-only query (see Transaction::OpenQuery). Null with the error on the status.
  virtual std::unique_ptr<SqlCursor> OpenQuery(std::u16string_view sql,
                                               std::span<const Value> args) = 0;
  // The names of the parameters of `sql` in order: ":name" (or "@name", "$name") for a named
  // one, "?" for a positional one.
  virtual std::optional<std::vector<std::u16string>> ParameterNames(std::u16string_view sql) = 0;
  // A statement for dynamic SQL. Null with the error on the status.
  virtual std::shared_ptr<SqlDynamicStatement> PrepareDynamic(std::u16string_view sql) = 0;

  // The connection as a bulk loader, between the transaction object's own statements.
  virtual SqlBulk& Bulk() = 0;

  // The database's reason in an error text, without the label the database puts before it.
  virtual std::u16string_view Reason(std::u16string_view error) const { return error; }
};

}  // namespace pb
