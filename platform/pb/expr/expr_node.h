// The compiled form of DataWindow expressions, private to the expression library: the node type
// and the factories the parser builds a tree with.
//
// The parser (expr_parse.cc) decides kinds and reports errors; the factories (expr_eval.cc) only
// build what they are given, choosing faster node shapes where they can (a column against a
// constant, isnull of a column) and numbering the text buffers a node needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/expr/expr.h"

namespace pb {
namespace expr_detail {
struct Ctx;  // one evaluation: the row and this evaluation's text buffers
struct Out;  // one value as a node answers it
}  // namespace expr_detail

class ExprNode {
 public:
  explicit ExprNode(Kind kind) : kind_(kind) {}
  virtual ~ExprNode() = default;
  ExprNode(const ExprNode&) = delete;
  ExprNode& operator=(const ExprNode&) = delete;

  // Fills the field of kind() in `o`; false when the result is null.
  virtual bool Eval(const expr_detail::Ctx& c, expr_detail::Out& o) const = 0;
  // As a condition: 1 true, 0 false, -1 null. Conditions answer this directly, so that chains
  // of and/or/not never build a value record.
  virtual int Test(const expr_detail::Ctx& c) const;

  Kind kind() const { return kind_; }
  bool reads_row() const { return reads_row_; }
  // A text result may point into the row's storage (valid only until the next row call).
  bool row_text() const { return row_text_; }
  int depth() const { return depth_; }

 protected:
  Kind kind_;
  bool reads_row_ = false;
  bool row_text_ = false;
  int depth_ = 1;
};

namespace expr_detail {

using Ptr = std::unique_ptr<ExprNode>;

inline bool IsNumeric(Kind k) {
  return k == Kind::Long || k == Kind::Number || k == Kind::Decimal;
}
inline bool IsDateLike(Kind k) { return k == Kind::Date || k == Kind::DateTime; }
// What and/or/not/if take as a condition: a boolean, or a number (true when not zero).
inline bool IsTruthy(Kind k) { return k == Kind::Boolean || IsNumeric(k); }
// Both numeric: the kind arithmetic and comparison work in. Number wins; a Decimal with a Long
// stays exact; two Longs give a Number, so that sums and quotients do not wrap or truncate.
inline Kind NumericKind(Kind a, Kind b) {
  if (a == Kind::Number || b == Kind::Number) return Kind::Number;
  if (a == Kind::Decimal || b == Kind::Decimal) return Kind::Decimal;
  return Kind::Number;
}

enum class Arith { Add, Sub, Mul, Div, Pow };
enum class Rel { Eq, Ne, Lt, Le, Gt, Ge };
enum class Fn {
  IsNull, IsNumber, Trim, Lower, Upper, Len, Left, Right, Mid, Pos, Today, RelativeDate,
  DaysAfter, Year, Month, Day, Date, String, Long, Number, Abs, Mod, Round, Rgb, GetRow
};

// Factories. REQUIRES: the kinds were checked by the parser (numeric operands for Arith and
// Neg, `mode` a kind both sides of a comparison convert to, `result` the call's result kind,
// conditions IsTruthy). `slots` counts the text buffers of the whole tree; a factory that needs
// some takes them from it.
Ptr MakeLong(std::int32_t v);
Ptr MakeNumber(double v);
Ptr MakeText(std::u16string v);
Ptr MakeColumn(Kind kind, int index);
Ptr MakeNeg(Ptr a);
Ptr MakeArith(Kind result, Arith op, Ptr a, Ptr b);
Ptr MakeConcat(Ptr a, Ptr b, int& slots);
Ptr MakeCompare(Rel op, Kind mode, Ptr a, Ptr b, int& slots);
Ptr MakeLogic(bool is_and, Ptr a, Ptr b);
Ptr MakeNot(Ptr a);
Ptr MakeIf(Kind result, std::vector<Ptr> args);  // condition, then, else
Ptr MakeCall(Kind result, Fn fn, std::vector<Ptr> args, int& slots);

}  // namespace expr_detail
}  // namespace pb
