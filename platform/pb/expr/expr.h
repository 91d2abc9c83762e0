// DataWindow expressions: the text of filters, finds, sort keys and computed fields, compiled
// once against the DataWindow's columns and evaluated row by row.
//
// Compile resolves every name and checks every function's arity, so evaluation never fails: it
// only answers values (null where an operand is null or an argument is out of the function's
// domain). The compiled form is a typed tree whose column reads go through the row's typed
// getters, so that a filter over a million rows does not allocate for reads and comparisons.
//
// Precedence, highest first, left to right within a level: ( ), unary - +, ^, * /, + -,
// = <> < <= > >=, then AND and OR together (one level: "a or b and c" is "(a or b) and c"),
// and NOT last, which takes everything to its right ("not a and b" is "not (a and b)").
// Typing is strict: comparing a text with a number, or arithmetic on a text, fails to compile.
// Null logic: a null operand makes arithmetic, comparisons and functions null (isnull and if
// excepted); and/or are three-valued; if() with a null condition takes its else branch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pb/core/value.h"

namespace pb {

// What names mean at compile time: columns and computed fields of one DataWindow.
class ExprSchema {
 public:
  virtual ~ExprSchema() = default;
  // Index of the column (or computed field) named `name`, compared without regard to case; -1 none.
  virtual int FindColumn(std::u16string_view name) const = 0;
  virtual Kind ColumnKind(int index) const = 0;
};

// One row at evaluation time. Text views stay valid until the next call on the same row object.
// Only the getter of the column's own kind is called: GetLong for Long columns, GetNumber for
// Number columns, GetText for Text columns, Get for the others; IsNull comes first.
class ExprRow {
 public:
  virtual ~ExprRow() = default;
  virtual bool IsNull(int index) const = 0;
  virtual std::int32_t GetLong(int index) const = 0;         // Long columns
  virtual double GetNumber(int index) const = 0;             // Number columns
  virtual std::u16string_view GetText(int index) const = 0;  // Text columns
  virtual Value Get(int index) const = 0;                    // any kind (decimal, date, ...)
  virtual std::int32_t RowNumber() const { return 0; }       // 1-based, for getrow()
};

// Where a text failed to compile: offset in UTF-16 units from 0 and a message for the user.
struct ExprError {
  std::size_t offset = 0;
  std::u16string message;
};

class ExprNode;  // the compiled tree, private to expr_*.cc

// Compiled once, evaluated per row; copyable (copies share the immutable tree). Evaluate and
// IsTrue may run on several threads at once, and may be re-entered from a row's getter (a
// computed field evaluating its own expression); the schema is not kept after Compile.
class Expression {
 public:
  // nullopt when the text does not parse, names an unknown column or function, passes a wrong
  // number or kind of arguments, mixes kinds an operator does not take, or nests deeper than
  // kMaxDepth; `error` (when given) says where and why.
  static std::optional<Expression> Compile(std::u16string_view text, const ExprSchema& schema,
                                           ExprError* error = nullptr);

  static constexpr int kMaxDepth = 200;

  Value Evaluate(const ExprRow& row) const;
  // Filters and finds: only a non-null true counts (a number counts as true when non-zero).
  bool IsTrue(const ExprRow& row) const;
  Kind ResultKind() const;
  // The text as compiled.
  const std::u16string& Text() const { return text_; }

 private:
  Expression(std::shared_ptr<const ExprNode> root, std::u16string text, int slots)
      : root_(std::move(root)), text_(std::move(text)), slots_(slots) {}

  std::shared_ptr<const ExprNode> root_;  // never null
  std::u16string text_;
  int slots_ = 0;  // text buffers the tree needs while it evaluates one row
};

}  // namespace pb
