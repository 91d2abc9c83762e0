// DataWindow expressions: lexer, recursive-descent parser with type checking, and the typed tree
// it builds.
//
// Every node knows its result kind at compile time and evaluates into one `Out` record, filling
// only the field of its kind; the return value says "not null". Texts travel as views: a column's
// text is the row's own view, trim/left/right/mid narrow a view, and only nodes that make new
// text (concatenation, lower, string(), ...) write into a buffer. Those buffers ("slots") are
// numbered at compile time and live in a per-thread pool that keeps its capacity, so evaluating
// a row allocates nothing once the buffers have grown. The pool is a stack of frames because a
// row read may itself evaluate another expression (a computed field) on the same thread.
//
// A row's text view is valid only until the next call on the row, so a node that holds one view
// while it evaluates a sibling that reads the row copies it into its slot first.
#include "platform/pb/expr.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/pb/clock.h"
#include "platform/pb/strings.h"

namespace pb {
namespace expr_detail {

// One evaluated value; only the field of the node's kind is meaningful (Date uses dt.date), and
// only that field is ever read. The scalar fields are left uninitialised on purpose: zeroing the
// whole record for every node of every row cost more than the evaluation itself.
struct Out {
  std::int32_t l;
  double d;
  bool b;
  // The view owns nothing: it points into the row, into a literal node's own string or into a
  // slot. Whoever keeps it must know which, because a row view dies at the next row call and a
  // slot view when the slot is written again.
  std::u16string_view t;
  // Serves both Date and DateTime. Nodes that produce a Date store a time of 0 here.
  DateTime dt;
  Decimal dec;
};

struct SlotPool {
  // unique_ptr so that growing the vector never moves a string a view points into.
  std::vector<std::unique_ptr<std::u16string>> slots;
  // Index of the first unclaimed slot. Slots from here on may still hold text of an earlier
  // evaluation, so a node has to assign or clear its slot before it appends.
  std::size_t top = 0;
};

SlotPool& Pool() {
  // Being thread-local, the pool needs no locking, and evaluations on different threads cannot
  // write to each other's buffers.
  thread_local SlotPool pool;
  return pool;
}

struct Ctx {
  const ExprRow& row;
  std::size_t base;
  // Maps a slot number fixed at compile time to this evaluation's part of the pool: with base 3,
  // slot 2 is slots[5]. Nodes that were given slot -1 must not get here, as the cast would turn it
  // into a huge index.
  std::u16string& Slot(int i) const { return *Pool().slots[base + std::size_t(i)]; }
};

// Claims `n` slots of this thread's pool for one evaluation.
class Frame {
 public:
  // Frames nest strictly. An outer frame of 2 slots takes 0 and 1 and sets top to 2; a frame of 3
  // opened during a row read takes 2 to 4 and sets top to 5, so it cannot overwrite texts the
  // outer expression still holds.
  explicit Frame(int n) : base_(Pool().top) {
    SlotPool& p = Pool();
    const std::size_t need = base_ + std::size_t(n);
    while (p.slots.size() < need) p.slots.push_back(std::make_unique<std::u16string>());
    p.top = need;
  }
  // Only the mark goes back. The strings stay in the pool with their capacity, which is what later
  // rows reuse.
  ~Frame() { Pool().top = base_; }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  std::size_t base() const { return base_; }

 private:
  std::size_t base_;
};

}  // namespace expr_detail

using expr_detail::Ctx;
using expr_detail::Out;

// A node is not changed by evaluation: Eval and Test are const, and scratch data lives in the
// caller's Out records and in the slots. That lets one compiled tree be shared between copies of
// an Expression. A new node type that cached a result in itself would break this.
class ExprNode {
 public:
  explicit ExprNode(Kind kind) : kind_(kind) {}
  virtual ~ExprNode() = default;
  ExprNode(const ExprNode&) = delete;
  ExprNode& operator=(const ExprNode&) = delete;

  // Fills the field of kind() in `o`; false when the result is null.
  virtual bool Eval(const Ctx& c, Out& o) const = 0;
  // As a condition: 1 true, 0 false, -1 null. Conditions answer this directly, so that chains
  // of and/or/not never build a value record.
  virtual int Test(const Ctx& c) const;

  Kind kind() const { return kind_; }
  // True when evaluating this node or something below it calls the row. Parents use it to decide
  // whether a row view they hold must be copied first, so a node that calls the row without
  // setting it would leave its siblings with dead views.
  bool reads_row() const { return reads_row_; }
  // A text result may point into the row's storage (valid only until the next row call).
  bool row_text() const { return row_text_; }
  // A leaf has depth 1 and a parent is one deeper than its deepest child. The parser limits this
  // value, which in turn limits the recursion of Eval, Test and the destructor.
  int depth() const { return depth_; }

