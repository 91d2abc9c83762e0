// Encoding names, conversions, the UTF coders, the cut-character search and escaping.
#include "probe/xml/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "probe/xml/escape.h"

namespace xml {
namespace {

class AnsiPage : public ::testing::Test {
 protected:
  void SetUp() override { win32::SetAnsiCodePage(936); }
  void TearDown() override { win32::SetAnsiCodePage(0); }
};

TEST(EncodingNames, MapToTheirCodePages) {
  struct Case {
    const char* name;
    std::int32_t page;
  };
  const Case cases[] = {
      {"GB2312", 936},      {"gb2312", 936},       {"GBK", 936},          {"UTF-8", 65001},
      {"utf8", 65001},      {"UTF-16LE", 1200},    {"UTF-16BE", 1201},    {"UTF-32BE", 65005},
      {"UTF-32", 65005},    {"utf-32", 12000},     {"", 0},               {"made-up", -1},
      {"cp1256 ", 1256},    {"CP1256", 1256},      {"shifft_jis", 932},   {"_iso-2022-jp$sio", 50222},
      {"ISO_8859-1:1987", 28591}, {"x-mac-ce", 10029}, {"cp500", 775},     {"Windows-1252", 1252},
      {"gb18030", 54936},   {"iso-4873:1986", 54936}, {"utf-32 ", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.page, EncodingToCodePage(c.name));
  }
  EXPECT_EQ(-1, EncodingToCodePage(std::string(100, 'a').c_str()));
}

TEST_F(AnsiPage, CodePagesDifferReadsEmptyAsTheAnsiPage) {
  EXPECT_FALSE(CodePagesDiffer("GB2312", ""));
  EXPECT_TRUE(CodePagesDiffer("UTF-8", ""));
  EXPECT_FALSE(CodePagesDiffer("made-up", "UTF-8"));
  EXPECT_TRUE(NoDefaultCharAllowed(65001));
  EXPECT_FALSE(NoDefaultCharAllowed(936));
}

std::string Convert(const char* from, const void* src, std::int32_t units, const char* to,
                    std::int32_t* loss = nullptr) {
  TextConversion job;
  job.sourceName = from;
  job.source = src;
  job.units = units;
  std::int32_t n = ConvertText(job, nullptr, to);
  EXPECT_EQ(n, job.resultLength);
  std::int32_t width = EncodingToCodePage(to) == 1200 ? 2 : EncodingToCodePage(to) == 65005 ? 4 : 1;
  std::string out(static_cast<size_t>(n * width), '\0');
  job.resultLength = n;
  EXPECT_EQ(n, ConvertText(job, out.data(), nullptr));
  if (loss != nullptr) *loss = job.loss;
  return out;
}

TEST_F(AnsiPage, ConvertsBetweenPagesAndUnicodeForms) {
  const std::string utf8 = "\xE4\xB8\xAD" "a";
  std::string ansi = Convert("UTF-8", utf8.data(), 4, "");
  EXPECT_EQ("\xD6\xD0" "a", ansi);
  std::string wide = Convert("", ansi.data(), 3, "UTF-16");
  ASSERT_EQ(4u, wide.size());
  EXPECT_EQ(std::u16string(u"\u4E2Da"), std::u16string(reinterpret_cast<const char16_t*>(wide.data()), 2));
  std::string u32 = Convert("UTF-8", "\xF0\x9F\x98\x80", 4, "UTF-32");
  ASSERT_EQ(4u, u32.size());
  EXPECT_EQ(0x1F600u, *reinterpret_cast<const std::uint32_t*>(u32.data()));
  EXPECT_EQ("\xF0\x9F\x98\x80", Convert("UTF-32", u32.data(), 1, "UTF-8"));
  const std::uint32_t two[] = {0x4E2D, 0x1F600, 'a'};
  EXPECT_EQ("\xE4\xB8\xAD\xF0\x9F\x98\x80" "a", Convert("UTF-32", two, 3, "UTF-8"));
  std::string w16 = Convert("UTF-32", two, 3, "UTF-16");
  EXPECT_EQ(std::u16string(u"\u4E2D\U0001F600a"),
            std::u16string(reinterpret_cast<const char16_t*>(w16.data()), w16.size() / 2));
  std::int32_t loss = 0;
  const char16_t euro[] = u"\u20ACx\u4E2D";
  EXPECT_EQ("\x80x?", Convert("UTF-16", euro, 3, "windows-1252", &loss));
  EXPECT_NE(0, loss);
  EXPECT_EQ("", Convert("UTF-32", u32.data(), 1, "GBK"));  // UTF-32 goes only to UTF-8/16
}

TEST_F(AnsiPage, LoneSurrogateToUtf32IsAQuestionMark) {
  const char16_t lone[] = {0xD800};
  std::string u32 = Convert("UTF-16", lone, 1, "UTF-32");
  ASSERT_EQ(4u, u32.size());
  EXPECT_EQ(0x3Fu, *reinterpret_cast<const std::uint32_t*>(u32.data()));
}

TEST_F(AnsiPage, ConvertingNeverWritesPastTheCapacity) {
  const char16_t src[] = u"abcdef";
  TextConversion job;
  job.sourceName = "UTF-16";
  job.source = src;
  job.units = 6;
  job.resultLength = 3;
  char out[8] = "zzzzzzz";
  EXPECT_EQ(0, ConvertText(job, out, "UTF-8"));  // too small: fails as Windows does
  EXPECT_EQ('z', out[3]);
}

TEST(Utf8Test, ValidityWithCutAndSequenceCounts) {
  std::int32_t seq = -1;
  bool cut = false;
  EXPECT_FALSE(IsValidUtf8("\xE4\xB8", 2, &seq, &cut));
  EXPECT_TRUE(cut);
  EXPECT_FALSE(IsValidUtf8("\xC3\x28", 2, &seq, &cut));
  EXPECT_FALSE(cut);
  EXPECT_TRUE(IsValidUtf8("plain", 5, &seq, &cut));
  EXPECT_EQ(0, seq);
  EXPECT_TRUE(IsValidUtf8("\xC3\xA9\xE4\xB8\xAD", 5, &seq, nullptr));
  EXPECT_EQ(2, seq);
  EXPECT_TRUE(IsValidUtf8("a\0\xFF", 3, &seq, &cut));  // stops at the NUL
}

// The UTF-8 coders on both sides of each length boundary, and a lone surrogate (written as any
// other code point: the coders make no other test).
TEST(Utf8Test, CodersAtTheLengthBoundaries) {
  struct Case {
    std::int32_t code;
    std::string bytes;
  };
  const Case cases[] = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xED\xA0\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::int32_t n = 0;
    EncodeUtf8(c.code, nullptr, n);
    EXPECT_EQ(static_cast<std::int32_t>(c.bytes.size()), n);
    char out[4] = {};
    n = 0;
    EncodeUtf8(c.code, out, n);
    EXPECT_EQ(c.bytes, std::string(out, static_cast<size_t>(n)));
    const char* p = c.bytes.data();
    EXPECT_EQ(c.code, DecodeUtf8(p, c.bytes.data() + c.bytes.size()));
    EXPECT_EQ(c.bytes.data() + c.bytes.size(), p);
    // The same through the conversions of the class's own UTF-32 page, both ways.
    const std::uint32_t code = static_cast<std::uint32_t>(c.code);
    TextConversion toUtf8;
    toUtf8.sourceName = "UTF-32";
    toUtf8.source = &code;
    toUtf8.units = 1;
    toUtf8.resultLength = 4;
    char converted[4] = {};
    ASSERT_EQ(static_cast<std::int32_t>(c.bytes.size()), ConvertText(toUtf8, converted, "UTF-8"));
    EXPECT_EQ(c.bytes, std::string(converted, c.bytes.size()));
    TextConversion toUtf32;
    toUtf32.sourceName = "UTF-8";
    toUtf32.source = c.bytes.data();
    toUtf32.units = static_cast<std::int32_t>(c.bytes.size());
    toUtf32.resultLength = 1;
    std::uint32_t back = 0;
    ASSERT_EQ(1, ConvertText(toUtf32, &back, "UTF-32"));
    EXPECT_EQ(code, back);
  }
}

TEST(Utf16Test, CodersAndSwap) {
  std::int32_t n = 0;
  char16_t out[2];
  EncodeUtf16(0x1F600, out, n);
  ASSERT_EQ(2, n);
  const char16_t* p = out;
  EXPECT_EQ(0x1F600, DecodeUtf16(p, out + 2));
  const char16_t lone[] = {0xD83D};
  p = lone;
  EXPECT_EQ(-1, DecodeUtf16(p, lone + 1));
  char16_t s[] = {0x1234};
  SwapBytes16(s, 1);
  EXPECT_EQ(0x3412, s[0]);
}

TEST_F(AnsiPage, IncompleteTailFindsCutCharacters) {
  struct Case {
    const char* page;
    std::string bytes;
    std::int32_t trailing;
  };
  const Case cases[] = {
      {"UTF-8", "ab\xE4\xB8", 2},
      {"UTF-8", "ab\xE4\xB8\xAD", 0},
      {"UTF-8", "abc", 0},
      {"windows-1252", "ab\xE4", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TextConversion job;
    job.sourceName = c.page;
    job.source = c.bytes.data();
    job.units = static_cast<std::int32_t>(c.bytes.size());
    std::int32_t t = -1;
    EXPECT_TRUE(FindIncompleteTail(job, t));
    EXPECT_EQ(c.trailing, t);
  }
  const char16_t cut[] = {u'a', 0xD83D};
  TextConversion job;
  job.sourceName = "UTF-16";
  job.source = cut;
  job.units = 2;
  std::int32_t t = 0;
  EXPECT_TRUE(FindIncompleteTail(job, t));
  EXPECT_EQ(2, t);
}

TEST_F(AnsiPage, EscapeTextReplacesMarkupButNotTrailBytes) {
  EXPECT_EQ("&lt;&amp;&gt;&quot;&apos;", EscapeText("<&>\"'", kEscapeAttribute));
  EXPECT_EQ("&lt;&amp;&gt;\"'", EscapeText("<&>\"'", 0));
  EXPECT_EQ("&amp; x &amp;amp;", EscapeText("& x &amp;", 0));
  EXPECT_EQ("&amp; &amp; &#x41; &amp;a b;", EscapeText("& &amp; &#x41; &a b;", kEscapeKeepEntities));
  // GBK characters whose trail byte is markup-like stay whole; a lone lead byte at the end too.
  EXPECT_EQ("\x81\x5C\x81\x5B\x81\x5D\x81\x7C\x81\x60\x81", EscapeText("\x81\x5C\x81\x5B\x81\x5D\x81\x7C\x81\x60\x81", kEscapeAttribute));
  // Stepping is by the lead byte alone: 81 3E is one character, the second ">" is markup.
  EXPECT_EQ("\x81\x3E" "&gt;", EscapeText("\x81\x3E>", 0));
  EXPECT_EQ("", EscapeText(nullptr, 0));
}

// With flag 0x8 a reference is kept only when it is one, so that the text stays well-formed;
// every near-miss has its '&' escaped.
TEST_F(AnsiPage, EscapeTextKeepsReferencesAndEscapesNearMisses) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"&amp;", "&amp;"},
      {"&lt;x&gt;", "&lt;x&gt;"},
      {"&a-b.c:d_9;", "&a-b.c:d_9;"},
      {"&:x;", "&:x;"},
      {"&_;", "&_;"},
      {"&Z;", "&Z;"},
      {"&#65;", "&#65;"},
      {"&#x41;", "&#x41;"},
      {"&#x1f600;", "&#x1f600;"},
      {"&\xC3\xFB;", "&\xC3\xFB;"},  // 名: a name may start with any character from 0x80
      {"&1;", "&amp;1;"},
      {"&;", "&amp;;"},
      {"&a", "&amp;a"},
      {"&a b;", "&amp;a b;"},
      {"&-a;", "&amp;-a;"},
      {"&.a;", "&amp;.a;"},
      {"&#;", "&amp;#;"},
      {"&#x;", "&amp;#x;"},
      {"&#12a;", "&amp;#12a;"},
      {"&#xg;", "&amp;#xg;"},
      {"&#X41;", "&amp;#X41;"},
      {"&# 1;", "&amp;# 1;"},
      {"&&amp;", "&amp;&amp;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.want, EscapeText(c.text, kEscapeKeepEntities));
  }
}

