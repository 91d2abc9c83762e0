// Typed column storage: every kind's round trip, nulls, the conversions of Set, and texts that
// cross the arena's chunk boundary or need a chunk of their own.
#include "platform/pb/dw_store.h"

#include <gtest/gtest.h>

#include "platform/pb/strings.h"
#include "platform/pb/utf.h"

namespace pb {
namespace {

TEST(DwStore, KeepsEveryKindAndItsNulls) {
  DwStore s({Kind::Text, Kind::Long, Kind::Number, Kind::Decimal, Kind::Date, Kind::DateTime,
             Kind::Boolean});
  for (int i = 0; i < 70000; ++i) s.AppendRow();  // crosses chunk and bitmap-word boundaries
  for (int c = 0; c < 7; ++c) EXPECT_TRUE(s.IsNull(69999, c));
  const std::uint32_t r = 65537;
  EXPECT_TRUE(s.Set(r, 0, Value::Text(u"姓名")));
  EXPECT_TRUE(s.Set(r, 1, Value::Long(-5)));
  EXPECT_TRUE(s.Set(r, 2, Value::Number(2.5)));
  EXPECT_TRUE(s.Set(r, 3, Value::Dec(*Decimal::Parse(u"12.34"))));
  EXPECT_TRUE(s.Set(r, 4, Value::FromDate(Date{2451545})));
  EXPECT_TRUE(s.Set(r, 5, Value::FromDateTime(DateTime{Date{2451545}, 42})));
  EXPECT_TRUE(s.Set(r, 6, Value::Bool(true)));
  EXPECT_EQ(s.Get(r, 0), Value::Text(u"姓名"));
  EXPECT_EQ(s.Get(r, 1), Value::Long(-5));
  EXPECT_EQ(s.Get(r, 2), Value::Number(2.5));
  EXPECT_EQ(s.Get(r, 3), Value::Dec(*Decimal::Parse(u"12.34")));
  EXPECT_EQ(s.Get(r, 4), Value::FromDate(Date{2451545}));
  EXPECT_EQ(s.Get(r, 5), Value::FromDateTime(DateTime{Date{2451545}, 42}));
  EXPECT_EQ(s.Get(r, 6), Value::Bool(true));
  EXPECT_TRUE(s.IsNull(r - 1, 0));
  EXPECT_TRUE(s.IsNull(r + 1, 1));
  EXPECT_TRUE(s.Set(r, 0, Value::Null(Kind::Text)));
  EXPECT_EQ(s.Get(r, 0), Value::Null(Kind::Text));
  EXPECT_EQ(s.Get(r, 2).kind(), Kind::Number);
}

TEST(DwStore, ConvertsOnAssignment) {
  DwStore s({Kind::Text, Kind::Long, Kind::Number, Kind::Decimal, Kind::Date});
  s.AppendRow();
  struct Case {
    int col;
    Value in;
    bool ok;
    Value out;
  } cases[] = {
      {0, Value::Long(4), true, Value::Text(u"4")},
      {0, Value::Number(50.5), true, Value::Text(u"50.5")},
      {1, Value::Number(12.9), true, Value::Long(12)},
      {1, Value::Text(u"04"), true, Value::Long(4)},
      {1, Value::Text(u"abc"), false, Value::Long(4)},
      {2, Value::Long(3), true, Value::Number(3)},
      {2, Value::FromDate(Date{1}), false, Value::Number(3)},
      {3, Value::Number(0.015), true, Value::Dec(*Decimal::Parse(u"0.015"))},
      {3, Value::Text(u" 1.50 "), true, Value::Dec(*Decimal::Parse(u"1.5"))},
      {4, Value::Text(u"2024/02/29"), true, Value::FromDate(Date::FromYmd(2024, 2, 29))},
      {4, Value::Text(u"2023/02/29"), false, Value::FromDate(Date::FromYmd(2024, 2, 29))},
      {4, Value::Text(u"2024-01-02 10:11:12"), true, Value::FromDate(Date::FromYmd(2024, 1, 2))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.Set(0, c.col, c.in), c.ok) << c.col << " " << Utf16ToUtf8(StringOf(c.in));
    EXPECT_EQ(s.Get(0, c.col), c.out) << c.col << " " << Utf16ToUtf8(StringOf(c.in));
  }
}

TEST(DwStore, TextsAcrossChunksAndLongTexts) {
  DwStore s({Kind::Text});
  std::u16string scratch;
  auto text = [&](std::uint32_t slot) { return std::u16string(s.GetText(slot, 0, scratch)); };
  std::u16string chunkish(300000, u'x');
  for (int i = 0; i < 10; ++i) {
    s.AppendRow();
    chunkish[0] = char16_t(u'a' + i);
    s.SetText(i, 0, chunkish);
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(text(i).size(), 300000u);
    EXPECT_EQ(text(i)[0], char16_t(u'a' + i));
  }
  std::u16string huge(3'000'000, u'y');
  std::u16string huge_wide(1'500'000, u'批');
  std::u16string odd(1'048'575, u'z');  // exactly the length that needs its own chunk
  std::uint32_t r = s.AppendRow();
  s.SetText(r, 0, huge);
  std::uint32_t r2 = s.AppendRow();
  s.SetTextUtf8(r2, 0, "short ascii");
  std::uint32_t r3 = s.AppendRow();
  s.SetTextUtf8(r3, 0, "\xe7\xac\xac 3");
  EXPECT_EQ(text(r), huge);
  std::uint32_t r4 = s.AppendRow(), r5 = s.AppendRow();
  s.SetText(r4, 0, huge_wide);
  s.SetText(r5, 0, odd);
  EXPECT_EQ(text(r4), huge_wide);
  EXPECT_EQ(text(r5), odd);
  // One-byte texts (Latin-1 included) and UTF-16 ones, from UTF-8 and from UTF-16.
  struct Utf8Case {
    const char* in;
    std::u16string out;
  } utf8[] = {
      {"", u""},
      {"caf\xc3\xa9", u"café"},
      {"\xf0\x9f\x98\x80!", u"\U0001F600!"},
      {"bad \xff byte", u"bad \uFFFD byte"},
      {"\xe7\xac", u"\uFFFD\uFFFD"},  // as the converter reads a cut sequence
  };
  for (const auto& c : utf8) {
    std::uint32_t slot = s.AppendRow();
    s.SetTextUtf8(slot, 0, c.in);
    EXPECT_EQ(text(slot), c.out) << c.in;
    EXPECT_FALSE(s.IsNull(slot, 0));
  }
  std::uint32_t latin = s.AppendRow();
  s.SetText(latin, 0, u"\u00ff\u00e9a");
  EXPECT_EQ(text(latin), u"\u00ff\u00e9a");
  EXPECT_EQ(s.Get(latin, 0), Value::Text(u"\u00ff\u00e9a"));
  EXPECT_EQ(text(r2), u"short ascii");
  EXPECT_EQ(text(r3), u"第 3");
  s.SetText(r, 0, u"now short");
  EXPECT_EQ(text(r), u"now short");
  EXPECT_EQ(text(9)[0], u'j');
  s.SetText(r2, 0, u"");
  EXPECT_FALSE(s.IsNull(r2, 0));
  EXPECT_EQ(text(r2), u"");
  s.Clear();
  EXPECT_EQ(s.size(), 0u);
}

// Short texts live in the cell's reference itself: the lengths on either side of what fits,
// narrow and wide, from UTF-8 and UTF-16, and a cell that moves between the two ways of keeping.
TEST(DwStore, ShortTextsOnEitherSideOfTheInlineLength) {
  DwStore s({Kind::Text, Kind::Text});
  std::u16string scratch;
  auto text = [&](std::uint32_t slot, int col) {
    return std::u16string(s.GetText(slot, col, scratch));
  };
  const std::u16string cases[] = {
      u"a",       u"1234567",  u"12345678", u"\u00e9\u00ff\u00e0abcd",  // Latin-1 is narrow
      u"\u00e9\u00ff\u00e0abcde", u"王",   u"王李张",   u"王李张刘",
      u"\U0001F600",  // a surrogate pair: two wide units
      u"\U0001F600!", u"\U0001F600!!", u"a\u0100",  // one wide unit makes the whole text wide
  };
  for (const std::u16string& c : cases) {
    const std::string utf8 = Utf16ToUtf8(c);
    const std::uint32_t slot = s.AppendRow();
    s.SetText(slot, 0, c);
    s.SetTextUtf8(slot, 1, utf8);
    EXPECT_EQ(text(slot, 0), c) << utf8;
    EXPECT_EQ(text(slot, 1), c) << utf8;
    EXPECT_EQ(s.Get(slot, 1), Value::Text(c)) << utf8;
  }
  // The first row's cells, inline, are replaced by longer texts and back; others stay.
  s.SetText(0, 0, u"a much longer text");
  s.SetTextUtf8(0, 1, "\xe7\xac\xac \xe7\xac\xac \xe7\xac\xac");
  EXPECT_EQ(text(0, 0), u"a much longer text");
  EXPECT_EQ(text(0, 1), u"第 第 第");
  s.SetText(0, 0, u"b");
  s.SetTextUtf8(0, 1, "");
  EXPECT_EQ(text(0, 0), u"b");
  EXPECT_EQ(text(0, 1), u"");
  EXPECT_FALSE(s.IsNull(0, 1));
  EXPECT_EQ(text(1, 0), u"1234567");
  EXPECT_EQ(text(7, 1), u"王李张刘");
  s.SetNull(1, 0);
  EXPECT_TRUE(s.IsNull(1, 0));
  EXPECT_EQ(s.Get(1, 0), Value::Null(Kind::Text));
}

}  // namespace
}  // namespace pb