 protected:
  Kind kind_;
  bool reads_row_ = false;
  bool row_text_ = false;
  int depth_ = 1;
};

namespace {

using Ptr = std::unique_ptr<ExprNode>;

bool IsNumeric(Kind k) { return k == Kind::Long || k == Kind::Number || k == Kind::Decimal; }
bool IsDateLike(Kind k) { return k == Kind::Date || k == Kind::DateTime; }
bool IsTruthy(Kind k) { return k == Kind::Boolean || IsNumeric(k); }

double NumOf(Kind k, const Out& o) {
  switch (k) {
    case Kind::Long: return o.l;
    case Kind::Number: return o.d;
    case Kind::Decimal: return o.dec.ToDouble();
    default: return 0;
  }
}

Decimal DecOf(Kind k, const Out& o) {
  switch (k) {
    case Kind::Long: return Decimal::FromLong(o.l);
    case Kind::Number: return Decimal::FromDouble(o.d);
    case Kind::Decimal: return o.dec;
    default: return Decimal();
  }
}

// The range is tested before the cast because converting an out-of-range double to an integer is
// undefined in C++. NaN fails both comparisons, so it is caught first. 3e9 gives 2147483647 and
// -2.9 gives -2.
std::int32_t ClampToLong(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(d);
}

// A numeric argument used as a count or position: truncated toward zero, saturated.
std::int32_t CountOf(Kind k, const Out& o) {
  if (k == Kind::Long) return o.l;
  if (k == Kind::Decimal) {
    // Truncate delivers 64 bits, so the value is clamped before it is narrowed; a plain cast would
    // wrap a large count into an unrelated, possibly negative one.
    const std::int64_t t = o.dec.Truncate();
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(t, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
  }
  return ClampToLong(o.d);
}

// A plain date is widened with a time of 0, so it can be compared with a DateTime or share an if()
// result with one.
DateTime DateTimeOf(Kind k, const Out& o) {
  return k == Kind::DateTime ? o.dt : DateTime{o.dt.date, 0};
}

bool Truth(Kind k, const Out& o) {
  switch (k) {
    case Kind::Boolean: return o.b;
    case Kind::Long: return o.l != 0;
    case Kind::Number: return o.d != 0;
    case Kind::Decimal: return !o.dec.is_zero();
    default: return false;
  }
}

}  // namespace

// The general route for nodes that produce a value: evaluate, then ask whether it is nonzero. A
// Number of 0.5 therefore counts as true, and a null result is reported as -1 instead of being
// read from an unfilled record.
int ExprNode::Test(const Ctx& c) const {
  Out o;
  if (!Eval(c, o)) return -1;
  return Truth(kind_, o) ? 1 : 0;
}

namespace {

// Eval of a condition node, whose value is its Test.
bool EvalByTest(const ExprNode& n, const Ctx& c, Out& o) {
  // Use this only in a class that overrides Test. The base Test calls Eval, so without the
  // override the two would call each other without end. When Test answers -1 the function returns
  // false and the stored o.b carries no meaning.
  const int t = n.Test(c);
  o.b = t == 1;
  return t >= 0;
}

// Texts are copied into an owned string here, which is why the returned Value stays usable after
// the slots and the row view behind it are gone.
Value ToValue(Kind k, const Out& o) {
  switch (k) {
    case Kind::Text: return Value::Text(std::u16string(o.t));
    case Kind::Long: return Value::Long(o.l);
    case Kind::Number: return Value::Number(o.d);
    case Kind::Decimal: return Value::Dec(o.dec);
    case Kind::Date: return Value::FromDate(o.dt.date);
    case Kind::DateTime: return Value::FromDateTime(o.dt);
    case Kind::Boolean: return Value::Bool(o.b);
  }
  return Value();
}

// Reads a non-null value of kind `k` into `o`; a value of another kind reads as null, so that a
// row that answers with the wrong kind cannot make the evaluator read the wrong field.
bool FromValue(const Value& v, Kind k, Out& o) {
  // No conversion is attempted: a Long answered for a column declared Decimal counts as null.
  if (v.is_null() || v.kind() != k) return false;
  switch (k) {
    case Kind::Text: return false;  // texts come through GetText
    case Kind::Long: o.l = v.long_value(); return true;
    case Kind::Number: o.d = v.number(); return true;
    case Kind::Decimal: o.dec = v.decimal(); return true;
    case Kind::Date: o.dt = DateTime{v.date(), 0}; return true;
    case Kind::DateTime: o.dt = v.datetime(); return true;
    case Kind::Boolean: o.b = v.boolean(); return true;
  }
  return false;
}

// Appends the text of a non-null value as String() writes it.
void AppendText(std::u16string& s, Kind k, const Out& o) {
  if (k == Kind::Text) {
    s.append(o.t);
  } else if (k == Kind::Long) {
    // The longest 32-bit value, -2147483648, has 11 characters, so 16 are enough and the result of
    // to_chars needs no error check.
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, o.l);
    s.append(buf, r.ptr);
  } else {
    s += StringOf(ToValue(k, o));
  }
}

// Both numeric: the kind arithmetic and comparison work in. Number wins; a Decimal with a Long
// stays exact.
Kind NumericKind(Kind a, Kind b) {
  // Two Longs yield Number, so integer arithmetic runs in doubles: 7 / 2 is 3.5, and 2147483647 +
  // 1 is 2147483648 instead of wrapping. Callers that want Long for two Longs, such as comparisons
  // and mod, decide that before they call.
  if (a == Kind::Number || b == Kind::Number) return Kind::Number;
  if (a == Kind::Decimal || b == Kind::Decimal) return Kind::Decimal;
  return Kind::Number;
}

void Convert(Kind from, Kind to, Out& o) {
  // The converted value goes into the target kind's field and the source field is left alone.
  // Pairs not listed here do nothing, so callers must ask only for a kind that the parser has
  // found compatible.
  if (from == to) return;
  if (to == Kind::Number) o.d = NumOf(from, o);
  else if (to == Kind::Decimal) o.dec = DecOf(from, o);
  else if (to == Kind::DateTime) o.dt = DateTimeOf(from, o);
}

// Strips spaces only; tabs and line breaks stay. For a text of nothing but spaces the first loop
// reaches the end, the second does not run and the view is empty.
std::u16string_view TrimView(std::u16string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.substr(b, e - b);
}

// ---- nodes --------------------------------------------------------------------------------

class LiteralNode final : public ExprNode {
 public:
  LiteralNode(Kind k, const Out& v, std::u16string text = {})
      : ExprNode(k), v_(v), text_(std::move(text)) {
    // The view has to point at the member, not at the constructor's argument, which is gone after
    // construction. It stays valid because nodes cannot be copied and do not move.
    if (k == Kind::Text) v_.t = text_;
  }
  bool Eval(const Ctx&, Out& o) const override {
    o = v_;
    return true;
  }
  const Out& value() const { return v_; }
  const std::u16string& text() const { return text_; }

 private:
  Out v_;
  std::u16string text_;
};

class ColumnNode final : public ExprNode {
 public:
  ColumnNode(Kind k, int index) : ExprNode(k), index_(index) {
    reads_row_ = true;
    row_text_ = k == Kind::Text;
  }
  bool Eval(const Ctx& c, Out& o) const override {
    // Null has to be asked for separately, since the typed getters return bare values that cannot
    // express it.
    if (c.row.IsNull(index_)) return false;
    switch (kind_) {
      case Kind::Text: o.t = c.row.GetText(index_); return true;
      case Kind::Long: o.l = c.row.GetLong(index_); return true;
      case Kind::Number: o.d = c.row.GetNumber(index_); return true;
      default: return FromValue(c.row.Get(index_), kind_, o);
    }
  }
  int index() const { return index_; }

 private:
  int index_;
};

// Base of nodes with children: derives depth and row use from them.
class InnerNode : public ExprNode {
 public:
  // Children must be non-null, as they are dereferenced here. With leaves at depth 1, 1 + 2 has
  // depth 2 and -(1 + 2) has depth 3; a call without arguments stays at 1.
  InnerNode(Kind k, std::vector<Ptr> kids) : ExprNode(k), kids_(std::move(kids)) {
    for (const Ptr& p : kids_) {
      depth_ = std::max(depth_, p->depth() + 1);
      reads_row_ = reads_row_ || p->reads_row();
    }
  }

 protected:
  // Evaluates child i; a text that points into the row is copied into slot `slot` when a
  // later child will read the row.
  bool EvalKid(const Ctx& c, std::size_t i, Out& o, int slot) const {
    if (!kids_[i]->Eval(c, o)) return false;
    // For pos(a, b) on two text columns, a is copied because reading b would invalidate its view,
    // while b, the last child, stays a plain view. Literals and texts already in a slot are not
    // copied, since row reads do not touch them.
    if (kids_[i]->kind() == Kind::Text && kids_[i]->row_text()) {
      for (std::size_t j = i + 1; j < kids_.size(); ++j) {
        if (kids_[j]->reads_row()) {
          std::u16string& s = c.Slot(slot);
          s.assign(o.t);
          o.t = s;
          break;
        }
      }
    }
    return true;
  }

  std::vector<Ptr> kids_;
};

std::vector<Ptr> Kids(Ptr a) {
  std::vector<Ptr> v;
  v.push_back(std::move(a));
  return v;
}
std::vector<Ptr> Kids(Ptr a, Ptr b) {
  std::vector<Ptr> v;
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return v;
}

class NegNode final : public InnerNode {
 public:
  NegNode(Kind k, Ptr a) : InnerNode(k, Kids(std::move(a))) {}
  bool Eval(const Ctx& c, Out& o) const override {
    if (!kids_[0]->Eval(c, o)) return false;
    // Unsigned subtraction avoids signed overflow, which is undefined: -2147483648 negates to
    // itself.
    if (kind_ == Kind::Long) o.l = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(o.l));
    else if (kind_ == Kind::Number) o.d = -o.d;
    else o.dec = -o.dec;
    return true;
  }
};

enum class Arith { Add, Sub, Mul, Div, Pow };

class ArithNode final : public InnerNode {
 public:
  // The parser passes Number or Decimal as the kind, not Long, so Eval has just two number paths.
  ArithNode(Kind k, Arith op, Ptr a, Ptr b)
      : InnerNode(k, Kids(std::move(a), std::move(b))), op_(op) {}
  bool Eval(const Ctx& c, Out& o) const override {
    Out y;
    // A null operand makes the result null. When the left one is null, the right one is not
    // evaluated at all.
    if (!kids_[0]->Eval(c, o) || !kids_[1]->Eval(c, y)) return false;
    const Kind ka = kids_[0]->kind(), kb = kids_[1]->kind();
    if (kind_ == Kind::Decimal) {
      // Both operands are brought to Decimal, so a Long beside a Decimal enters the calculation
      // without passing through a double.
      const Decimal p = DecOf(ka, o), q = DecOf(kb, y);
      switch (op_) {
        case Arith::Add: o.dec = p + q; break;
        case Arith::Sub: o.dec = p - q; break;
        case Arith::Mul: o.dec = p * q; break;
        case Arith::Div:
          if (q.is_zero()) return false;
          o.dec = p / q;
          break;
        case Arith::Pow: return false;  // never built: ^ works in doubles
      }
      return true;
    }
    const double p = NumOf(ka, o), q = NumOf(kb, y);
    double r = 0;
    switch (op_) {
      case Arith::Add: r = p + q; break;
      case Arith::Sub: r = p - q; break;
      case Arith::Mul: r = p * q; break;
      case Arith::Div:
        // Division by zero has no value: null, not an infinity that would print as garbage.
        if (q == 0) return false;
        r = p / q;
        break;
      case Arith::Pow: r = std::pow(p, q); break;
    }
    // Catches what is left after the division check: an overflow such as 1e300 * 1e300, 0 ^ -1 as
    // an infinity and (-8) ^ 0.5 as NaN all become null.
    if (!std::isfinite(r)) return false;
    o.d = r;
    return true;
  }

