// DataWindow expressions against a small fixture DataWindow: values and kinds of each operator
// and function, three-valued logic, precedence, compile errors with their offsets, the filters
// the data-quality checks set, and the row-access contract (a text view dies at the next row
// call; a row read may evaluate another expression on the same thread).
#include "platform/pb/expr/expr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

struct Col {
  std::u16string name;
  Value value;
};

class Fixture : public ExprSchema {
 public:
  explicit Fixture(std::vector<Col> cols) : cols_(std::move(cols)) {}
  int FindColumn(std::u16string_view name) const override {
    for (std::size_t i = 0; i < cols_.size(); ++i) {
      if (Lower(cols_[i].name) == Lower(name)) return int(i);
    }
    return -1;
  }
  Kind ColumnKind(int i) const override { return cols_[std::size_t(i)].value.kind(); }
  std::vector<Col>& cols() { return cols_; }
  const std::vector<Col>& cols() const { return cols_; }

 private:
  std::vector<Col> cols_;
};

// A row that keeps its promise to the letter: every call scribbles over the one buffer its last
// text view pointed into, so an evaluator that holds a view across row calls reads garbage (or,
// under ASan, freed memory). Getters check that they are asked for their column's own kind.
class StrictRow : public ExprRow {
 public:
  explicit StrictRow(const Fixture& f, std::int32_t number = 7) : f_(f), number_(number) {}
  bool IsNull(int i) const override {
    Scribble();
    return At(i).is_null();
  }
  std::int32_t GetLong(int i) const override {
    Scribble();
    EXPECT_EQ(At(i).kind(), Kind::Long);
    return At(i).long_value();
  }
  double GetNumber(int i) const override {
    Scribble();
    EXPECT_EQ(At(i).kind(), Kind::Number);
    return At(i).number();
  }
  std::u16string_view GetText(int i) const override {
    EXPECT_EQ(At(i).kind(), Kind::Text);
    buffer_ = std::make_unique<std::u16string>(At(i).text());
    return *buffer_;
  }
  Value Get(int i) const override {
    Scribble();
    return At(i);
  }
  std::int32_t RowNumber() const override { return number_; }

 private:
  const Value& At(int i) const { return f_.cols()[std::size_t(i)].value; }
  void Scribble() const {
    if (buffer_) buffer_->assign(buffer_->size(), u'#');
  }
  const Fixture& f_;
  std::int32_t number_;
  mutable std::unique_ptr<std::u16string> buffer_;
};

Fixture Standard() {
  return Fixture({
      {u"name", Value::Text(u"张三")},
      {u"code", Value::Text(u"04")},
      {u"blank", Value::Text(u"  ")},
      {u"empty", Value::Text(u"")},
      {u"ntext", Value::Null(Kind::Text)},
      {u"padded", Value::Text(u"  ab c  ")},
      {u"mixed", Value::Text(u"W_WaitDeal")},
      {u"age", Value::Long(14)},
      {u"minlong", Value::Long(-2147483647 - 1)},
      {u"nlong", Value::Null(Kind::Long)},
      {u"amount", Value::Number(0)},
      {u"score", Value::Number(2.5)},
      {u"nnum", Value::Null(Kind::Number)},
      {u"price", Value::Dec(*Decimal::Parse(u"12.345"))},
      {u"ndec", Value::Null(Kind::Decimal)},
      {u"bday", Value::FromDate(Date::FromYmd(2000, 2, 29))},
      {u"nday", Value::Null(Kind::Date)},
      {u"stamp", Value::FromDateTime({Date::FromYmd(2000, 2, 29), 3600'000'000})},
      {u"flag", Value::Bool(true)},
      {u"rowcount", Value::Number(40)},
      {u"errorcount", Value::Number(3)},
      {u"isshow", Value::Long(2)},
      {u"isbright", Value::Long(1)},
      {u"issave", Value::Text(u"1")},
  });
}

// "null" for a null result, otherwise the value as String() writes it.
std::u16string Show(const Value& v) { return v.is_null() ? u"null" : StringOf(v); }

