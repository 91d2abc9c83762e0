// The string built-ins at their edges (positions 0, negative, past the end; counts below zero;
// non-ASCII and astral text), the conversions and the null propagation of the Value forms.
#include "platform/pb/core/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace pb {
namespace {

TEST(PbStrings, PosAndLastPos) {
  struct Case {
    std::u16string_view s, find;
    std::int32_t start;
    std::int32_t pos;
  };
  const Case pos_cases[] = {
      {u"abcabc", u"c", 1, 3},  {u"abcabc", u"c", 4, 6},     {u"abcabc", u"c", 7, 0},
      {u"abcabc", u"c", 0, 0},  {u"abcabc", u"c", -1, 0},    {u"abcabc", u"", 1, 0},
      {u"abc", u"abcd", 1, 0},  {u"aaa", u"aa", 2, 2},       {u"张三 李四", u" ", 1, 3},
      {u"", u"a", 1, 0},        {u"abc", u"C", 1, 0},        {u"a\U00020000b", u"b", 1, 4},
  };
  for (const Case& c : pos_cases) {
    EXPECT_EQ(Pos(c.s, c.find, c.start), c.pos) << c.start;
  }
  EXPECT_EQ(Pos(u"abcabc", u"b"), 2);

  const Case last_cases[] = {
      {u"BABE RUTH", u"RU", 9, 6},  {u"BABE RUTH", u"B", 9, 3},   {u"BABE RUTH", u"be", 9, 0},
      {u"BABE RUTH", u"RU", 4, 0},  {u"BABE RUTH", u"RU", 6, 0},  // RU must lie within 6
      {u"BABE RUTH", u"RU", 7, 6},  {u"BABE RUTH", u"RU", 0, 0},  {u"BABE RUTH", u"RU", -3, 0},
      {u"BABE RUTH", u"RU", 100, 6}, {u"BABE RUTH", u"", 9, 0},   {u"aaa", u"aa", 3, 2},
  };
  for (const Case& c : last_cases) {
    EXPECT_EQ(LastPos(c.s, c.find, c.start), c.pos) << c.find.size() << "@" << c.start;
  }
  EXPECT_EQ(LastPos(u"BABE RUTH", u"RU"), 6);
  EXPECT_EQ(LastPos(u"", u"a"), 0);
}

TEST(PbStrings, LeftRightMid) {
  struct Case {
    std::function<std::u16string()> call;
    std::u16string_view expected;
  };
  const std::u16string_view s = u"abcdef";
  const Case cases[] = {
      {[&] { return Left(s, 2); }, u"ab"},       {[&] { return Left(s, 0); }, u""},
      {[&] { return Left(s, -1); }, u""},        {[&] { return Left(s, 50); }, u"abcdef"},
      {[&] { return Right(s, 2); }, u"ef"},      {[&] { return Right(s, 0); }, u""},
      {[&] { return Right(s, -1); }, u""},       {[&] { return Right(s, 50); }, u"abcdef"},
      {[&] { return Mid(s, 3); }, u"cdef"},      {[&] { return Mid(s, 6); }, u"f"},
      {[&] { return Mid(s, 7); }, u""},          {[&] { return Mid(s, 0); }, u""},
      {[&] { return Mid(s, -2); }, u""},         {[&] { return Mid(s, 2, 3); }, u"bcd"},
      {[&] { return Mid(s, 5, 10); }, u"ef"},    {[&] { return Mid(s, 2, 0); }, u""},
      {[&] { return Mid(s, 2, -1); }, u""},      {[&] { return Mid(s, 7, 1); }, u""},
      {[&] { return Mid(s, 0, 3); }, u""},       {[] { return Mid(u"张三 李四", 4); }, u"李四"},
      {[] { return Left(u"张三 李四", 2); }, u"张三"},
      {[] { return Right(Left(u"110105194912310021", 10), 4); }, u"1949"},
      {[] { return Mid(u"a\U00020000b", 4); }, u"b"},  // an astral character is two units
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].call(), cases[i].expected) << "case " << i;
  }
  EXPECT_EQ(Len(u""), 0);
  EXPECT_EQ(Len(u"张三"), 2);
  EXPECT_EQ(Len(u"a\U00020000b"), 4);
}

