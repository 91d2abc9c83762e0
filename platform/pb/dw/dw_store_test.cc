// Typed column storage: every kind's round trip, nulls, the conversions of Set, and texts that
// cross the arena's chunk boundary or need a chunk of their own.
#include "platform/pb/dw/dw_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"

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
  // Texts of three-byte length that are no three-byte characters read as the converter reads
  // them: a surrogate's or an overlong encoding, a lead without its continuations, a cut one.
  for (const char* in : {"\xed\xa0\x80", "\xe0\x80\x80", "\xe7\x41\x42", "\xe7\xac\xac\xe7\xac\x41",
                         "\xe7\xac\xac\xf0\x9f\x98", "\xc3\xa9\xe7\xac\xac\x41"}) {
    std::uint32_t slot = s.AppendRow();
    s.SetTextUtf8(slot, 0, in);
    EXPECT_EQ(text(slot), Utf8ToUtf16(in)) << in;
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

// Every length a short form may take, and one past it, in each way a text can be kept: each unit
// differs from its neighbours, so that a unit lost, doubled or moved shows.
TEST(DwStore, TextsOfEveryShortLengthReadBackAsStored) {
  const std::u16string alphabets[] = {
      u"ABCDEFGH",                                          // ASCII, a code like '1101'
      u"\u00e9\u00e0\u00fc\u00f1\u00e7\u00ff\u00e8\u00f6",  // Latin-1: narrow, not ASCII
      u"王李张刘陈杨赵黄",                                  // wide
      u"1王2李3张4刘",                                      // wide with ASCII between
  };
  for (const std::u16string& alphabet : alphabets) {
    for (std::size_t len = 0; len <= alphabet.size(); ++len) {
      const std::u16string text = alphabet.substr(0, len);
      const std::string utf8 = Utf16ToUtf8(text);
      SCOPED_TRACE(utf8);
      DwStore s({Kind::Text, Kind::Text});
      std::u16string scratch;
      const std::uint32_t slot = s.AppendRow();
      s.SetText(slot, 0, text);
      s.SetTextUtf8(slot, 1, utf8);
      EXPECT_EQ(std::u16string(s.GetText(slot, 0, scratch)), text);
      EXPECT_EQ(std::u16string(s.GetText(slot, 1, scratch)), text);
      EXPECT_EQ(s.Get(slot, 1), Value::Text(text));
      EXPECT_FALSE(s.IsNull(slot, 1));
    }
  }
}

// Cleared and destroyed stores hand their blocks to the next ones: a refilled store, and one that
// lives beside it, must read exactly what each stored, whatever the blocks held before.
TEST(DwStore, BlocksReusedAfterClearHoldOnlyTheNewRows) {
  const std::vector<Kind> kinds = {Kind::Text, Kind::Long, Kind::Number, Kind::Decimal,
                                   Kind::DateTime, Kind::Text};
  auto fill = [](DwStore& s, std::uint32_t rows, int seed) {
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::uint32_t slot = s.AppendRow();
      if ((r + seed) % 3 == 0) continue;  // left null
      const std::string t = "row " + std::to_string(r * 7 + seed) + " of a long text";
      s.SetTextUtf8(slot, 0, t);
      s.SetInt(slot, 1, std::int32_t(r + seed));
      s.SetDouble(slot, 2, r * 0.5 + seed);
      s.SetDecimal(slot, 3, Decimal::FromLong(r + seed));
      s.SetDateTime(slot, 4, DateTime{Date{std::int32_t(2460000 + r)}, seed});
      s.SetTextUtf8(slot, 5, r % 2 ? "x" : "\xe7\xac\xac \xe7\xac\xac \xe7\xac\xac");
    }
  };
  auto check = [](const DwStore& s, std::uint32_t rows, int seed) {
    ASSERT_EQ(s.size(), rows);
    std::u16string scratch;
    for (std::uint32_t r = 0; r < rows; ++r) {
      const bool null = (r + seed) % 3 == 0;
      for (int c = 0; c < s.column_count(); ++c)
        ASSERT_EQ(s.IsNull(r, c), null) << "seed " << seed << " row " << r << " col " << c;
      if (null) continue;
      const std::string t = "row " + std::to_string(r * 7 + seed) + " of a long text";
      ASSERT_EQ(s.GetText(r, 0, scratch), Utf8ToUtf16(t)) << seed << " " << r;
      ASSERT_EQ(s.GetInt(r, 1), std::int32_t(r + seed));
      ASSERT_EQ(s.GetDouble(r, 2), r * 0.5 + seed);
      ASSERT_EQ(s.GetDecimal(r, 3), Decimal::FromLong(r + seed));
      ASSERT_EQ(s.GetDateTime(r, 4), (DateTime{Date{std::int32_t(2460000 + r)}, seed}));
      ASSERT_EQ(s.GetText(r, 5, scratch), r % 2 ? u"x" : u"第 第 第");
    }
  };
  // Enough rows for many full column chunks and several arena chunks.
  const std::uint32_t big = 150'000, smaller = 90'001;
  DwStore beside(kinds);
  {
    DwStore first(kinds);
    fill(first, big, 0);
    fill(beside, smaller, 4);
    first.Clear();
    fill(first, smaller, 1);  // fewer rows on reused blocks: nothing of the first fill shows
    check(first, smaller, 1);
    first.Clear();
    fill(first, big, 2);
    check(first, big, 2);
  }
  DwStore after(kinds);  // the destroyed store's blocks
  fill(after, big, 5);
  check(after, big, 5);
  check(beside, smaller, 4);
}