class ExprTest : public ::testing::Test {
 protected:
  ScopedToday today_{Date::FromYmd(2026, 12, 21)};

  // The shown value, or "error: <message>@<offset>" when the text does not compile.
  std::u16string Run(std::u16string_view text, Kind* kind = nullptr) {
    ExprError err;
    const std::optional<Expression> e = Expression::Compile(text, fixture_, &err);
    if (!e) return u"error@" + Utf8ToUtf16(std::to_string(err.offset));
    if (kind) *kind = e->ResultKind();
    const StrictRow row(fixture_);
    return Show(e->Evaluate(row));
  }

  Fixture fixture_ = Standard();
};

TEST_F(ExprTest, ValuesAndKinds) {
  struct Case {
    std::u16string_view text;
    Kind kind;
    std::u16string_view shown;
  };
  const Case cases[] = {
      // literals and columns
      {u"42", Kind::Long, u"42"},
      {u"3000000000", Kind::Number, u"3000000000"},
      {u"1.5e2", Kind::Number, u"150"},
      {u".5", Kind::Number, u"0.5"},
      {u"'it~'s'", Kind::Text, u"it's"},
      {u"\"say ~\"hi~\"\"", Kind::Text, u"say \"hi\""},
      {u"'a~~b~tc'", Kind::Text, u"a~b\tc"},
      {u"'it\"s'", Kind::Text, u"it\"s"},
      {u"NAME", Kind::Text, u"张三"},
      {u"\tage\r\n<=\n14 ", Kind::Boolean, u"true"},
      {u"isnull ( ntext )", Kind::Boolean, u"true"},
      {u"age", Kind::Long, u"14"},
      {u"price", Kind::Decimal, u"12.345"},
      {u"bday", Kind::Date, u"2000-02-29"},
      {u"rowcount", Kind::Number, u"40"},
      // arithmetic, with null propagation
      {u"age + 1", Kind::Number, u"15"},
      {u"age * score - 1", Kind::Number, u"34"},
      {u"errorcount / rowcount", Kind::Number, u"0.075"},
      {u"7 / 2", Kind::Number, u"3.5"},
      {u"2 ^ 10", Kind::Number, u"1024"},
      {u"-age", Kind::Number, u"-14"},
      {u"- -age", Kind::Number, u"14"},
      {u"+score", Kind::Number, u"2.5"},
      {u"price * 2", Kind::Decimal, u"24.69"},
      {u"price + 0.005", Kind::Number, u"12.35"},
      {u"price / 0", Kind::Decimal, u"null"},
      {u"age / 0", Kind::Number, u"null"},
      {u"age + nlong", Kind::Number, u"null"},
      {u"nnum * 0", Kind::Number, u"null"},
      {u"(-8) ^ 0.5", Kind::Number, u"null"},
      {u"10 ^ 400", Kind::Number, u"null"},
      // concatenation
      {u"'第'+ isshow +'批'", Kind::Text, u"第2批"},
      {u"name + '/' + code", Kind::Text, u"张三/04"},
      {u"score + '%'", Kind::Text, u"2.5%"},
      {u"'d:' + bday", Kind::Text, u"d:2000-02-29"},
      {u"name + ntext", Kind::Text, u"null"},
      // comparisons
      {u"age <= 14", Kind::Boolean, u"true"},
      {u"age < 14", Kind::Boolean, u"false"},
      {u"age <> 14", Kind::Boolean, u"false"},
      {u"score >= 2.5", Kind::Boolean, u"true"},
      {u"price > 12.3", Kind::Boolean, u"true"},
      {u"price = 12.345", Kind::Boolean, u"true"},
      {u"code < '20'", Kind::Boolean, u"true"},
      {u"code < '04 '", Kind::Boolean, u"true"},
      {u"'A0' > '80'", Kind::Boolean, u"true"},
      {u"'a' > 'B'", Kind::Boolean, u"true"},
      {u"name = '张三'", Kind::Boolean, u"true"},
      {u"name = code", Kind::Boolean, u"false"},
      {u"bday < today()", Kind::Boolean, u"true"},
      {u"stamp > bday", Kind::Boolean, u"true"},
      {u"flag = (1 = 1)", Kind::Boolean, u"true"},
      {u"ntext = ''", Kind::Boolean, u"null"},
      {u"amount = 0", Kind::Boolean, u"true"},
      {u"nnum = 0", Kind::Boolean, u"null"},
      // a column against a constant, either way round and across numeric kinds
      {u"14 >= age", Kind::Boolean, u"true"},
      {u"14 > age", Kind::Boolean, u"false"},
      {u"13 < age", Kind::Boolean, u"true"},
      {u"'04' = code", Kind::Boolean, u"true"},
      {u"'20' > code", Kind::Boolean, u"true"},
      {u"age = 14.0", Kind::Boolean, u"true"},
      {u"age < 14.5", Kind::Boolean, u"true"},
      {u"rowcount = 40", Kind::Boolean, u"true"},
      {u"40 <= rowcount", Kind::Boolean, u"true"},
      {u"rowcount > age", Kind::Boolean, u"true"},
      {u"0 = nlong", Kind::Boolean, u"null"},
      {u"'' = ntext", Kind::Boolean, u"null"},
      // functions
      {u"isnull(ntext)", Kind::Boolean, u"true"},
      {u"isnull(empty)", Kind::Boolean, u"false"},
      {u"ISNULL(nday)", Kind::Boolean, u"true"},
      {u"isnull(today())", Kind::Boolean, u"false"},
      {u"isnull(age + nlong)", Kind::Boolean, u"true"},
      {u"trim(padded)", Kind::Text, u"ab c"},
      {u"trim(blank) = ''", Kind::Boolean, u"true"},
      {u"trim(ntext)", Kind::Text, u"null"},
      {u"lower(mixed) = 'w_waitdeal'", Kind::Boolean, u"true"},
      {u"upper(mixed)", Kind::Text, u"W_WAITDEAL"},
      {u"len(name)", Kind::Long, u"2"},
      {u"left(mixed, 2)", Kind::Text, u"W_"},
      {u"left(mixed, -1)", Kind::Text, u""},
      {u"right(mixed, 4)", Kind::Text, u"Deal"},
      {u"right(mixed, 99)", Kind::Text, u"W_WaitDeal"},
      {u"mid(mixed, 3)", Kind::Text, u"WaitDeal"},
      {u"mid(mixed, 3, 4)", Kind::Text, u"Wait"},
      {u"mid(mixed, 11)", Kind::Text, u""},
      {u"mid(mixed, 0, 2)", Kind::Text, u""},
      {u"mid(mixed, nlong)", Kind::Text, u"null"},
      {u"pos(mixed, 'a')", Kind::Long, u"4"},
      {u"pos(mixed, 'a', 5)", Kind::Long, u"9"},
      {u"pos(mixed, 'x')", Kind::Long, u"0"},
      {u"today()", Kind::Date, u"2026-12-21"},
      {u"relativedate(today(), 7)", Kind::Date, u"2026-12-28"},
      {u"relativedate(today(), -21)", Kind::Date, u"2026-11-30"},
      {u"relativedate(bday, 365)", Kind::Date, u"2001-02-28"},
      {u"relativedate(stamp, 1)", Kind::Date, u"2000-03-01"},
      {u"relativedate(today(), 3000000)", Kind::Date, u"null"},
      {u"relativedate(nday, 1)", Kind::Date, u"null"},
      {u"daysafter(bday, today())", Kind::Long, u"9792"},
      {u"year(bday)", Kind::Long, u"2000"},
      {u"month(bday)", Kind::Long, u"2"},
      {u"day(bday)", Kind::Long, u"29"},
      {u"date('2024/02/29')", Kind::Date, u"2024-02-29"},
      {u"date('2023/02/29')", Kind::Date, u"null"},
      {u"date(stamp)", Kind::Date, u"2000-02-29"},
      {u"string(score)", Kind::Text, u"2.5"},
      {u"string(price)", Kind::Text, u"12.345"},
      {u"string(bday)", Kind::Text, u"2000-02-29"},
      {u"long('12.9')", Kind::Long, u"12"},
      {u"long('abc')", Kind::Long, u"0"},
      {u"long(score)", Kind::Long, u"2"},
      {u"number('2.25') * 2", Kind::Number, u"4.5"},
      {u"abs(-age)", Kind::Number, u"14"},
      {u"abs(age)", Kind::Number, u"14"},
      {u"abs(-score)", Kind::Number, u"2.5"},
      {u"abs(0 - price)", Kind::Decimal, u"12.345"},
      {u"mod(age, 4)", Kind::Long, u"2"},
      {u"mod(-7, 3)", Kind::Long, u"-1"},
      {u"mod(age, 0)", Kind::Long, u"null"},
      {u"mod(minlong, -1)", Kind::Long, u"0"},
      // A long negated or made absolute is a number, as the binary operators give: no wrap.
      {u"-minlong", Kind::Number, u"2147483648"},
      {u"abs(minlong)", Kind::Number, u"2147483648"},
      {u"0 - minlong", Kind::Number, u"2147483648"},
      {u"-minlong = 0 - minlong", Kind::Boolean, u"true"},
      {u"-(-minlong)", Kind::Number, u"-2147483648"},
      {u"-7", Kind::Long, u"-7"},
      {u"--7", Kind::Long, u"7"},
      {u"minlong - 1", Kind::Number, u"-2147483649"},
      {u"mod(score, 1)", Kind::Number, u"0.5"},
      {u"mod(price, 5)", Kind::Decimal, u"2.345"},
      {u"round(price, 2)", Kind::Decimal, u"12.35"},
      {u"round(3 * 100 / 20000, 2)", Kind::Number, u"0.02"},
      {u"round(-2.5, 0)", Kind::Number, u"-3"},
      {u"isnumber('12.5')", Kind::Boolean, u"true"},
      {u"isnumber(name)", Kind::Boolean, u"false"},
      {u"rgb(2,90,187)", Kind::Long, u"12278274"},
      {u"rgb(300, -1, 0)", Kind::Long, u"255"},
      {u"getrow()", Kind::Long, u"7"},
      // if: lazy, null condition takes the else branch, numeric branches meet
      {u"if(( rowcount  -  errorcount )>0,rowcount  -  errorcount,0)", Kind::Number, u"37"},
      {u"if( rowcount = 0, 0,  errorcount/ rowcount )", Kind::Number, u"0.075"},
      {u"if( rowcount = 0, 0,( rowcount  -  errorcount )/ rowcount )", Kind::Number, u"0.925"},
      {u"if(  isbright = 1, rgb(2,90,187), rgb(0,0,0) )", Kind::Long, u"12278274"},
      {u"if(nlong = 1, 'yes', 'no')", Kind::Text, u"no"},
      {u"if(age > 0, price, 1)", Kind::Decimal, u"12.345"},
      {u"if(age > 0, 1, 2.5)", Kind::Number, u"1"},
      {u"if(age > 0, ntext, 'x')", Kind::Text, u"null"},
      {u"if(age > 0, name, ntext)", Kind::Text, u"张三"},
      {u"if(age, 'nonzero', 'zero')", Kind::Text, u"nonzero"},
      {u"If(1=1, bday, stamp)", Kind::DateTime, u"2000-02-29 00:00:00"},
  };
  for (const Case& c : cases) {
    Kind kind = Kind::Text;
    const std::u16string shown = Run(c.text, &kind);
    EXPECT_EQ(U8(shown), U8(c.shown)) << U8(c.text);
    if (shown.rfind(u"error@", 0) != 0) {
      EXPECT_EQ(kind, c.kind) << U8(c.text);
    }
  }
}