 private:
  Arith op_;
};

class ConcatNode final : public InnerNode {
 public:
  ConcatNode(Ptr a, Ptr b, int slot)
      : InnerNode(Kind::Text, Kids(std::move(a), std::move(b))), slot_(slot) {}
  bool Eval(const Ctx& c, Out& o) const override {
    Out x;
    if (!kids_[0]->Eval(c, x)) return false;
    // Copying the left part first keeps it safe from the right part's row reads.
    std::u16string& s = c.Slot(slot_);
    // The slot still holds the text of an earlier row. The reference stays good while the right
    // child runs: a nested expression takes later slots, and growing the pool moves only the
    // pointers, not the strings.
    s.clear();
    AppendText(s, kids_[0]->kind(), x);
    if (!kids_[1]->Eval(c, x)) return false;
    AppendText(s, kids_[1]->kind(), x);
    // The result is a view of this node's own slot. That slot is shared with no other node, so the
    // text lasts until this node runs again or the frame ends.
    o.t = s;
    return true;
  }

 private:
  int slot_;
};

enum class Rel { Eq, Ne, Lt, Le, Gt, Ge };

// Texts are compared by code unit, with case counting: 'B' sorts before 'a' because 0x42 is below
// 0x61.
template <typename T>
bool Apply(Rel op, const T& a, const T& b) {
  switch (op) {
    case Rel::Eq: return a == b;
    case Rel::Ne: return a != b;
    case Rel::Lt: return a < b;
    case Rel::Le: return a <= b;
    case Rel::Gt: return a > b;
    case Rel::Ge: return a >= b;
  }
  return false;
}

class CompareNode final : public InnerNode {
 public:
  // `mode`: the kind both sides are brought to (Number, Decimal, Text, DateTime, Boolean,
  // Long, Date).
  CompareNode(Rel op, Kind mode, Ptr a, Ptr b, int slot)
      : InnerNode(Kind::Boolean, Kids(std::move(a), std::move(b))), op_(op), mode_(mode),
        slot_(slot) {}
  bool Eval(const Ctx& c, Out& o) const override { return EvalByTest(*this, c, o); }
  int Test(const Ctx& c) const override {
    Out x, y;
    // A null on either side gives -1, even for = and <>, so a comparison cannot be used to find
    // nulls; isnull() does that. The right text needs no copy, as nothing reads the row after it.
    if (!EvalKid(c, 0, x, slot_) || !kids_[1]->Eval(c, y)) return -1;
    Convert(kids_[0]->kind(), mode_, x);
    Convert(kids_[1]->kind(), mode_, y);
    switch (mode_) {
      case Kind::Text: return Apply(op_, x.t, y.t);
      case Kind::Long: return Apply(op_, x.l, y.l);
      case Kind::Number: return Apply(op_, x.d, y.d);
      case Kind::Decimal: return Apply(op_, x.dec, y.dec);
      case Kind::Date: return Apply(op_, x.dt.date, y.dt.date);
      case Kind::DateTime: return Apply(op_, x.dt, y.dt);
      case Kind::Boolean: return Apply(op_, x.b, y.b);
    }
    return -1;
  }

 private:
  Rel op_;
  Kind mode_;
  int slot_;
};

// The commonest filter term, a Text, Long or Number column against a constant, read straight
// from the row.
class ColumnCompareNode final : public ExprNode {
 public:
  ColumnCompareNode(Rel op, Kind mode, int index, Kind column_kind, const Out& constant,
                    std::u16string text)
      : ExprNode(Kind::Boolean), op_(op), mode_(mode), column_kind_(column_kind), index_(index),
        k_(constant), text_(std::move(text)) {
    reads_row_ = true;
    // The constant's view still points into the literal node it was taken from, and the parser
    // destroys that node once this one replaces it. The view is therefore aimed at this node's own
    // copy.
    if (mode == Kind::Text) k_.t = text_;
  }
  bool Eval(const Ctx& c, Out& o) const override { return EvalByTest(*this, c, o); }
  int Test(const Ctx& c) const override {
    if (c.row.IsNull(index_)) return -1;
    switch (mode_) {
      case Kind::Text: return Apply(op_, c.row.GetText(index_), k_.t);
      case Kind::Long: return Apply(op_, c.row.GetLong(index_), k_.l);
      default: {
        // Number mode also covers a Long column against a fractional constant: for pc < 1.5, a pc
        // of 1 is compared as 1.0 and passes.
        const double v = column_kind_ == Kind::Long ? double(c.row.GetLong(index_))
                                                    : c.row.GetNumber(index_);
        return Apply(op_, v, k_.d);
      }
    }
  }

 private:
  Rel op_;
  Kind mode_;         // Text, Long or Number
  Kind column_kind_;  // Text, Long or Number
  int index_;
  Out k_;
  std::u16string text_;
};

class IsNullColumnNode final : public ExprNode {
 public:
  explicit IsNullColumnNode(int index) : ExprNode(Kind::Boolean), index_(index) {
    reads_row_ = true;
  }
  bool Eval(const Ctx& c, Out& o) const override { return EvalByTest(*this, c, o); }
  // The answer is never null, and the column's value is not fetched.
  int Test(const Ctx& c) const override { return c.row.IsNull(index_) ? 1 : 0; }

 private:
  int index_;
};

class LogicNode final : public InnerNode {
 public:
  LogicNode(bool is_and, Ptr a, Ptr b)
      : InnerNode(Kind::Boolean, Kids(std::move(a), std::move(b))), and_(is_and) {}
  bool Eval(const Ctx& c, Out& o) const override { return EvalByTest(*this, c, o); }
  int Test(const Ctx& c) const override {
    // Three-valued: false and null = false, true or null = true, otherwise null wins.
    const int decisive = and_ ? 0 : 1;
    const int a = kids_[0]->Test(c);
    // A decisive left side ends the test, so the right side's row reads are skipped. A null left
    // side does not, because the right side may still decide.
    if (a == decisive) return a;
    const int b = kids_[1]->Test(c);
    if (b == decisive) return b;
    // For "true and null" neither side is the decisive 0, and the null makes the result -1. For
    // "null and false" the right side has already returned 0 above. With no null, both sides hold
    // the other value: 1 for and, 0 for or.
    return a < 0 || b < 0 ? -1 : 1 - decisive;
  }

