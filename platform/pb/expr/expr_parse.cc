// DataWindow expressions: the lexer and the recursive-descent parser, which checks names, arity
// and kinds and reports the first error with its offset.
//
// The parser recurses once per level of precedence; its own nesting (parentheses, calls, signs,
// NOT) and the depth of the tree it builds are both capped, so that no text can exhaust the
// stack, here or later when the tree is evaluated or destroyed.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/pb/expr/expr.h"
#include "platform/pb/expr/expr_node.h"

namespace pb {
namespace {

using namespace expr_detail;

// ---- lexer --------------------------------------------------------------------------------

enum class Tok {
  Number, String, Ident, And, Or, Not, LParen, RParen, Comma,
  Plus, Minus, Star, Slash, Caret, Eq, Ne, Lt, Le, Gt, Ge, End
};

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
        out.push_back(std::move(t));
        return true;
      }
      const char16_t c = s_[i_];
      if (IsIdentStart(c)) {
        const std::size_t b = i_;
        while (i_ < s_.size() && IsIdentPart(s_[i_])) ++i_;
        t.text.assign(s_.substr(b, i_ - b));
        const std::u16string low = AsciiLower(t.text);
        t.type = low == u"and" ? Tok::And : low == u"or" ? Tok::Or : low == u"not" ? Tok::Not
                                                                                   : Tok::Ident;
      } else if (IsDigit(c) || (c == u'.' && i_ + 1 < s_.size() && IsDigit(s_[i_ + 1]))) {
        if (!Number(t, error)) return false;
      } else if (c == u'\'' || c == u'"') {
        if (!String(t, error)) return false;
      } else {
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
    bool integral = true;
    while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    if (i_ < s_.size() && s_[i_] == u'.') {
      integral = false;
      ++i_;
      while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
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
      const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
      if (r.ec == std::errc() && r.ptr == ascii.data() + ascii.size()) {
        t.is_long = true;
        t.long_value = v;
        return true;
      }
    }
    t.number = std::strtod(ascii.c_str(), nullptr);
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
    explicit Nest(Parser& p) : p_(p) { ++p_.nest_; }
    ~Nest() { --p_.nest_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
    bool too_deep() const { return p_.nest_ > Expression::kMaxDepth; }

   private:
    Parser& p_;
  };

  const Token& Peek() const { return t_[pos_]; }
  const Token& Next() { return t_[pos_ < t_.size() - 1 ? pos_++ : pos_]; }

  Ptr Fail(std::size_t offset, std::u16string message) {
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
    Ptr a = Logical();
    if (!a) return nullptr;
    if (!IsTruthy(a->kind())) return Fail(at, u"NOT needs a condition");
    return Checked(MakeNot(std::move(a)), at);
  }

  // AND and OR share one level, left to right; NOT takes the rest of the level.
  Ptr Logical() {
    if (Peek().type == Tok::Not) return NotOperand();
    Ptr left = Relational();
    while (left && (Peek().type == Tok::And || Peek().type == Tok::Or)) {
      const Token& op = Next();
      Ptr right = Peek().type == Tok::Not ? NotOperand() : Relational();
      if (!right) return nullptr;
      if (!IsTruthy(left->kind()) || !IsTruthy(right->kind())) {
        return Fail(op.offset, op.type == Tok::And ? u"AND needs conditions on both sides"
                                                   : u"OR needs conditions on both sides");
      }
      left = Checked(MakeLogic(op.type == Tok::And, std::move(left),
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
    while (left) {
      const std::optional<Rel> rel = RelOf(Peek().type);
      if (!rel) break;
      const std::size_t at = Next().offset;
      Ptr right = Additive();
      if (!right) return nullptr;
      const Kind a = left->kind(), b = right->kind();
      Kind mode;
      if (IsNumeric(a) && IsNumeric(b)) {
        mode = a == Kind::Long && b == Kind::Long ? Kind::Long : NumericKind(a, b);
      } else if (IsDateLike(a) && IsDateLike(b)) {
        mode = a == Kind::Date && b == Kind::Date ? Kind::Date : Kind::DateTime;
      } else if (a == b) {
        mode = a;
      } else {
        return Fail(at, u"cannot compare " + std::u16string(KindName(a)) + u" with " +
                            std::u16string(KindName(b)));
      }
      left = Checked(MakeCompare(*rel, mode, std::move(left), std::move(right), slots_), at);
    }
    return left;
  }

  Ptr Additive() {
    Ptr left = Multiplicative();
    while (left && (Peek().type == Tok::Plus || Peek().type == Tok::Minus)) {
      const Token& op = Next();
      Ptr right = Multiplicative();
      if (!right) return nullptr;
      const Kind a = left->kind(), b = right->kind();
      if (op.type == Tok::Plus && (a == Kind::Text || b == Kind::Text) &&
          (a == Kind::Text || IsNumeric(a) || IsDateLike(a)) &&
          (b == Kind::Text || IsNumeric(b) || IsDateLike(b))) {
        left = Checked(MakeConcat(std::move(left), std::move(right), slots_), op.offset);
      } else if (IsNumeric(a) && IsNumeric(b)) {
        left = Checked(MakeArith(NumericKind(a, b), op.type == Tok::Plus ? Arith::Add : Arith::Sub,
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
      left = Checked(MakeArith(k, op.type == Tok::Star ? Arith::Mul : Arith::Div, std::move(left),
                               std::move(right)),
                     op.offset);
    }
    return left;
  }

  Ptr Power() {
    Ptr left = Unary();
    while (left && Peek().type == Tok::Caret) {
      const Token& op = Next();
      Ptr right = Unary();
      if (!right) return nullptr;
      if (!IsNumeric(left->kind()) || !IsNumeric(right->kind())) {
        return Fail(op.offset, u"^ needs numbers");
      }
      left = Checked(MakeArith(Kind::Number, Arith::Pow, std::move(left), std::move(right)),
                     op.offset);
    }
    return left;
  }

  Ptr Unary() {
    if (Peek().type != Tok::Minus && Peek().type != Tok::Plus) return Primary();
    const Token& op = Next();
    Nest nest(*this);
    if (nest.too_deep()) return Fail(op.offset, u"expression is nested too deeply");
    Ptr a = Unary();
    if (!a) return nullptr;
    if (!IsNumeric(a->kind())) {
      return Fail(op.offset, op.type == Tok::Minus ? u"- needs a number" : u"+ needs a number");
    }
    if (op.type == Tok::Plus) return a;
    return Checked(MakeNeg(std::move(a)), op.offset);
  }

  Ptr Primary() {
    const Token& t = Next();
    switch (t.type) {
      case Tok::Number: return t.is_long ? MakeLong(t.long_value) : MakeNumber(t.number);
      case Tok::String: return MakeText(t.text);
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
        if (Peek().type == Tok::LParen) return Call(t);
        return Column(t);
      case Tok::End: return Fail(t.offset, u"expression ends too early");
      default: return Fail(t.offset, u"expected a value");
    }
  }

  Ptr Column(const Token& t) {
    const int index = schema_.FindColumn(t.text);
    if (index < 0) return Fail(t.offset, u"unknown column " + t.text);
    return MakeColumn(schema_.ColumnKind(index), index);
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
      // As for the negation, the absolute value of a long is a number.
      case Fn::Abs: sig = u"N"; result = k0 == Kind::Long ? Kind::Number : k0; break;
      case Fn::Mod: {
        sig = u"NN";
        const Kind k1 = args[1]->kind();
        result = k0 == Kind::Long && k1 == Kind::Long ? Kind::Long : NumericKind(k0, k1);
        break;
      }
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
    return Checked(MakeCall(result, spec->fn, std::move(args), slots_), name.offset);
  }

  Ptr If(const Token& name, std::vector<Ptr> args, const std::vector<std::size_t>& offsets) {
    if (!IsTruthy(args[0]->kind())) return Fail(offsets[0], u"if needs a condition first");
    const Kind a = args[1]->kind(), b = args[2]->kind();
    Kind k;
    if (a == b) k = a;
    else if (IsNumeric(a) && IsNumeric(b)) k = NumericKind(a, b);
    else if (IsDateLike(a) && IsDateLike(b)) k = Kind::DateTime;
    else return Fail(offsets[2], u"if needs results of one type");
    return Checked(MakeIf(k, std::move(args)), name.offset);
  }

  const std::vector<Token>& t_;
  const ExprSchema& schema_;
  ExprError& error_;
  std::size_t pos_ = 0;
  int nest_ = 0;
  int slots_ = 0;
  bool failed_ = false;
};

}  // namespace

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

}  // namespace pb