// T, F and N (null) as operands; every cell of the three tables.
TEST_F(ExprTest, ThreeValuedLogic) {
  struct Case {
    std::u16string_view a, b;
    std::u16string_view and_, or_;
  };
  const std::u16string_view t = u"(1=1)", f = u"(1=0)", n = u"(nlong=1)";
  const Case cases[] = {
      {t, t, u"true", u"true"},   {t, f, u"false", u"true"},  {t, n, u"null", u"true"},
      {f, t, u"false", u"true"},  {f, f, u"false", u"false"}, {f, n, u"false", u"null"},
      {n, t, u"null", u"true"},   {n, f, u"false", u"null"},  {n, n, u"null", u"null"},
  };
  for (const Case& c : cases) {
    const std::u16string a(c.a), b(c.b);
    EXPECT_EQ(U8(Run(a + u" and " + b)), U8(c.and_)) << U8(a + u" and " + b);
    EXPECT_EQ(U8(Run(a + u" OR " + b)), U8(c.or_)) << U8(a + u" or " + b);
  }
  EXPECT_EQ(U8(Run(std::u16string(u"not ") + std::u16string(t))), "false");
  EXPECT_EQ(U8(Run(std::u16string(u"Not ") + std::u16string(f))), "true");
  EXPECT_EQ(U8(Run(std::u16string(u"NOT ") + std::u16string(n))), "null");
  // Runs of one operator decide over all their operands.
  const struct {
    std::u16string_view text, shown;
  } runs[] = {
      {u"(1=0) or (nlong=1) or (1=1)", u"true"},  {u"(1=0) or (nlong=1) or (1=0)", u"null"},
      {u"(1=0) or (1=0) or (1=0)", u"false"},     {u"(1=1) and (nlong=1) and (1=1)", u"null"},
      {u"(nlong=1) and (1=1) and (1=0)", u"false"}, {u"(1=1) and (1=1) and (1=1)", u"true"},
  };
  for (const auto& c : runs) EXPECT_EQ(U8(Run(c.text)), U8(c.shown)) << U8(c.text);

  // A filter keeps only a non-null true.
  const struct {
    std::u16string_view text;
    bool kept;
  } filters[] = {
      {u"1=1", true},      {u"1=0", false},    {u"nlong = 1", false}, {u"not (nlong = 1)", false},
      {u"nlong <> 1", false}, {u"age", true},  {u"amount", false},    {u"nnum", false},
      {u"flag", true},     {u"'x' = 'x'", true},
  };
  for (const auto& c : filters) {
    const std::optional<Expression> e = Expression::Compile(c.text, fixture_);
    ASSERT_TRUE(e) << U8(c.text);
    EXPECT_EQ(e->IsTrue(StrictRow(fixture_)), c.kept) << U8(c.text);
  }
}