// Under code page 936 a reference is read in whole characters, as every other scan of the class:
// a trail byte that looks like ASCII belongs to its character and is not tested on its own.
TEST_F(AnsiPage, EscapeTextReadsReferencesInWholeCharacters) {
  // 81 40 is 丂 (trail byte '@'), 81 7E is 亊 (trail byte '~'): both are name characters.
  EXPECT_EQ("&\x81\x40;", EscapeText("&\x81\x40;", kEscapeKeepEntities));
  EXPECT_EQ("&a\x81\x7E;", EscapeText("&a\x81\x7E;", kEscapeKeepEntities));
  // A ';' after a lead byte is that character's second byte and ends nothing.
  EXPECT_EQ("&amp;a\x81;", EscapeText("&a\x81;", kEscapeKeepEntities));
  EXPECT_EQ("&a\x81;b;", EscapeText("&a\x81;b;", kEscapeKeepEntities));
}

TEST_F(AnsiPage, WrapCdataSplitsTheEndMarker) {
  EXPECT_EQ("<![CDATA[a]]]]><![CDATA[>b]]>", WrapCdata("a]]>b"));
  EXPECT_EQ("<![CDATA[]]>", WrapCdata(""));
  // A trail byte ']' followed by "]>" starts no end marker.
  EXPECT_EQ("<![CDATA[\x81]]>]]>", WrapCdata("\x81]]>"));
}

}  // namespace
}  // namespace xml