 private:
  bool and_;
};

class NotNode final : public InnerNode {
 public:
  explicit NotNode(Ptr a) : InnerNode(Kind::Boolean, Kids(std::move(a))) {}
  bool Eval(const Ctx& c, Out& o) const override { return EvalByTest(*this, c, o); }
  int Test(const Ctx& c) const override {
    const int a = kids_[0]->Test(c);
    // The null case is split off because 1 - (-1) would give 2, which is not one of the three
    // answers.
    return a < 0 ? -1 : 1 - a;
  }
};

class IfNode final : public InnerNode {
 public:
  IfNode(Kind k, std::vector<Ptr> kids) : InnerNode(k, std::move(kids)) {
    // Which branch runs is known only per row, so a row view from either one makes the whole node
    // count as row text.
    row_text_ = kids_[1]->row_text() || kids_[2]->row_text();
  }
  bool Eval(const Ctx& c, Out& o) const override {
    // A null condition takes the else branch. Only the chosen branch is evaluated, so if(n = 0, 0,
    // 10 / n) does not become null through the division when n is 0.
    const bool cond = kids_[0]->Test(c) == 1;
    const ExprNode& branch = *kids_[cond ? 1 : 2];
    if (!branch.Eval(c, o)) return false;
    // The branches may differ in kind while the node promises one: in if(x, 1, 2.5) the Long 1 is
    // turned into the Number 1.0, which is the field the parent will read.
    Convert(branch.kind(), kind_, o);
    return true;
  }
};

enum class Fn {
  IsNull, IsNumber, Trim, Lower, Upper, Len, Left, Right, Mid, Pos, Today, RelativeDate,
  DaysAfter, Year, Month, Day, Date, String, Long, Number, Abs, Mod, Round, Rgb, GetRow
};

constexpr std::int32_t kFirstDay = 1721426;  // 0001-01-01
constexpr std::int32_t kLastDay = 5373484;   // 9999-12-31

// Evaluates the built-in functions, except if() and isnull() of a plain column, which have their
// own nodes. The parser has already checked argument counts and kinds, so Eval reads the fields
// without testing them again.
class CallNode final : public InnerNode {
 public:
  CallNode(Kind k, Fn fn, std::vector<Ptr> args, int slot0)
      : InnerNode(k, std::move(args)), fn_(fn), slot0_(slot0) {
    // Views narrowed from the first argument point where it points.
    if (fn == Fn::Trim || fn == Fn::Left || fn == Fn::Right || fn == Fn::Mid) {
      row_text_ = kids_[0]->row_text();
    }
    // Asking for the row number is also a call on the row and ends the life of a text view, so it
    // has to count as a row read although no column is involved.
    if (fn == Fn::GetRow) reads_row_ = true;
  }

  bool Eval(const Ctx& c, Out& o) const override {
    // Three is the largest max_args in kFunctions. A function with more arguments needs a larger
    // array.
    std::array<Out, 3> a;
    const std::size_t n = kids_.size();
    // Must come before the argument loop, which turns a null argument into a null result. Here
    // null is the answer sought: isnull(1 / 0) is true.
    if (fn_ == Fn::IsNull) {
      o.b = !kids_[0]->Eval(c, a[0]);
      return true;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!EvalKid(c, i, a[i], slot0_ + 1 + int(i))) return false;
    }
    auto kind = [&](std::size_t i) { return kids_[i]->kind(); };
    switch (fn_) {
      case Fn::IsNull: return false;  // handled above
      case Fn::IsNumber: o.b = pb::IsNumber(a[0].t); return true;
      case Fn::Trim: o.t = TrimView(a[0].t); return true;
      case Fn::Lower:
      case Fn::Upper: {
        std::u16string& s = c.Slot(slot0_);
        s.assign(a[0].t);
        // Only the ASCII letters change, where upper and lower case are 32 apart; accented and
        // other letters pass through as they are.
        for (char16_t& ch : s) {
          if (fn_ == Fn::Lower && ch >= u'A' && ch <= u'Z') ch = char16_t(ch + 32);
          if (fn_ == Fn::Upper && ch >= u'a' && ch <= u'z') ch = char16_t(ch - 32);
        }
        o.t = s;
        return true;
      }
      case Fn::Len: o.l = pb::Len(a[0].t); return true;
      case Fn::Left: {
        const std::int32_t k = CountOf(kind(1), a[1]);
        // A count of zero or less gives an empty text, not null. A count beyond the end is cut by
        // substr, so left('abc', 9) is the whole text.
        o.t = k <= 0 ? std::u16string_view() : a[0].t.substr(0, std::size_t(k));
        return true;
      }
      case Fn::Right: {
        const std::int32_t k = CountOf(kind(1), a[1]);
        // The count is limited to the text's size first, since the start offset below would
        // otherwise wrap. right('abcd', 2) starts at offset 2 and gives 'cd'; a count of 9 takes
        // all four characters.
        const std::size_t take = k <= 0 ? 0 : std::min(a[0].t.size(), std::size_t(k));
        o.t = a[0].t.substr(a[0].t.size() - take);
        return true;
      }
      case Fn::Mid: {
        const std::u16string_view s = a[0].t;
        const std::int32_t start = CountOf(kind(1), a[1]);
        const std::int32_t k = n > 2 ? CountOf(kind(2), a[2]) : std::numeric_limits<std::int32_t>::max();
        // A start outside the text gives an empty text; without the test, substr would throw for
        // an offset beyond the end. Positions count from 1, so mid('abcdef', 3, 2) takes two
        // characters from offset 2, which is 'cd'. An omitted length means up to the end.
        if (k <= 0 || start < 1 || std::size_t(start) > s.size()) o.t = {};
        else o.t = s.substr(std::size_t(start) - 1, std::size_t(k));
        return true;
      }
      case Fn::Pos:
        o.l = pb::Pos(a[0].t, a[1].t, n > 2 ? CountOf(kind(2), a[2]) : 1);
        return true;
      case Fn::Today: o.dt = DateTime{pb::Today(), 0}; return true;
      case Fn::RelativeDate: {
        // Added in 64 bits, because the day count can be as large as the saturated 2147483647 and
        // would overflow 32 bits. A day outside the two limits gives null.
        const std::int64_t day = std::int64_t(a[0].dt.date.jdn) + CountOf(kind(1), a[1]);
        if (day < kFirstDay || day > kLastDay) return false;
        o.dt = DateTime{pb::Date{static_cast<std::int32_t>(day)}, 0};
        return true;
      }
      // Counts from the first argument to the second, so the result is positive when the second
      // date is the later one.
      case Fn::DaysAfter: o.l = a[1].dt.date.jdn - a[0].dt.date.jdn; return true;
      case Fn::Year:
      case Fn::Month:
      case Fn::Day: {
        int y = 0, m = 0, d = 0;
        a[0].dt.date.ToYmd(y, m, d);
        o.l = fn_ == Fn::Year ? y : fn_ == Fn::Month ? m : d;
        return true;
      }
      case Fn::Date:
        if (kind(0) == Kind::Text) {
          // A text that does not parse as a date makes the call null. A DateTime argument, in the
          // other branch, just loses its time.
          const std::optional<pb::Date> d = pb::DateOf(a[0].t);
          if (!d) return false;
          o.dt = DateTime{*d, 0};
        } else {
          o.dt = DateTime{a[0].dt.date, 0};
        }
        return true;
      case Fn::String: {
        std::u16string& s = c.Slot(slot0_);
        s.clear();
        AppendText(s, kind(0), a[0]);
        o.t = s;
        return true;
      }
      case Fn::Long:
        o.l = kind(0) == Kind::Text ? pb::LongOf(a[0].t) : pb::LongOf(ToValue(kind(0), a[0]));
        return true;
      case Fn::Number:
        o.d = kind(0) == Kind::Text ? pb::DoubleOf(a[0].t) : NumOf(kind(0), a[0]);
        return std::isfinite(o.d);
      case Fn::Abs:
        if (kind_ == Kind::Long) {
          o.l = a[0].l < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a[0].l))
                           : a[0].l;
        } else if (kind_ == Kind::Decimal) {
          o.dec = a[0].dec < Decimal() ? -a[0].dec : a[0].dec;
        } else {
          o.d = std::fabs(a[0].d);
        }
        return true;
      case Fn::Mod:
        if (kind_ == Kind::Long) {
          // A zero divisor has no remainder, so the result is null, as with division; in C++ the
          // operation itself would be undefined.
          if (a[1].l == 0) return false;
          // INT_MIN % -1 overflows in C++; the remainder is 0.
          o.l = a[1].l == -1 ? 0 : a[0].l % a[1].l;
          return true;
        } else if (kind_ == Kind::Decimal) {
          const Decimal p = DecOf(kind(0), a[0]), q = DecOf(kind(1), a[1]);
          if (q.is_zero()) return false;
          // Takes away the whole multiples of q, with the quotient cut toward zero: 7.5 mod 2 has
          // the quotient 3.75, cut to 3, and leaves 1.5. The result follows the sign of p, so -7.5
          // mod 2 is -1.5; the Long and Number branches follow the same rule.
          o.dec = p - Decimal::FromLong((p / q).Truncate()) * q;
          return true;
        } else {
          const double q = NumOf(kind(1), a[1]);
          if (q == 0) return false;
          o.d = std::fmod(NumOf(kind(0), a[0]), q);
          return std::isfinite(o.d);
        }
      case Fn::Round: {
        // The place count comes from the expression and may differ per row, so it is limited
        // before Round sees it.
        const std::int32_t places = std::clamp(CountOf(kind(1), a[1]), -28, 18);
        if (kind_ == Kind::Decimal) {
          o.dec = pb::Round(a[0].dec, places);
        } else {
          o.d = pb::Round(NumOf(kind(0), a[0]), places);
          if (!std::isfinite(o.d)) return false;
        }
        return true;
      }
      case Fn::Rgb: {
        auto part = [&](std::size_t i) { return std::clamp(CountOf(kind(i), a[i]), 0, 255); };
        // Each part is first forced into 0 to 255, so the sum is at most 16777215 and cannot
        // overflow. rgb(255, 128, 0) is 255 + 32768 = 33023, and rgb(300, -5, 1) counts as 255, 0,
        // 1 and gives 65791.
        o.l = part(0) + 256 * part(1) + 65536 * part(2);
        return true;
      }
      case Fn::GetRow: o.l = c.row.RowNumber(); return true;
    }
    return false;
  }

 private:
  Fn fn_;
  int slot0_;  // own result buffer; slot0_ + 1 + i keeps argument i
};