TEST_F(ExprTest, Precedence) {
  struct Case {
    std::u16string_view text, shown;
  };
  const Case cases[] = {
      {u"2 + 3 * 4", u"14"},
      {u"(2 + 3) * 4", u"20"},
      {u"2 * 3 ^ 2", u"18"},
      {u"2 ^ 3 ^ 2", u"64"},          // left to right
      {u"-2 ^ 2", u"4"},              // the sign belongs to the operand
      {u"10 - 4 - 3", u"3"},
      {u"12 / 3 / 2", u"2"},
      {u"1 + 2 = 3", u"true"},        // arithmetic before comparison
      {u"'a' + 'b' = 'ab'", u"true"},
      // AND and OR are one level, evaluated left to right.
      {u"1=1 or 1=1 and 1=0", u"false"},
      {u"(1=1 or 1=1) and 1=0", u"false"},
      {u"1=1 or (1=1 and 1=0)", u"true"},
      {u"1=0 and 1=0 or 1=1", u"true"},
      // NOT is the lowest: it takes the rest of its level.
      {u"not 1=0 and 1=0", u"true"},
      {u"(not 1=0) and 1=0", u"false"},
      {u"1=1 and not 1=0 or 1=1", u"false"},
      {u"not not 1=1", u"true"},
      {u"not (1=0) or 1=0", u"true"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8(Run(c.text)), U8(c.shown)) << U8(c.text);
  }
}