TEST(PbStrings, CaseAndBlanksAreAsciiOnly) {
  struct Case {
    std::u16string_view in, lower, upper, trim, ltrim, rtrim;
  };
  const Case cases[] = {
      {u"AbC", u"abc", u"ABC", u"AbC", u"AbC", u"AbC"},
      {u"ÄÖ ＡＢ", u"ÄÖ ＡＢ", u"ÄÖ ＡＢ", u"ÄÖ ＡＢ", u"ÄÖ ＡＢ", u"ÄÖ ＡＢ"},
      {u"straße", u"straße", u"STRAßE", u"straße", u"straße", u"straße"},
      {u"  a b  ", u"  a b  ", u"  A B  ", u"a b", u"a b  ", u"  a b"},
      {u"\ta\t", u"\ta\t", u"\tA\t", u"\ta\t", u"\ta\t", u"\ta\t"},
      {u"\u3000张\u3000", u"\u3000张\u3000", u"\u3000张\u3000", u"\u3000张\u3000",
       u"\u3000张\u3000", u"\u3000张\u3000"},
      {u"\u00A0x ", u"\u00A0x ", u"\u00A0X ", u"\u00A0x", u"\u00A0x ", u"\u00A0x"},
      {u"   ", u"   ", u"   ", u"", u"", u""},
      {u"", u"", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lower(c.in), c.lower);
    EXPECT_EQ(Upper(c.in), c.upper);
    EXPECT_EQ(Trim(c.in), c.trim);
    EXPECT_EQ(LeftTrim(c.in), c.ltrim);
    EXPECT_EQ(RightTrim(c.in), c.rtrim);
  }
}

TEST(PbStrings, Replace) {
  struct Case {
    std::u16string_view s;
    std::int32_t pos, n;
    std::u16string_view with, result;
  };
  const Case cases[] = {
      {u"0000000000000", 3, 1, u"1", u"0010000000000"},
      {u"Davis", 4, 2, u"e", u"Dave"},
      {u"BABE RUTH", 1, 4, u"BABY", u"BABY RUTH"},
      {u"ABCDEF", 3, 2, u"ZZZZ", u"ABZZZZEF"},
      {u"ABCDEF", 3, 50, u"ZZZZ", u"ABZZZZ"},
      {u"ABCDEF", 3, 0, u"Z", u"ABZCDEF"},
      {u"ABCDEF", 6, 1, u"Z", u"ABCDEZ"},
      {u"ABCDEF", 7, 1, u"Z", u"ABCDEF"},  // beyond the end: nothing happens
      {u"ABCDEF", 50, 3, u"ZZZZ", u"ABCDEF"},
      {u"00111", 8, 1, u"1", u"00111"},
      {u"", 3, 1, u"1", u""},
      {u"ABCDEF", 0, 1, u"Z", u"ABCDEF"},
      {u"ABCDEF", -1, 1, u"Z", u"ABCDEF"},
      {u"ABCDEF", 2, -1, u"Z", u"ABCDEF"},
      {u"张三李四", 3, 1, u"、", u"张三、四"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Replace(c.s, c.pos, c.n, c.with), c.result) << c.pos << "," << c.n;
  }
}

TEST(PbStrings, CodesFillAndSpace) {
  EXPECT_EQ(Asc(u"A"), 65);
  EXPECT_EQ(Asc(u"Abc"), 65);
  EXPECT_EQ(Asc(u""), 0);
  EXPECT_EQ(Asc(u"张"), 0x5F20);
  EXPECT_EQ(Asc(u"\U00020000"), 0xD840);  // the first unit of the pair
  EXPECT_EQ(Asc(u"\u007F"), 127);
  EXPECT_EQ(Asc(u"\u0080"), 128);
  EXPECT_EQ(Char(65), u"A");
  EXPECT_EQ(Char(0x8F6C), u"转");
  EXPECT_EQ(Char(0), u"");
  EXPECT_EQ(Char(70000), u"");
  EXPECT_EQ(Fill(u"ab", 5), u"ababa");
  EXPECT_EQ(Fill(u"", 3), u"");
  EXPECT_EQ(Fill(u"x", 0), u"");
  EXPECT_EQ(Fill(u"x", -4), u"");
  EXPECT_EQ(Space(3), u"   ");
  EXPECT_EQ(Space(-1), u"");
}