// ---- lexer --------------------------------------------------------------------------------

enum class Tok {
  Number, String, Ident, And, Or, Not, LParen, RParen, Comma,
  Plus, Minus, Star, Slash, Caret, Eq, Ne, Lt, Le, Gt, Ge, End
};

// Tokens own their text, so they do not depend on the source string. For a number, is_long tells
// which of the two value fields is set.
struct Token {
  Tok type = Tok::End;
  std::size_t offset = 0;
  std::u16string text;  // identifier as written, or the string literal's value
  bool is_long = false;
  std::int32_t long_value = 0;
  double number = 0;
};

bool IsIdentStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool IsIdentPart(char16_t c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

std::u16string AsciiLower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  }
  return out;
}

class Lexer {
 public:
  explicit Lexer(std::u16string_view s) : s_(s) {}

  // False with `error` set at the first character that starts no token.
  bool Run(std::vector<Token>& out, ExprError& error) {
    for (;;) {
      while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
      Token t;
      t.offset = i_;
      if (i_ >= s_.size()) {
        // A successful run always ends with an End token, placed where the input stops. The parser
        // relies on it to stay within the vector and to locate errors such as an expression that
        // ends too early.
        out.push_back(std::move(t));
        return true;
      }
      const char16_t c = s_[i_];
      if (IsIdentStart(c)) {
        const std::size_t b = i_;
        while (i_ < s_.size() && IsIdentPart(s_[i_])) ++i_;
        t.text.assign(s_.substr(b, i_ - b));
        // The operator words match in any case, so a column named "Not" cannot be written as a
        // plain name. The token keeps the original spelling for the column lookup and for error
        // messages.
        const std::u16string low = AsciiLower(t.text);
        t.type = low == u"and" ? Tok::And : low == u"or" ? Tok::Or : low == u"not" ? Tok::Not
                                                                                   : Tok::Ident;
      } else if (IsDigit(c) || (c == u'.' && i_ + 1 < s_.size() && IsDigit(s_[i_ + 1]))) {
        if (!Number(t, error)) return false;
      } else if (c == u'\'' || c == u'"') {
        if (!String(t, error)) return false;
      } else {
        // The character is consumed before the switch, so s_[i_] below is already the next one.
        // The two-character operators must be written without a blank between them.
        ++i_;
        switch (c) {
          case u'(': t.type = Tok::LParen; break;
          case u')': t.type = Tok::RParen; break;
          case u',': t.type = Tok::Comma; break;
          case u'+': t.type = Tok::Plus; break;
          case u'-': t.type = Tok::Minus; break;
          case u'*': t.type = Tok::Star; break;
          case u'/': t.type = Tok::Slash; break;
          case u'^': t.type = Tok::Caret; break;
          case u'=': t.type = Tok::Eq; break;
          case u'<':
            t.type = Tok::Lt;
            if (i_ < s_.size() && s_[i_] == u'=') { t.type = Tok::Le; ++i_; }
            else if (i_ < s_.size() && s_[i_] == u'>') { t.type = Tok::Ne; ++i_; }
            break;
          case u'>':
            t.type = Tok::Gt;
            if (i_ < s_.size() && s_[i_] == u'=') { t.type = Tok::Ge; ++i_; }
            break;
          default:
            error = {t.offset, u"unexpected character"};
            return false;
        }
      }
      out.push_back(std::move(t));
    }
  }

 private:
  bool Number(Token& t, ExprError& error) {
    const std::size_t b = i_;
    // Only bare digits can become a Long; a point or an exponent makes the literal a Number, even
    // in 1. or 1e3.
    bool integral = true;
    while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    if (i_ < s_.size() && s_[i_] == u'.') {
      integral = false;
      ++i_;
      while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
      // Looks ahead with j and moves i_ only when a digit follows. In "2e" or "2e+" the e
      // therefore stays unread, and the check below reports it as an error.
      std::size_t j = i_ + 1;
      if (j < s_.size() && (s_[j] == u'+' || s_[j] == u'-')) ++j;
      if (j < s_.size() && IsDigit(s_[j])) {
        integral = false;
        i_ = j;
        while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
      }
    }
    if (i_ < s_.size() && IsIdentStart(s_[i_])) {
      error = {i_, u"unexpected character after a number"};
      return false;
    }
    std::string ascii(s_.begin() + std::ptrdiff_t(b), s_.begin() + std::ptrdiff_t(i_));
    t.type = Tok::Number;
    if (integral) {
      std::int32_t v = 0;
      // Digits beyond the 32-bit range fall through to the double conversion, so 3000000000 is a
      // Number. The sign is a separate token, so -2147483648 is also a Number: 2147483648 alone
      // does not fit a Long.
      const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
      if (r.ec == std::errc() && r.ptr == ascii.data() + ascii.size()) {
        t.is_long = true;
        t.long_value = v;
        return true;
      }
    }
    t.number = std::strtod(ascii.c_str(), nullptr);
    // A literal such as 1e400 becomes an infinity and is rejected here, so constants in the tree
    // are finite.
    if (!std::isfinite(t.number)) {
      error = {b, u"number out of range"};
      return false;
    }
    return true;
  }

  // Quoted with ' or "; ~ escapes the next character (~n ~r ~t ~f ~v ~b are controls).
  bool String(Token& t, ExprError& error) {
    const char16_t q = s_[i_];
    const std::size_t b = i_++;
    t.type = Tok::String;
    while (i_ < s_.size()) {
      char16_t c = s_[i_++];
      // Only the quote that opened the string closes it; the other kind is ordinary text. A
      // doubled quote is no escape: 'a''b' yields two string tokens, which the parser then
      // refuses.
      if (c == q) return true;
      if (c == u'~') {
        if (i_ >= s_.size()) break;
        c = s_[i_++];
        switch (c) {
          case u'n': c = u'\n'; break;
          case u'r': c = u'\r'; break;
          case u't': c = u'\t'; break;
          case u'f': c = u'\f'; break;
          case u'v': c = u'\v'; break;
          case u'b': c = u'\b'; break;
          // Other escaped characters stand for themselves, which is how ~', ~" and ~~ put a quote
          // or a tilde into the text.
          default: break;
        }
      }
      t.text.push_back(c);
    }
    error = {b, u"unterminated string"};
    return false;
  }