TEST_F(ExprTest, CompileErrors) {
  struct Case {
    std::u16string_view text;
    std::size_t offset;
  };
  const Case cases[] = {
      {u"", 0},
      {u"   ", 3},
      {u"age <", 5},
      {u"(age", 4},
      {u"age)", 3},
      {u"age age", 4},
      {u"nosuch = 1", 0},
      {u"age = nosuch", 6},
      {u"nosuch(1)", 0},
      {u"isnull()", 0},
      {u"isnull(age, age)", 0},
      {u"mid(name)", 0},
      {u"if(1=1, 2)", 0},
      {u"left(name, 'x')", 11},
      {u"len(age)", 4},
      {u"relativedate(name, 1)", 13},
      {u"date(age)", 5},
      {u"long(bday)", 5},
      {u"age = '14'", 4},
      {u"code = 4", 5},
      {u"bday = 1", 5},
      {u"name - 'a'", 5},
      {u"name * 2", 5},
      {u"name ^ 2", 5},
      {u"-name", 0},
      {u"name and 1=1", 5},
      {u"1=1 or name", 4},
      {u"not name", 0},
      {u"if(name, 1, 2)", 3},
      {u"if(1=1, 1, 'x')", 11},
      {u"'open", 0},
      {u"'open~", 0},
      {u"age = 1 ; drop", 8},
      {u"age = 1 !", 8},
      {u"3abc", 1},
      {u"1e999", 0},
      {u"isnull(age", 10},
      {u"isnull(age,)", 11},
      {u"f(,)", 0},
      {u"and", 0},
      {u"age = 1 and", 11},
      {u"name = '张三'）", 11},
  };
  for (const Case& c : cases) {
    ExprError err;
    const std::optional<Expression> e = Expression::Compile(c.text, fixture_, &err);
    EXPECT_FALSE(e) << U8(c.text);
    EXPECT_EQ(err.offset, c.offset) << U8(c.text) << ": " << U8(err.message);
    EXPECT_FALSE(err.message.empty()) << U8(c.text);
  }
  // The caller need not ask for the error.
  EXPECT_FALSE(Expression::Compile(u"(", fixture_));
}