TEST(StorePool, KeepsFreedBlocksWithinItsBound) {
  using namespace store_pool;
  const std::size_t block = kMinPooledBytes * 5 + 4096;  // a size no store asks for
  // A block given back serves the next request of its size.
  void* a = Take(block);
  const std::size_t kept0 = KeptBytes();
  std::memset(a, 1, block);
  Give(a, block);
  EXPECT_EQ(KeptBytes(), kept0 + block);
  EXPECT_EQ(Take(block), a);
  EXPECT_EQ(KeptBytes(), kept0);
  // Small blocks are not kept.
  void* small = Take(kMinPooledBytes - 16);
  Give(small, kMinPooledBytes - 16);
  EXPECT_EQ(KeptBytes(), kept0);
  // A request of another size gives back at least what it takes.
  Give(a, block);
  void* other = Take(block * 2);
  EXPECT_TRUE(KeptBytes() == 0 || KeptBytes() + block * 2 <= kept0 + block) << KeptBytes();
  Give(other, block * 2);
  // Never more than the bound, however much is given back.
  std::vector<void*> many;
  for (std::size_t n = 0; n * block <= kPooledBytesMax + block; ++n) many.push_back(Take(block));
  for (void* p : many) Give(p, block);
  EXPECT_LE(KeptBytes(), kPooledBytesMax);
  EXPECT_GE(KeptBytes() + block, kPooledBytesMax);
}

// Sessions on several threads take and give blocks at once; a block must never be handed to
// two owners (each thread checks that its blocks keep what it wrote).
TEST(StorePool, ServesSeveralThreadsAtOnce) {
  using namespace store_pool;
  std::vector<std::thread> threads;
  std::vector<int> faults(6, 0);
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([t, &faults] {
      std::vector<std::pair<unsigned char*, std::size_t>> held;
      for (int i = 0; i < 400; ++i) {
        const std::size_t bytes = kMinPooledBytes << (i % 3);
        auto* p = static_cast<unsigned char*>(Take(bytes));
        std::memset(p, t + 1, bytes);
        held.emplace_back(p, bytes);
        if (held.size() > 3) {
          auto [q, n] = held.front();
          for (std::size_t k = 0; k < n; k += 4096) faults[t] += q[k] != t + 1;
          Give(q, n);
          held.erase(held.begin());
        }
      }
      for (auto [q, n] : held) Give(q, n);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 6; ++t) EXPECT_EQ(faults[t], 0) << t;
}

}  // namespace
}  // namespace pb