TEST(PbStrings, IsNumber) {
  struct Case {
    std::u16string_view s;
    bool number;
  };
  const Case cases[] = {
      {u"12", true},     {u"-12.5", true}, {u"+.5", true},  {u"5.", true},    {u"1e5", true},
      {u"1.5E-3", true}, {u" 12 ", true},  {u"0", true},    {u"1e", false},   {u"", false},
      {u".", false},     {u"-", false},    {u"abc", false}, {u"12a", false},  {u"1,000", false},
      {u"--1", false},   {u"１２", false}, {u"1 2", false}, {u"\t1", false},  {u"e5", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumber(c.s), c.number) << std::string(c.s.begin(), c.s.end());
  }
}

TEST(PbStrings, IsDateAndDateOf) {
  struct Case {
    std::u16string_view s;
    bool date;
  };
  const Case cases[] = {
      {u"2024/02/29", true},  {u"2023/02/29", false}, {u"1900/02/29", false},
      {u"2000/02/29", true},  {u"2023/04/31", false}, {u"2023/04/30", true},
      {u"2023/13/01", false}, {u"2023/00/01", false}, {u"2023/01/00", false},
      {u"2023/01/32", false}, {u"0000/01/01", false}, {u"0001/01/01", true},
      {u"9999/12/31", true},  {u"19ab/01/01", false}, {u"19**/01/01", false},
      {u"1999/1/1", true},    {u"2023-05-06", true},  {u"2023.05.06", true},
      {u"2023/05-06", false}, {u"2023/05/06 ", false}, {u" 2023/05/06", false},
      {u"23/05/06", false},   {u"20230/5/6", false},  {u"2023/05/061", false},
      {u"2023/005/06", false}, {u"", false},          {u"2023//06", false},
      {u"２０２３/05/06", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDate(c.s), c.date) << std::string(c.s.begin(), c.s.end());
  }
  EXPECT_EQ(DateOf(u"2000/01/01"), Date{2451545});
  EXPECT_EQ(DateOf(u"2024-2-9"), Date::FromYmd(2024, 2, 9));
  EXPECT_FALSE(DateOf(u"2023/02/29").has_value());
}

TEST(PbStrings, LongOfText) {
  struct Case {
    std::u16string_view s;
    std::int32_t v;
  };
  const Case cases[] = {
      {u"abc", 0},          {u"", 0},
      {u"12.9", 12},        {u"-12.9", -12},
      {u"99.99", 99},       {u"99.9999999999999999", 99},  // never rounded up to 100
      {u"100", 100},        {u"12abc", 12},
      {u"  42", 42},        {u"+7", 7},
      {u"- 7", 0},          {u"1e3", 1},
      {u"2147483647", 2147483647}, {u"-2147483648", -2147483647 - 1},
      {u"2147483648", -2147483647 - 1},  // wraps
      {u"4294967296", 0},   {u"2167899876", -2127067420},
      {u"１２", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongOf(c.s), c.v) << std::string(c.s.begin(), c.s.end());
  }
}

TEST(PbStrings, DoubleOfText) {
  EXPECT_EQ(DoubleOf(u"12.5"), 12.5);
  EXPECT_EQ(DoubleOf(u"abc"), 0);
  EXPECT_EQ(DoubleOf(u"1e3"), 1000);
  EXPECT_EQ(DoubleOf(u"  -2.5x"), -2.5);
  EXPECT_EQ(DoubleOf(u"+3"), 3);
  EXPECT_EQ(DoubleOf(u".5"), 0.5);
  EXPECT_EQ(DoubleOf(u"1e"), 1);
  EXPECT_TRUE(std::isinf(DoubleOf(u"1e999")));
  EXPECT_EQ(DoubleOf(u"1e-999"), 0);
}

