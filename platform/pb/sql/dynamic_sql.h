// The runtime's dynamic SQL with a descriptor: the staging area (`sqlsa`), the description area
// (`sqlda`) and a dynamic cursor, for statements whose text and result shape are known only at
// run time.
//
//   PREPARE sqlsa FROM :text USING sqlca;     Prepare(sqlsa, text, sqlca)
//   DESCRIBE sqlsa INTO sqlda;                 Describe(sqlsa, sqlda)
//   DECLARE c DYNAMIC CURSOR FOR sqlsa;        DynamicCursor c(sqlsa)
//   OPEN DYNAMIC c USING DESCRIPTOR sqlda;     OpenDynamic(c, sqlda)
//   FETCH c USING DESCRIPTOR sqlda;            Fetch(c, sqlda)
//   GetDynamicNumber(sqlda, 1)                 GetDynamicNumber(sqlda, 1)
//   CLOSE c;                                   Close(c)
//
// Each step sets SQLCode, SQLNRows and SQLErrText of the transaction the statement was prepared
// on, and returns SQLCode. The areas are long-lived globals of the application and keep what the
// last step left in them: a failed DESCRIBE or FETCH leaves the description area as it was. A
// failed PREPARE is the one exception: it leaves the staging area empty, so that the steps after
// it fail as well instead of running the statement of an earlier PREPARE.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/sql/sql.h"

namespace pb {

class DynamicDescriptionArea;
class DynamicCursor;

// Holds one prepared statement and the transaction it runs on. REQUIRES: the Transaction outlives
// every step that uses this area.
class DynamicStagingArea {
 public:
  bool IsPrepared() const { return stmt_ != nullptr; }
  const std::u16string& sql() const { return sql_; }

 private:
  friend std::int32_t Prepare(DynamicStagingArea&, std::u16string_view, Transaction&);
  friend std::int32_t Describe(DynamicStagingArea&, DynamicDescriptionArea&);
  friend class DynamicCursor;
  friend std::int32_t OpenDynamic(DynamicCursor&, DynamicDescriptionArea&);
  friend std::int32_t Fetch(DynamicCursor&, DynamicDescriptionArea&);
  friend std::int32_t Close(DynamicCursor&);

  struct Statement;
  std::shared_ptr<Statement> stmt_;  // shared with a cursor opened on it
  std::u16string sql_;
  Transaction* trans_ = nullptr;
};

// What DESCRIBE found (the number of inputs and outputs, each output's kind from its declared
// type; an expression such as count(*) has none and is described as a number) and the values of
// the row the last FETCH read, each as the database held it (INTEGER as a long when it fits,
// REAL as a number, TEXT as a text).
class DynamicDescriptionArea {
 public:
  std::int32_t NumInputs = 0;
  std::int32_t NumOutputs = 0;
  std::vector<Kind> OutParmType;  // by output, 0-based here, 1-based in GetDynamic*
  std::vector<Value> Outputs;     // the fetched row; nulls after DESCRIBE
};

// A cursor declared for a staging area. Closing is explicit (Close); destroying an open cursor
// closes it without touching any transaction's SQLCode.
class DynamicCursor {
 public:
  // REQUIRES: sqlsa outlives the cursor.
  explicit DynamicCursor(DynamicStagingArea& sqlsa) : sqlsa_(&sqlsa) {}
  ~DynamicCursor();
  DynamicCursor(const DynamicCursor&) = delete;
  DynamicCursor& operator=(const DynamicCursor&) = delete;
  bool IsOpen() const { return open_ != nullptr; }

 private:
  friend std::int32_t OpenDynamic(DynamicCursor&, DynamicDescriptionArea&);
  friend std::int32_t Fetch(DynamicCursor&, DynamicDescriptionArea&);
  friend std::int32_t Close(DynamicCursor&);

  DynamicStagingArea* sqlsa_;
  std::shared_ptr<DynamicStagingArea::Statement> open_;
  Transaction* trans_ = nullptr;
};

// PREPARE: one statement, valid on `trans` (not connected, empty, two statements: -1). On
// success sqlsa holds the statement; on failure it holds none. Either way later steps report to
// `trans`.
std::int32_t Prepare(DynamicStagingArea& sqlsa, std::u16string_view sql, Transaction& trans);
// DESCRIBE: fills sqlda's counts and output kinds and resets its outputs to nulls. -1 (sqlda
// unchanged) when nothing is prepared.
std::int32_t Describe(DynamicStagingArea& sqlsa, DynamicDescriptionArea& sqlda);
// OPEN DYNAMIC: starts the statement from its first row. Statements with input parameters are
// refused (-1): this runtime binds no dynamic inputs, so a stray '?' in a text never runs.
std::int32_t OpenDynamic(DynamicCursor& cursor, DynamicDescriptionArea& sqlda);
// FETCH: 0 and the row in sqlda.Outputs; 100 at the end (outputs unchanged); -1 on error or on a
// cursor that is not open.
std::int32_t Fetch(DynamicCursor& cursor, DynamicDescriptionArea& sqlda);
// CLOSE: 0; -1 when the cursor is not open.
std::int32_t Close(DynamicCursor& cursor);

// Output `index` (1-based) of the last fetched row as a number: null when the value is null, the
// index is out of range or the value is not a number.
Value GetDynamicNumber(const DynamicDescriptionArea& sqlda, std::int32_t index);
// Output `index` as String() writes it: null when null or out of range.
Value GetDynamicString(const DynamicDescriptionArea& sqlda, std::int32_t index);

}  // namespace pb