  std::u16string_view s_;
  std::size_t i_ = 0;
};

// ---- parser -------------------------------------------------------------------------------

struct FnSpec {
  std::u16string_view name;
  Fn fn;
  int min_args;
  int max_args;
};

// Names are in lower case because Call looks them up by the lowered identifier. A new function
// needs a row here, an Fn value, its argument kinds in Call and a case in CallNode::Eval. if() is
// missing on purpose: its result kind depends on its branches, so Call treats it apart.
constexpr FnSpec kFunctions[] = {
    {u"isnull", Fn::IsNull, 1, 1},   {u"isnumber", Fn::IsNumber, 1, 1},
    {u"trim", Fn::Trim, 1, 1},       {u"lower", Fn::Lower, 1, 1},
    {u"upper", Fn::Upper, 1, 1},     {u"len", Fn::Len, 1, 1},
    {u"left", Fn::Left, 2, 2},       {u"right", Fn::Right, 2, 2},
    {u"mid", Fn::Mid, 2, 3},         {u"pos", Fn::Pos, 2, 3},
    {u"today", Fn::Today, 0, 0},     {u"relativedate", Fn::RelativeDate, 2, 2},
    {u"daysafter", Fn::DaysAfter, 2, 2}, {u"year", Fn::Year, 1, 1},
    {u"month", Fn::Month, 1, 1},     {u"day", Fn::Day, 1, 1},
    {u"date", Fn::Date, 1, 1},       {u"string", Fn::String, 1, 1},
    {u"long", Fn::Long, 1, 1},       {u"number", Fn::Number, 1, 1},
    {u"abs", Fn::Abs, 1, 1},         {u"mod", Fn::Mod, 2, 2},
    {u"round", Fn::Round, 2, 2},     {u"rgb", Fn::Rgb, 3, 3},
    {u"getrow", Fn::GetRow, 0, 0},
};

// Each method parses one precedence level and calls the next tighter one: Logical, Relational,
// Additive, Multiplicative, Power, Unary, Primary. A nullptr means that an error has been
// recorded, and callers pass it up at once. Kinds are checked as nodes are made, so a finished
// tree needs no second pass. The tokens and the schema must outlive the parser.
class Parser {
 public:
  Parser(const std::vector<Token>& toks, const ExprSchema& schema, ExprError& error)
      : t_(toks), schema_(schema), error_(error) {}

  Ptr Run() {
    Ptr p = Logical();
    if (!p) return nullptr;
    if (Peek().type != Tok::End) return Fail(Peek().offset, u"unexpected text after the expression");
    return p;
  }
  int slots() const { return slots_; }

 private:
  // Guards recursion of the parser itself; the tree's depth is checked as nodes are made.
  class Nest {
   public:
    // The count drops again in the destructor, so early returns cannot leave it too high. Both
    // limits are needed: ((((1)))) recurses here but yields a tree of depth 1, while 1 + 1 + 1 and
    // so on is read by a loop without nesting yet deepens the tree with each term.
    explicit Nest(Parser& p) : p_(p) { ++p_.nest_; }
    ~Nest() { --p_.nest_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
    bool too_deep() const { return p_.nest_ > Expression::kMaxDepth; }

   private:
    Parser& p_;
  };

  const Token& Peek() const { return t_[pos_]; }
  // Stays on the End token instead of passing it, so Peek is always in range however often a
  // failing path calls this.
  const Token& Next() { return t_[pos_ < t_.size() - 1 ? pos_++ : pos_]; }

  Ptr Fail(std::size_t offset, std::u16string message) {
    // The first error is kept, as it is the one nearest the cause; a later call still returns
    // nullptr but changes nothing.
    if (!failed_) {
      failed_ = true;
      error_ = {offset, std::move(message)};
    }
    return nullptr;
  }

  Ptr Checked(Ptr p, std::size_t offset) {
    if (p && p->depth() > Expression::kMaxDepth) {
      return Fail(offset, u"expression is nested too deeply");
    }
    return p;
  }

  Ptr NotOperand() {
    const std::size_t at = Next().offset;  // the NOT
    Nest nest(*this);
    if (nest.too_deep()) return Fail(at, u"expression is nested too deeply");
    // Parses a whole logical chain, so "not a = 1 and b = 2" means not (a = 1 and b = 2).
    Ptr a = Logical();
    if (!a) return nullptr;
    if (!IsTruthy(a->kind())) return Fail(at, u"NOT needs a condition");
    return Checked(std::make_unique<NotNode>(std::move(a)), at);
  }

  // AND and OR share one level, left to right; NOT takes the rest of the level.
  Ptr Logical() {
    if (Peek().type == Tok::Not) return NotOperand();
    Ptr left = Relational();
    // Without a precedence between the two, "a or b and c" groups as (a or b) and c. After a NOT
    // the rest goes to its operand: "a and not b or c" is a and not (b or c).
    while (left && (Peek().type == Tok::And || Peek().type == Tok::Or)) {
      const Token& op = Next();
      Ptr right = Peek().type == Tok::Not ? NotOperand() : Relational();
      if (!right) return nullptr;
      if (!IsTruthy(left->kind()) || !IsTruthy(right->kind())) {
        return Fail(op.offset, op.type == Tok::And ? u"AND needs conditions on both sides"
                                                   : u"OR needs conditions on both sides");
      }
      left = Checked(std::make_unique<LogicNode>(op.type == Tok::And, std::move(left),
                                                 std::move(right)),
                     op.offset);
    }
    return left;
  }

  static std::optional<Rel> RelOf(Tok t) {
    switch (t) {
      case Tok::Eq: return Rel::Eq;
      case Tok::Ne: return Rel::Ne;
      case Tok::Lt: return Rel::Lt;
      case Tok::Le: return Rel::Le;
      case Tok::Gt: return Rel::Gt;
      case Tok::Ge: return Rel::Ge;
      default: return std::nullopt;
    }
  }

  Ptr Relational() {
    Ptr left = Additive();
    // Comparisons chain from the left on a Boolean result, so 1 < 2 < 3 is refused as Boolean
    // against Long, while x = 1 = (y = 2) compiles and compares two conditions.
    while (left) {
      const std::optional<Rel> rel = RelOf(Peek().type);
      if (!rel) break;
      const std::size_t at = Next().offset;
      Ptr right = Additive();
      if (!right) return nullptr;
      const Kind a = left->kind(), b = right->kind();
      Kind mode;
      if (IsNumeric(a) && IsNumeric(b)) {
        // Two Longs are compared as Longs, the one case NumericKind would send through doubles.
        mode = a == Kind::Long && b == Kind::Long ? Kind::Long : NumericKind(a, b);
      } else if (IsDateLike(a) && IsDateLike(b)) {
        mode = a == Kind::Date && b == Kind::Date ? Kind::Date : Kind::DateTime;
      } else if (a == b) {
        mode = a;
      } else {
        return Fail(at, u"cannot compare " + std::u16string(KindName(a)) + u" with " +
                            std::u16string(KindName(b)));
      }
      // Tried before a slot is reserved, so the short form costs none. It only looks at the two
      // nodes and copies what it needs; they are dropped when it succeeds and used for the general
      // node when it does not.
      if (Ptr fast = ColumnAgainstConstant(*rel, mode, *left, *right)) {
        left = std::move(fast);
        continue;
      }
      // A slot only where the left text could die while the right side reads the row.
      const int slot = mode == Kind::Text && left->row_text() && right->reads_row() ? slots_++ : -1;
      left = Checked(std::make_unique<CompareNode>(*rel, mode, std::move(left), std::move(right),
                                                   slot),
                     at);
    }
    return left;
  }