TEST(PbStrings, StringOfEachKind) {
  const Date leap = Date::FromYmd(2024, 2, 29);
  struct Case {
    Value v;
    std::u16string_view text;
  };
  const Case cases[] = {
      {Value::Long(42), u"42"},
      {Value::Long(-7), u"-7"},
      {Value::Number(0.1), u"0.1"},
      {Value::Number(100.0), u"100"},
      {Value::Number(2.5), u"2.5"},
      {Value::Number(1.0 / 3), u"0.333333333333333"},
      {Value::Number(0.1 + 0.2), u"0.3"},
      {Value::Number(123456789012345.0), u"123456789012345"},
      {Value::Number(1e20), u"1e+20"},
      {Value::Number(-0.0), u"0"},
      {Value::Dec(*Decimal::Parse(u"66.67")), u"66.67"},
      {Value::Dec(*Decimal::Parse(u"100.00")), u"100"},
      {Value::Dec(*Decimal::Parse(u"50.50")), u"50.5"},
      {Value::FromDate(leap), u"2024-02-29"},
      {Value::FromDate(Date::FromYmd(1, 1, 1)), u"0001-01-01"},
      {Value::FromDateTime({leap, (13 * 3600 + 5 * 60 + 9) * 1000000LL + 500000}),
       u"2024-02-29 13:05:09"},
      {Value::Bool(true), u"true"},
      {Value::Bool(false), u"false"},
      {Value::Text(u"第1批"), u"第1批"},
      {Value::Null(Kind::Long), u""},
  };
  for (const Case& c : cases) EXPECT_EQ(StringOf(c.v), c.text);
}

TEST(PbStrings, LongAndDoubleOfValues) {
  struct Case {
    Value v;
    std::int32_t l;
    double d;
  };
  const Case cases[] = {
      {Value::Number(12.9), 12, 12.9},
      {Value::Number(-12.9), -12, -12.9},
      {Value::Number(1e300), 0, 1e300},
      {Value::Dec(*Decimal::Parse(u"99.99")), 99, 99.99},
      {Value::Text(u"12.9"), 12, 12.9},
      {Value::Text(u"abc"), 0, 0},
      {Value::Long(5), 5, 5},
      {Value::Bool(true), 1, 1},
      {Value::Null(Kind::Number), 0, 0},
      {Value::FromDate(Date{2451545}), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongOf(c.v), c.l) << StringOf(c.v).size();
    EXPECT_EQ(DoubleOf(c.v), c.d);
  }
  EXPECT_EQ(LongOf(Value::Number(std::nan(""))), 0);
}

TEST(PbStrings, RoundOfNumbers) {
  EXPECT_EQ(Round(*Decimal::Parse(u"0.015"), 2).ToString(), u"0.02");
  EXPECT_EQ(Round(3 * 100 / 20000.0, 2), 0.02);  // through the 15-digit decimal
  EXPECT_EQ(Round(2.675, 2), 2.68);              // the double is 2.67499999999999982236431605997495353221893310546875
  EXPECT_EQ(Round(-2.5, 0), -3);
  EXPECT_EQ(Round(1234.5678, -2), 1200);
  EXPECT_TRUE(std::isinf(Round(HUGE_VAL, 2)));
}