TEST_F(ExprTest, NestingIsCapped) {
  const int ok = Expression::kMaxDepth / 2, deep = 100000;
  const auto wrap = [](std::u16string_view open, std::u16string_view mid,
                       std::u16string_view close, int n) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += open;
    s += mid;
    for (int i = 0; i < n; ++i) s += close;
    return s;
  };
  EXPECT_EQ(U8(Run(wrap(u"(", u"1", u")", ok))), "1");
  EXPECT_EQ(U8(Run(wrap(u"abs(", u"-1", u")", ok))), "1");
  const std::u16string too_deep[] = {
      wrap(u"(", u"1", u")", deep),
      wrap(u"abs(", u"1", u")", deep),
      wrap(u"-", u"1", u"", deep),
      wrap(u"not ", u"1=1", u"", deep),
      wrap(u"", u"1", u" + 1", deep),      // a long chain makes a deep tree too
      wrap(u"if(1=1, ", u"1", u", 0)", deep),
  };
  for (const std::u16string& text : too_deep) {
    ExprError err;
    EXPECT_FALSE(Expression::Compile(text, fixture_, &err)) << text.size();
    EXPECT_NE(U8(err.message).find("deep"), std::string::npos) << U8(err.message);
  }
  // A long list of alternatives stays flat, however long; so does a run of AND.
  std::u16string any = u"1=0", all = u"1=1";
  for (int i = 0; i < 10 * Expression::kMaxDepth; ++i) {
    any += u" or age = " + Utf8ToUtf16(std::to_string(i));
    all += u" and age <> " + Utf8ToUtf16(std::to_string(i + 15));
  }
  EXPECT_EQ(U8(Run(any)), "true");
  EXPECT_EQ(U8(Run(all)), "true");
  EXPECT_EQ(U8(Run(any + u" and 1=0")), "false");  // the AND takes the whole run as its left
}