  // A column compared with a constant, either way round, as one node; nullptr otherwise.
  static Ptr ColumnAgainstConstant(Rel rel, Kind mode, const ExprNode& a, const ExprNode& b) {
    if (mode != Kind::Text && mode != Kind::Long && mode != Kind::Number) return nullptr;
    const auto* col = dynamic_cast<const ColumnNode*>(&a);
    const auto* lit = dynamic_cast<const LiteralNode*>(&b);
    // The first attempt expects the column on the left, the second on the right. In the second
    // case the operator has to be mirrored: 5 < pc becomes pc > 5, while = and <> read the same
    // both ways.
    if (!col || !lit) {
      col = dynamic_cast<const ColumnNode*>(&b);
      lit = dynamic_cast<const LiteralNode*>(&a);
      if (!col || !lit) return nullptr;
      switch (rel) {  // constant op column is column op' constant
        case Rel::Lt: rel = Rel::Gt; break;
        case Rel::Le: rel = Rel::Ge; break;
        case Rel::Gt: rel = Rel::Lt; break;
        case Rel::Ge: rel = Rel::Le; break;
        default: break;
      }
    }
    // The mode alone is not enough: a Decimal column against a Number constant also compares in
    // Number mode, but ColumnCompareNode has no way to read a Decimal column.
    if (col->kind() != Kind::Text && col->kind() != Kind::Long && col->kind() != Kind::Number) {
      return nullptr;
    }
    Out k = lit->value();
    // Done once at compile time, so comparing a Number column with 5 stores 5.0 and converts
    // nothing per row.
    Convert(lit->kind(), mode, k);
    return std::make_unique<ColumnCompareNode>(rel, mode, col->index(), col->kind(), k,
                                               lit->text());
  }

  Ptr Additive() {
    Ptr left = Multiplicative();
    while (left && (Peek().type == Tok::Plus || Peek().type == Tok::Minus)) {
      const Token& op = Next();
      Ptr right = Multiplicative();
      if (!right) return nullptr;
      const Kind a = left->kind(), b = right->kind();
      // One text operand is enough to make + a concatenation. Since the chain runs from the left,
      // 'a' + 1 + 2 gives 'a12', while 1 + 2 + 'a' adds the numbers first. Booleans are accepted
      // on neither side.
      if (op.type == Tok::Plus && (a == Kind::Text || b == Kind::Text) &&
          (a == Kind::Text || IsNumeric(a) || IsDateLike(a)) &&
          (b == Kind::Text || IsNumeric(b) || IsDateLike(b))) {
        left = Checked(std::make_unique<ConcatNode>(std::move(left), std::move(right), slots_++),
                       op.offset);
      } else if (IsNumeric(a) && IsNumeric(b)) {
        left = Checked(std::make_unique<ArithNode>(NumericKind(a, b),
                                                   op.type == Tok::Plus ? Arith::Add : Arith::Sub,
                                                   std::move(left), std::move(right)),
                       op.offset);
      } else {
        return Fail(op.offset, op.type == Tok::Plus ? u"+ needs numbers or texts"
                                                    : u"- needs numbers");
      }
    }
    return left;
  }

  Ptr Multiplicative() {
    Ptr left = Power();
    while (left && (Peek().type == Tok::Star || Peek().type == Tok::Slash)) {
      const Token& op = Next();
      Ptr right = Power();
      if (!right) return nullptr;
      if (!IsNumeric(left->kind()) || !IsNumeric(right->kind())) {
        return Fail(op.offset, op.type == Tok::Star ? u"* needs numbers" : u"/ needs numbers");
      }
      const Kind k = NumericKind(left->kind(), right->kind());
      left = Checked(std::make_unique<ArithNode>(k, op.type == Tok::Star ? Arith::Mul : Arith::Div,
                                                 std::move(left), std::move(right)),
                     op.offset);
    }
    return left;
  }

  Ptr Power() {
    Ptr left = Unary();
    // Equal operators group from the left, so 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64. Signs bind tighter
    // than ^: -2 ^ 2 is (-2) ^ 2 = 4, and 2 ^ -1 is allowed.
    while (left && Peek().type == Tok::Caret) {
      const Token& op = Next();
      Ptr right = Unary();
      if (!right) return nullptr;
      if (!IsNumeric(left->kind()) || !IsNumeric(right->kind())) {
        return Fail(op.offset, u"^ needs numbers");
      }
      left = Checked(std::make_unique<ArithNode>(Kind::Number, Arith::Pow, std::move(left),
                                                 std::move(right)),
                     op.offset);
    }
    return left;
  }

  Ptr Unary() {
    if (Peek().type != Tok::Minus && Peek().type != Tok::Plus) return Primary();
    const Token& op = Next();
    // A run of signs such as - - - 1 recurses once per sign, so it counts toward the nesting limit
    // as parentheses do.
    Nest nest(*this);
    if (nest.too_deep()) return Fail(op.offset, u"expression is nested too deeply");
    Ptr a = Unary();
    if (!a) return nullptr;
    if (!IsNumeric(a->kind())) {
      return Fail(op.offset, op.type == Tok::Minus ? u"- needs a number" : u"+ needs a number");
    }
    if (op.type == Tok::Plus) return a;
    const Kind k = a->kind();
    return Checked(std::make_unique<NegNode>(k, std::move(a)), op.offset);
  }

  Ptr Primary() {
    const Token& t = Next();
    switch (t.type) {
      case Tok::Number: {
        // Zeroed with {} because LiteralNode copies the whole record, and copying fields that were
        // never set would read indeterminate values.
        Out v{};
        if (t.is_long) {
          v.l = t.long_value;
          return std::make_unique<LiteralNode>(Kind::Long, v);
        }
        v.d = t.number;
        return std::make_unique<LiteralNode>(Kind::Number, v);
      }
      case Tok::String: {
        const Out v{};
        return std::make_unique<LiteralNode>(Kind::Text, v, t.text);
      }
      case Tok::LParen: {
        Nest nest(*this);
        if (nest.too_deep()) return Fail(t.offset, u"expression is nested too deeply");
        Ptr p = Logical();
        if (!p) return nullptr;
        if (Peek().type != Tok::RParen) return Fail(Peek().offset, u"expected )");
        Next();
        return p;
      }
      case Tok::Ident:
        // Only a following parenthesis makes a name a function, so a column called "left" or
        // "date" can still be used.
        if (Peek().type == Tok::LParen) return Call(t);
        return Column(t);
      case Tok::End: return Fail(t.offset, u"expression ends too early");
      default: return Fail(t.offset, u"expected a value");
    }
  }

  Ptr Column(const Token& t) {
    const int index = schema_.FindColumn(t.text);
    if (index < 0) return Fail(t.offset, u"unknown column " + t.text);
    return std::make_unique<ColumnNode>(schema_.ColumnKind(index), index);
  }