TEST(PbStrings, ValueFormsPropagateNull) {
  const Value t = Value::Text(u"abc");
  const Value one = Value::Long(1);
  const Value nt = Value::Null(Kind::Text);
  const Value nl = Value::Null(Kind::Long);
  struct Case {
    const char* name;
    Value result;
    Kind kind;
  };
  const Case cases[] = {
      {"Len", Len(nt), Kind::Long},
      {"Pos s", Pos(nt, t, one), Kind::Long},
      {"Pos find", Pos(t, nt, one), Kind::Long},
      {"Pos start", Pos(t, t, nl), Kind::Long},
      {"Left s", Left(nt, one), Kind::Text},
      {"Left n", Left(t, nl), Kind::Text},
      {"Right", Right(t, nl), Kind::Text},
      {"Mid start", Mid(t, nl, one), Kind::Text},
      {"Mid n", Mid(t, one, nl), Kind::Text},
      {"Lower", Lower(nt), Kind::Text},
      {"Upper", Upper(nt), Kind::Text},
      {"Trim", Trim(nt), Kind::Text},
      {"Replace s", Replace(nt, one, one, t), Kind::Text},
      {"Replace with", Replace(t, one, one, nt), Kind::Text},
      {"Replace n", Replace(t, one, nl, t), Kind::Text},
      {"Asc", Asc(nt), Kind::Long},
      {"IsNumber", IsNumber(nt), Kind::Boolean},
      {"IsDate", IsDate(nt), Kind::Boolean},
      {"Match s", Match(nt, t), Kind::Boolean},
      {"Match pattern", Match(t, nt), Kind::Boolean},
      {"String", String(Value::Null(Kind::Decimal)), Kind::Text},
      {"Long", Long(nt), Kind::Long},
      {"Round v", Round(Value::Null(Kind::Number), Value::Long(2)), Kind::Decimal},
      {"Round places", Round(Value::Number(1.5), nl), Kind::Decimal},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.result.is_null()) << c.name;
    EXPECT_EQ(c.result.kind(), c.kind) << c.name;
  }
}

TEST(PbStrings, ValueFormsComputeWhenNotNull) {
  const Value t = Value::Text(u"张三 李四");
  EXPECT_EQ(Len(t), Value::Long(5));
  EXPECT_EQ(Pos(t, Value::Text(u" "), Value::Long(1)), Value::Long(3));
  EXPECT_EQ(Left(t, Value::Long(2)), Value::Text(u"张三"));
  EXPECT_EQ(Right(t, Value::Number(2.9)), Value::Text(u"李四"));  // counts truncate
  EXPECT_EQ(Mid(t, Value::Long(4), Value::Long(1)), Value::Text(u"李"));
  EXPECT_EQ(Lower(Value::Text(u"W_WaitDeal")), Value::Text(u"w_waitdeal"));
  EXPECT_EQ(Upper(Value::Text(u"x")), Value::Text(u"X"));
  EXPECT_EQ(Trim(Value::Text(u" a ")), Value::Text(u"a"));
  EXPECT_EQ(Replace(Value::Text(u"000"), Value::Long(2), Value::Long(1), Value::Text(u"1")),
            Value::Text(u"010"));
  EXPECT_EQ(Asc(t), Value::Long(0x5F20));
  EXPECT_EQ(IsNumber(Value::Text(u"1.5")), Value::Bool(true));
  EXPECT_EQ(IsDate(Value::Text(u"2024/02/30")), Value::Bool(false));
  EXPECT_EQ(Match(Value::Text(u"123-4"), Value::Text(u"[^0-9\\转呼、]")), Value::Bool(true));
  EXPECT_EQ(String(Value::Long(8)), Value::Text(u"8"));
  EXPECT_EQ(String(Value::Dec(*Decimal::Parse(u"99.50"))), Value::Text(u"99.5"));
  EXPECT_EQ(Long(Value::Text(u"12.9")), Value::Long(12));
  EXPECT_EQ(Round(Value::Number(0.015), Value::Long(2)), Value::Dec(*Decimal::Parse(u"0.02")));
  EXPECT_EQ(Round(Value::Text(u" 2.345 "), Value::Long(2)), Value::Dec(*Decimal::Parse(u"2.35")));
  EXPECT_EQ(Round(Value::Long(15), Value::Long(-1)), Value::Dec(Decimal::FromLong(20)));
  // A non-text argument reads as String() writes it.
  EXPECT_EQ(Len(Value::Long(12345)), Value::Long(5));
}

}  // namespace
}  // namespace pb