// The filters of the fixed rules, the required-column checks, the deadline reminder and the
// check windows, on rows chosen to sit on each side of their conditions.
TEST(ExprFilters, FiltersOfTheChecks) {
  const ScopedToday today(Date::FromYmd(2026, 12, 21));
  Fixture f({
      {u"isrent", Value::Text(u"1")},
      {u"personname", Value::Null(Kind::Text)},
      {u"suit", Value::Text(u"05")},
      {u"age", Value::Long(14)},
      {u"edulevel", Value::Text(u"A0")},
      {u"Polity", Value::Text(u"05")},
      {u"sex", Value::Text(u"2")},
      {u"personkind", Value::Text(u"80")},
      {u"givehelpmoney", Value::Number(0)},
      {u"givehelpthing", Value::Null(Kind::Text)},
      {u"servicecontent", Value::Text(u"")},
      {u"usearea", Value::Null(Kind::Number)},
      {u"c", Value::Text(u"   ")},
      {u"nextcensordate", Value::FromDate(Date::FromYmd(2026, 12, 25))},
      {u"transactinfo", Value::Text(u"2")},
      {u"acceptdate", Value::FromDate(Date::FromYmd(2026, 12, 1))},
      {u"promisedatelimit", Value::Long(30)},
      {u"rowcount", Value::Number(10)},
      {u"rowcount1", Value::Number(10)},
      {u"issave1", Value::Number(0)},
      {u"issave3", Value::Number(2)},
      {u"nameorder", Value::Number(1203)},
      {u"ge_houseinfo_issave", Value::Text(u"4")},
  });
  const struct {
    std::u16string_view filter;
    bool kept;
  } cases[] = {
      {u"(isrent = '1') and isnull(personname)", true},
      {u"(not isnull(suit)) and (suit <>'99') and (age<=14)", true},
      {u"((edulevel < '80') and (age<=6)) or ((edulevel = 'A0') and (age>6)) or "
       u"((edulevel < '20') and (age<=10))", true},
      {u"((Polity = '03') and (age<14 or age>=28)) or ((Polity = '01' or Polity = '02' or "
       u"( Polity >= '04' and Polity <= '11' )) and age<18)", true},
      {u"((personkind='37') and (age<18)) or ((personkind<'27') and (age<16)) or "
       u"((personkind='80') and ((age<45 and sex ='2') or (age<50 and sex ='1')))", true},
      {u"(givehelpmoney=0) and isnull(givehelpthing) and isnull(servicecontent)", false},
      {u"(usearea = 0)", false},  // an empty amount never equals 0
      {u"isnull(c) or trim(c)=''", true},
      {u"isnull(personname) or trim(personname)=''", true},
      {u"isnull(suit) or trim(suit)=''", false},
      {u" nextcensordate  <= relativedate(today() , 7)  and nextcensordate > today() ", true},
      {u" nextcensordate  <= relativedate(today() , 3)  and nextcensordate > today() ", false},
      {u" transactinfo = '2' and acceptdate  <= relativedate(today() , 10 - promisedatelimit )",
       true},
      {u" transactinfo = '2' and acceptdate  <= relativedate(today() , 9 - promisedatelimit )",
       false},
      {u"rowcount<>rowcount1 or  issave1<>0 or  issave3<>0", true},
      {u"nameorder=1203", true},
      {u"nameorder=12", false},
      {u"isnull(today())", false},
      {u"ge_houseinfo_issave='4'", true},
      {u"ISSAVE1 = 0 AND Age = 14", true},
  };
  for (const auto& c : cases) {
    ExprError err;
    const std::optional<Expression> e = Expression::Compile(c.filter, f, &err);
    ASSERT_TRUE(e) << U8(c.filter) << ": " << U8(err.message) << "@" << err.offset;
    EXPECT_EQ(e->IsTrue(StrictRow(f)), c.kept) << U8(c.filter);
  }
}

