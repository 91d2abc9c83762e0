// DataWindow expressions: the typed tree, its factories and evaluation.
//
// Every node knows its result kind at compile time and evaluates into one `Out` record, filling
// only the field of its kind; the return value says "not null". Conditions answer a three-valued
// Test instead. Texts travel as views: a column's text is the row's own view, trim/left/right/mid
// narrow a view, and only nodes that make new text (concatenation, lower, string(), ...) write
// into a buffer. Those buffers ("slots") are numbered at compile time and live in a per-thread
// pool that keeps its capacity, so evaluating a row allocates nothing once the buffers have
// grown. The pool is a stack of frames because a row read may itself evaluate another expression
// (a computed field) on the same thread.
//
// A row's text view is valid only until the next call on the row, so a node that holds one view
// while it evaluates a sibling that reads the row copies it into its slot first.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/expr/expr.h"
#include "platform/pb/expr/expr_node.h"

namespace pb {
namespace expr_detail {

// One evaluated value; only the field of the node's kind is meaningful (Date uses dt.date), and
// only that field is ever read. The scalar fields are left uninitialised on purpose: zeroing the
// whole record for every node of every row cost more than the evaluation itself.
struct Out {
  std::int32_t l;
  double d;
  bool b;
  std::u16string_view t;
  DateTime dt;
  Decimal dec;
};

struct SlotPool {
  // unique_ptr so that growing the vector never moves a string a view points into.
  std::vector<std::unique_ptr<std::u16string>> slots;
  std::size_t top = 0;
};

SlotPool& Pool() {
  thread_local SlotPool pool;
  return pool;
}

struct Ctx {
  const ExprRow& row;
  std::size_t base;
  std::u16string& Slot(int i) const { return *Pool().slots[base + std::size_t(i)]; }
  // today() is read once per evaluation: the clock is slow to ask, and every today() of one
  // row's expression then names the same day, even across midnight.
  Date Today() const {
    if (today.jdn == 0) today = pb::Today();
    return today;
  }
  mutable Date today{0};
};

// Claims `n` slots of this thread's pool for one evaluation.
class Frame {
 public:
  explicit Frame(int n) : base_(Pool().top) {
    SlotPool& p = Pool();
    const std::size_t need = base_ + std::size_t(n);
    while (p.slots.size() < need) p.slots.push_back(std::make_unique<std::u16string>());
    p.top = need;
  }
  ~Frame() { Pool().top = base_; }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  std::size_t base() const { return base_; }

 private:
  std::size_t base_;
};

}  // namespace expr_detail

using expr_detail::Arith;
using expr_detail::Ctx;
using expr_detail::Fn;
using expr_detail::Out;
using expr_detail::Ptr;
using expr_detail::Rel;

namespace {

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
    const std::int64_t t = o.dec.Truncate();
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(t, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
  }
  return ClampToLong(o.d);
}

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

int ExprNode::Test(const Ctx& c) const {
  Out o;
  if (!Eval(c, o)) return -1;
  return Truth(kind_, o) ? 1 : 0;
}

namespace {

// Eval of a condition node, whose value is its Test.
bool EvalByTest(const ExprNode& n, const Ctx& c, Out& o) {
  const int t = n.Test(c);
  o.b = t == 1;
  return t >= 0;
}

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
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, o.l);
    s.append(buf, r.ptr);
  } else {
    s += StringOf(ToValue(k, o));
  }
}

void Convert(Kind from, Kind to, Out& o) {
  if (from == to) return;
  if (to == Kind::Number) o.d = NumOf(from, o);
  else if (to == Kind::Decimal) o.dec = DecOf(from, o);
  else if (to == Kind::DateTime) o.dt = DateTimeOf(from, o);
}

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