  Ptr Call(const Token& name) {
    Next();  // (
    Nest nest(*this);
    if (nest.too_deep()) return Fail(name.offset, u"expression is nested too deeply");
    const std::u16string low = AsciiLower(name.text);
    const FnSpec* spec = nullptr;
    for (const FnSpec& f : kFunctions) {
      if (f.name == low) spec = &f;
    }
    const bool is_if = low == u"if";
    if (!spec && !is_if) return Fail(name.offset, u"unknown function " + name.text);
    std::vector<Ptr> args;
    std::vector<std::size_t> offsets;
    // The empty list is handled apart because Logical needs a value. For the same reason a
    // trailing comma, as in left(a,), fails with "expected a value".
    if (Peek().type != Tok::RParen) {
      for (;;) {
        offsets.push_back(Peek().offset);
        Ptr a = Logical();
        if (!a) return nullptr;
        args.push_back(std::move(a));
        if (Peek().type == Tok::Comma) {
          Next();
          continue;
        }
        break;
      }
    }
    if (Peek().type != Tok::RParen) return Fail(Peek().offset, u"expected , or )");
    Next();
    const int n = int(args.size());
    const int min_args = is_if ? 3 : spec->min_args, max_args = is_if ? 3 : spec->max_args;
    if (n < min_args || n > max_args) {
      return Fail(name.offset, u"wrong number of arguments for " + name.text);
    }
    if (is_if) return If(name, std::move(args), offsets);
    // Testing a bare column needs only the row's null flag, so the general call, which would fetch
    // the value, is avoided.
    if (spec->fn == Fn::IsNull) {
      if (const auto* col = dynamic_cast<const ColumnNode*>(args[0].get())) {
        return std::make_unique<IsNullColumnNode>(col->index());
      }
    }

    // Argument kinds: T text, N number, D date or datetime, A any.
    std::u16string_view sig;
    Kind result = Kind::Text;
    const Kind k0 = n > 0 ? args[0]->kind() : Kind::Text;
    switch (spec->fn) {
      case Fn::IsNull: sig = u"A"; result = Kind::Boolean; break;
      case Fn::IsNumber: sig = u"T"; result = Kind::Boolean; break;
      case Fn::Trim: case Fn::Lower: case Fn::Upper: sig = u"T"; break;
      case Fn::Len: sig = u"T"; result = Kind::Long; break;
      case Fn::Left: case Fn::Right: sig = u"TN"; break;
      // The signature covers the longest form. The check below runs over the arguments present, so
      // mid with two arguments uses just the first two letters.
      case Fn::Mid: sig = u"TNN"; break;
      case Fn::Pos: sig = u"TTN"; result = Kind::Long; break;
      case Fn::Today: result = Kind::Date; break;
      case Fn::RelativeDate: sig = u"DN"; result = Kind::Date; break;
      case Fn::DaysAfter: sig = u"DD"; result = Kind::Long; break;
      case Fn::Year: case Fn::Month: case Fn::Day: sig = u"D"; result = Kind::Long; break;
      case Fn::Date:
        sig = u"A";
        result = Kind::Date;
        if (k0 != Kind::Text && !IsDateLike(k0)) return Fail(offsets[0], u"date needs a text or a date");
        break;
      case Fn::String: sig = u"A"; break;
      case Fn::Long: case Fn::Number:
        sig = u"A";
        result = spec->fn == Fn::Long ? Kind::Long : Kind::Number;
        if (k0 != Kind::Text && !IsNumeric(k0)) {
          return Fail(offsets[0], name.text + u" needs a text or a number");
        }
        break;
      case Fn::Abs: sig = u"N"; result = k0; break;
      case Fn::Mod: {
        sig = u"NN";
        const Kind k1 = args[1]->kind();
        result = k0 == Kind::Long && k1 == Kind::Long ? Kind::Long : NumericKind(k0, k1);
        break;
      }
      // A Long argument gives a Number result, in line with the double branch of the evaluation.
      case Fn::Round: sig = u"NN"; result = k0 == Kind::Decimal ? Kind::Decimal : Kind::Number; break;
      case Fn::Rgb: sig = u"NNN"; result = Kind::Long; break;
      case Fn::GetRow: result = Kind::Long; break;
    }
    for (int i = 0; i < n; ++i) {
      const Kind k = args[std::size_t(i)]->kind();
      const char16_t want = sig[std::size_t(i)];
      const bool ok = want == u'A' || (want == u'T' && k == Kind::Text) ||
                      (want == u'N' && IsNumeric(k)) || (want == u'D' && IsDateLike(k));
      if (!ok) {
        const char16_t* what = want == u'T' ? u" needs a text here" : want == u'N'
                                                                          ? u" needs a number here"
                                                                          : u" needs a date here";
        return Fail(offsets[std::size_t(i)], name.text + what);
      }
    }
    // Slots only for a call that makes text, or holds a row's text while a later argument
    // reads the row.
    bool needs_slots = spec->fn == Fn::Lower || spec->fn == Fn::Upper || spec->fn == Fn::String;
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        // The same condition under which EvalKid makes its copy. The two must agree: if this one
        // missed a case, the call would copy a text with slot0 at -1.
        needs_slots = needs_slots || (args[std::size_t(i)]->row_text() &&
                                      args[std::size_t(j)]->reads_row());
      }
    }
    const int slot0 = needs_slots ? slots_ : -1;
    // The block has a fixed layout, so all of it is reserved even if a single slot gets used. With
    // slots_ at 3 and two arguments, the result uses slot 3, the arguments 4 and 5, and slots_
    // becomes 6.
    if (needs_slots) slots_ += 1 + n;
    return Checked(std::make_unique<CallNode>(result, spec->fn, std::move(args), slot0),
                   name.offset);
  }

  Ptr If(const Token& name, std::vector<Ptr> args, const std::vector<std::size_t>& offsets) {
    if (!IsTruthy(args[0]->kind())) return Fail(offsets[0], u"if needs a condition first");
    const Kind a = args[1]->kind(), b = args[2]->kind();
    Kind k;
    // Fixes one kind for both branches: two Longs stay Long, a Long with a Number gives Number,
    // and a Date with a DateTime gives DateTime. IfNode converts the chosen branch to it.
    if (a == b) k = a;
    else if (IsNumeric(a) && IsNumeric(b)) k = NumericKind(a, b);
    else if (IsDateLike(a) && IsDateLike(b)) k = Kind::DateTime;
    else return Fail(offsets[2], u"if needs results of one type");
    return Checked(std::make_unique<IfNode>(k, std::move(args)), name.offset);
  }

  const std::vector<Token>& t_;
  const ExprSchema& schema_;
  ExprError& error_;
  std::size_t pos_ = 0;
  int nest_ = 0;
  // Grows while nodes are made and is not lowered, so no two nodes share a buffer. The final value
  // is the frame size each evaluation claims.
  int slots_ = 0;
  bool failed_ = false;
};

}  // namespace

// The error record is cleared first, so it is empty after a success. The text is split into tokens
// completely before parsing, so a bad character at the end is reported ahead of a syntax error
// near the start. The nodes copy texts and column numbers and keep no reference to tokens or
// schema, but rows evaluated later must number their columns as that schema did.
std::optional<Expression> Expression::Compile(std::u16string_view text, const ExprSchema& schema,
                                              ExprError* error) {
  ExprError local;
  ExprError& err = error ? *error : local;
  err = {};
  std::vector<Token> tokens;
  if (!Lexer(text).Run(tokens, err)) return std::nullopt;
  Parser parser(tokens, schema, err);
  Ptr root = parser.Run();
  if (!root) return std::nullopt;
  return Expression(std::shared_ptr<const ExprNode>(std::move(root)), std::u16string(text),
                    parser.slots());
}

Value Expression::Evaluate(const ExprRow& row) const {
  Out o;
  const Kind k = root_->kind();
  // Without slots no node asks for a buffer, so the pool is not touched and the base of 0 goes
  // unused. A null keeps the expression's kind.
  if (slots_ == 0) return root_->Eval(Ctx{row, 0}, o) ? ToValue(k, o) : Value::Null(k);
  // The result is copied out of the frame's slots before the frame ends.
  const expr_detail::Frame frame(slots_);
  return root_->Eval(Ctx{row, frame.base()}, o) ? ToValue(k, o) : Value::Null(k);
}

// Null counts as not true, so a filter drops a row whose condition cannot be decided, and putting
// "not" in front does not bring it back.
bool Expression::IsTrue(const ExprRow& row) const {
  if (slots_ == 0) return root_->Test(Ctx{row, 0}) == 1;
  const expr_detail::Frame frame(slots_);
  return root_->Test(Ctx{row, frame.base()}) == 1;
}

Kind Expression::ResultKind() const { return root_->kind(); }

}  // namespace pb