// Two texts from the row in one comparison or call: the first must survive the second read.
TEST_F(ExprTest, TextViewsSurviveLaterRowReads) {
  const struct {
    std::u16string_view text, shown;
  } cases[] = {
      {u"name = code", u"false"},
      {u"code = code", u"true"},
      {u"trim(padded) = trim(padded)", u"true"},
      {u"left(mixed, 2) + code", u"W_04"},
      {u"pos(mixed, mid(mixed, 3, 2))", u"3"},
      {u"mid(mixed, len(code) + 1, len(code))", u"Wa"},
      {u"if(1=1, mixed, name) = mixed", u"true"},
      {u"name + code + name", u"张三04张三"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(Run(c.text)), U8(c.shown)) << U8(c.text);
}

// A computed field read through the row evaluates its own expression on the same thread, in
// the middle of the outer one; the outer one's buffers must not be reused by the inner one.
class ComputedRow : public StrictRow {
 public:
  static constexpr int kPc = 2;
  ComputedRow(const Fixture& f, const Expression& pc) : StrictRow(f), f_(f), pc_(pc) {}
  bool IsNull(int i) const override { return i == kPc ? false : StrictRow::IsNull(i); }
  std::u16string_view GetText(int i) const override {
    if (i != kPc) return StrictRow::GetText(i);
    value_ = pc_.Evaluate(StrictRow(f_)).text();
    return value_;
  }

 private:
  const Fixture& f_;
  const Expression& pc_;
  mutable std::u16string value_;
};

class WithPc : public ExprSchema {
 public:
  explicit WithPc(const Fixture& f) : f_(f) {}
  int FindColumn(std::u16string_view n) const override {
    return Lower(n) == u"pc" ? ComputedRow::kPc : f_.FindColumn(n);
  }
  Kind ColumnKind(int i) const override {
    return i == ComputedRow::kPc ? Kind::Text : f_.ColumnKind(i);
  }

 private:
  const Fixture& f_;
};

TEST(ExprNested, ComputedFieldInsideAnExpression) {
  const Fixture base({{u"isshow", Value::Long(3)}, {u"tag", Value::Text(u"ab")}});
  const std::optional<Expression> pc = Expression::Compile(u"isshow + '批'", base);
  ASSERT_TRUE(pc);
  const WithPc schema(base);
  const ComputedRow row(base, *pc);
  const struct {
    std::u16string_view text, shown;
  } cases[] = {
      // string(tag) sits in a buffer, as long as pc's text, while pc is evaluated.
      {u"string(tag) = pc", u"false"},
      {u"string(tag) + pc", u"ab3批"},
      {u"upper(tag) + pc + lower(pc) + pc", u"AB3批3批3批"},
  };
  for (const auto& c : cases) {
    const std::optional<Expression> e = Expression::Compile(c.text, schema);
    ASSERT_TRUE(e) << U8(c.text);
    EXPECT_EQ(U8(Show(e->Evaluate(row))), U8(c.shown)) << U8(c.text);
  }
}

TEST_F(ExprTest, CopiesOutliveTheOriginalAndKeepTheirText) {
  std::optional<Expression> copy;
  {
    const std::optional<Expression> e = Expression::Compile(u"trim(padded) + '!'", fixture_);
    ASSERT_TRUE(e);
    copy = *e;
  }
  EXPECT_EQ(U8(copy->Text()), "trim(padded) + '!'");
  EXPECT_EQ(U8(copy->Evaluate(StrictRow(fixture_)).text()), "ab c!");
  EXPECT_EQ(copy->ResultKind(), Kind::Text);
  EXPECT_TRUE(copy->Evaluate(StrictRow(fixture_)) ==
              copy->Evaluate(StrictRow(fixture_)));
}

TEST_F(ExprTest, NullResultsKeepTheirKind) {
  const struct {
    std::u16string_view text;
    Kind kind;
  } cases[] = {
      {u"ntext", Kind::Text},      {u"nlong + 1", Kind::Number}, {u"len(ntext)", Kind::Long},
      {u"nday", Kind::Date},       {u"nlong = 1", Kind::Boolean}, {u"ndec * 2", Kind::Decimal},
  };
  for (const auto& c : cases) {
    const std::optional<Expression> e = Expression::Compile(c.text, fixture_);
    ASSERT_TRUE(e) << U8(c.text);
    const Value v = e->Evaluate(StrictRow(fixture_));
    EXPECT_TRUE(v.is_null()) << U8(c.text);
    EXPECT_EQ(v.kind(), c.kind) << U8(c.text);
  }
}

}  // namespace
}  // namespace pb