// The negation of a long is a number, as 0 - a is: -(-2147483648) has no long.
class NegNode final : public InnerNode {
 public:
  NegNode(Kind k, Ptr a) : InnerNode(k, Kids(std::move(a))) {}
  bool Eval(const Ctx& c, Out& o) const override {
    if (!kids_[0]->Eval(c, o)) return false;
    if (kids_[0]->kind() == Kind::Long) o.d = -static_cast<double>(o.l);
    else if (kind_ == Kind::Number) o.d = -o.d;
    else o.dec = -o.dec;
    return true;
  }
};

class ArithNode final : public InnerNode {
 public:
  ArithNode(Kind k, Arith op, Ptr a, Ptr b)
      : InnerNode(k, Kids(std::move(a), std::move(b))), op_(op) {}
  bool Eval(const Ctx& c, Out& o) const override {
    Out y;
    if (!kids_[0]->Eval(c, o) || !kids_[1]->Eval(c, y)) return false;
    const Kind ka = kids_[0]->kind(), kb = kids_[1]->kind();
    if (kind_ == Kind::Decimal) {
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
    s.clear();
    AppendText(s, kids_[0]->kind(), x);
    if (!kids_[1]->Eval(c, x)) return false;
    AppendText(s, kids_[1]->kind(), x);
    o.t = s;
    return true;
  }

 private:
  int slot_;
};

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
    if (mode == Kind::Text) k_.t = text_;
  }
  bool Eval(const Ctx& c, Out& o) const override { return EvalByTest(*this, c, o); }
  int Test(const Ctx& c) const override {
    if (c.row.IsNull(index_)) return -1;
    switch (mode_) {
      case Kind::Text: return Apply(op_, c.row.GetText(index_), k_.t);
      case Kind::Long: return Apply(op_, c.row.GetLong(index_), k_.l);
      default: {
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
  int Test(const Ctx& c) const override { return c.row.IsNull(index_) ? 1 : 0; }

 private:
  int index_;
};

// A run of one operator, "a or b or c ...", as one node with many operands, so that a long list
// of alternatives does not make a deep tree.
class LogicNode final : public InnerNode {
 public:
  LogicNode(bool is_and, Ptr a, Ptr b)
      : InnerNode(Kind::Boolean, Kids(std::move(a), std::move(b))), and_(is_and) {}
  bool is_and() const { return and_; }
  void Append(Ptr b) {
    depth_ = std::max(depth_, b->depth() + 1);
    reads_row_ = reads_row_ || b->reads_row();
    kids_.push_back(std::move(b));
  }
  bool Eval(const Ctx& c, Out& o) const override { return EvalByTest(*this, c, o); }
  int Test(const Ctx& c) const override {
    // Three-valued: false and null = false, true or null = true, otherwise null wins.
    const int decisive = and_ ? 0 : 1;
    int result = 1 - decisive;
    for (const Ptr& k : kids_) {
      const int t = k->Test(c);
      if (t == decisive) return t;
      if (t < 0) result = -1;
    }
    return result;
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
    return a < 0 ? -1 : 1 - a;
  }
};

class IfNode final : public InnerNode {
 public:
  IfNode(Kind k, std::vector<Ptr> kids) : InnerNode(k, std::move(kids)) {
    row_text_ = kids_[1]->row_text() || kids_[2]->row_text();
  }
  bool Eval(const Ctx& c, Out& o) const override {
    const bool cond = kids_[0]->Test(c) == 1;
    const ExprNode& branch = *kids_[cond ? 1 : 2];
    if (!branch.Eval(c, o)) return false;
    Convert(branch.kind(), kind_, o);
    return true;
  }
};

constexpr std::int32_t kFirstDay = 1721426;  // 0001-01-01
constexpr std::int32_t kLastDay = 5373484;   // 9999-12-31

class CallNode final : public InnerNode {
 public:
  CallNode(Kind k, Fn fn, std::vector<Ptr> args, int slot0)
      : InnerNode(k, std::move(args)), fn_(fn), slot0_(slot0) {
    // Views narrowed from the first argument point where it points.
    if (fn == Fn::Trim || fn == Fn::Left || fn == Fn::Right || fn == Fn::Mid) {
      row_text_ = kids_[0]->row_text();
    }
    if (fn == Fn::GetRow) reads_row_ = true;
  }

  bool Eval(const Ctx& c, Out& o) const override {
    std::array<Out, 3> a;
    const std::size_t n = kids_.size();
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
        o.t = k <= 0 ? std::u16string_view() : a[0].t.substr(0, std::size_t(k));
        return true;
      }
      case Fn::Right: {
        const std::int32_t k = CountOf(kind(1), a[1]);
        const std::size_t take = k <= 0 ? 0 : std::min(a[0].t.size(), std::size_t(k));
        o.t = a[0].t.substr(a[0].t.size() - take);
        return true;
      }
      case Fn::Mid: {
        const std::u16string_view s = a[0].t;
        const std::int32_t start = CountOf(kind(1), a[1]);
        const std::int32_t k = n > 2 ? CountOf(kind(2), a[2]) : std::numeric_limits<std::int32_t>::max();
        if (k <= 0 || start < 1 || std::size_t(start) > s.size()) o.t = {};
        else o.t = s.substr(std::size_t(start) - 1, std::size_t(k));
        return true;
      }
      case Fn::Pos:
        o.l = pb::Pos(a[0].t, a[1].t, n > 2 ? CountOf(kind(2), a[2]) : 1);
        return true;
      case Fn::Today: o.dt = DateTime{c.Today(), 0}; return true;
      case Fn::RelativeDate: {
        const std::int64_t day = std::int64_t(a[0].dt.date.jdn) + CountOf(kind(1), a[1]);
        if (day < kFirstDay || day > kLastDay) return false;
        o.dt = DateTime{pb::Date{static_cast<std::int32_t>(day)}, 0};
        return true;
      }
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
        if (kind(0) == Kind::Long) {
          o.d = std::fabs(static_cast<double>(a[0].l));
        } else if (kind_ == Kind::Decimal) {
          o.dec = a[0].dec < Decimal() ? -a[0].dec : a[0].dec;
        } else {
          o.d = std::fabs(a[0].d);
        }
        return true;
      case Fn::Mod:
        if (kind_ == Kind::Long) {
          if (a[1].l == 0) return false;
          // INT_MIN % -1 overflows in C++; the remainder is 0.
          o.l = a[1].l == -1 ? 0 : a[0].l % a[1].l;
          return true;
        } else if (kind_ == Kind::Decimal) {
          const Decimal p = DecOf(kind(0), a[0]), q = DecOf(kind(1), a[1]);
          if (q.is_zero()) return false;
          o.dec = p - Decimal::FromLong((p / q).Truncate()) * q;
          return true;
        } else {
          const double q = NumOf(kind(1), a[1]);
          if (q == 0) return false;
          o.d = std::fmod(NumOf(kind(0), a[0]), q);
          return std::isfinite(o.d);
        }
      case Fn::Round: {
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

// A column compared with a constant, either way round, as one node; nullptr otherwise.
Ptr ColumnAgainstConstant(Rel rel, Kind mode, const ExprNode& a, const ExprNode& b) {
  if (mode != Kind::Text && mode != Kind::Long && mode != Kind::Number) return nullptr;
  const auto* col = dynamic_cast<const ColumnNode*>(&a);
  const auto* lit = dynamic_cast<const LiteralNode*>(&b);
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
  if (col->kind() != Kind::Text && col->kind() != Kind::Long && col->kind() != Kind::Number) {
    return nullptr;
  }
  Out k = lit->value();
  Convert(lit->kind(), mode, k);
  return std::make_unique<ColumnCompareNode>(rel, mode, col->index(), col->kind(), k,
                                             lit->text());
}

}  // namespace

// ---- factories ------------------------------------------------------------------------------

namespace expr_detail {

Ptr MakeLong(std::int32_t v) {
  Out o{};
  o.l = v;
  return std::make_unique<LiteralNode>(Kind::Long, o);
}

Ptr MakeNumber(double v) {
  Out o{};
  o.d = v;
  return std::make_unique<LiteralNode>(Kind::Number, o);
}

Ptr MakeText(std::u16string v) {
  const Out o{};
  return std::make_unique<LiteralNode>(Kind::Text, o, std::move(v));
}

Ptr MakeColumn(Kind kind, int index) { return std::make_unique<ColumnNode>(kind, index); }

Ptr MakeNeg(Ptr a) {
  // A negative long constant ("-1") stays a long; only the value that has no long becomes a
  // number.
  if (const auto* lit = dynamic_cast<const LiteralNode*>(a.get());
      lit != nullptr && a->kind() == Kind::Long && lit->value().l != INT32_MIN) {
    return MakeLong(-lit->value().l);
  }
  const Kind k = a->kind() == Kind::Long ? Kind::Number : a->kind();
  return std::make_unique<NegNode>(k, std::move(a));
}

Ptr MakeArith(Kind result, Arith op, Ptr a, Ptr b) {
  return std::make_unique<ArithNode>(result, op, std::move(a), std::move(b));
}

Ptr MakeConcat(Ptr a, Ptr b, int& slots) {
  return std::make_unique<ConcatNode>(std::move(a), std::move(b), slots++);
}

Ptr MakeCompare(Rel op, Kind mode, Ptr a, Ptr b, int& slots) {
  if (Ptr fast = ColumnAgainstConstant(op, mode, *a, *b)) return fast;
  // A slot only where the left text could die while the right side reads the row.
  const int slot = mode == Kind::Text && a->row_text() && b->reads_row() ? slots++ : -1;
  return std::make_unique<CompareNode>(op, mode, std::move(a), std::move(b), slot);
}

Ptr MakeLogic(bool is_and, Ptr a, Ptr b) {
  if (auto* run = dynamic_cast<LogicNode*>(a.get()); run && run->is_and() == is_and) {
    run->Append(std::move(b));
    return a;
  }
  return std::make_unique<LogicNode>(is_and, std::move(a), std::move(b));
}

Ptr MakeNot(Ptr a) { return std::make_unique<NotNode>(std::move(a)); }

Ptr MakeIf(Kind result, std::vector<Ptr> args) {
  return std::make_unique<IfNode>(result, std::move(args));
}

Ptr MakeCall(Kind result, Fn fn, std::vector<Ptr> args, int& slots) {
  if (fn == Fn::IsNull) {
    if (const auto* col = dynamic_cast<const ColumnNode*>(args[0].get())) {
      return std::make_unique<IsNullColumnNode>(col->index());
    }
  }
  // Slots only for a call that makes text, or holds a row's text while a later argument reads
  // the row.
  const std::size_t n = args.size();
  bool needs_slots = fn == Fn::Lower || fn == Fn::Upper || fn == Fn::String;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      needs_slots = needs_slots || (args[i]->row_text() && args[j]->reads_row());
    }
  }
  const int slot0 = needs_slots ? slots : -1;
  if (needs_slots) slots += 1 + int(n);
  return std::make_unique<CallNode>(result, fn, std::move(args), slot0);
}

}  // namespace expr_detail

// ---- evaluation -----------------------------------------------------------------------------

Value Expression::Evaluate(const ExprRow& row) const {
  Out o;
  const Kind k = root_->kind();
  if (slots_ == 0) return root_->Eval(Ctx{row, 0}, o) ? ToValue(k, o) : Value::Null(k);
  // The result is copied out of the frame's slots before the frame ends.
  const expr_detail::Frame frame(slots_);
  return root_->Eval(Ctx{row, frame.base()}, o) ? ToValue(k, o) : Value::Null(k);
}

bool Expression::IsTrue(const ExprRow& row) const {
  if (slots_ == 0) return root_->Test(Ctx{row, 0}) == 1;
  const expr_detail::Frame frame(slots_);
  return root_->Test(Ctx{row, frame.base()}) == 1;
}

Kind Expression::ResultKind() const { return root_->kind(); }

}  // namespace pb
