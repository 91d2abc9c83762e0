// Conversions as the probe's callers rely on them: counting and converting agree, GBK round trips,
// unknown and refused pages fail, small buffers fail with ERROR_INSUFFICIENT_BUFFER, and
// characters a page cannot hold set the used-default flag.
#include "platform/win32/codepage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/error.h"

namespace {

// Checks the two conversion calls, mostly through helpers that count with a null buffer first,
// then convert into a buffer of exactly that size and expect the same number. The tests share
// process-wide state: the pinned ANSI page, which the fixture sets and removes around each test,
// and idle iconv descriptors that pass from one conversion to the next. Failure cases call the API
// directly, because the helpers turn a result of 0 into an empty string.
std::u16string ToWide(UINT cp, const std::string& s) {
  int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::u16string w(static_cast<size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(n, MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), w.data(), n));
  }
  return w;
}

// Leave `used` null for UTF-8 and other pages that refuse it, or the count fails. Each accepted
// call resets the flag first, so it reflects the last pass.
std::string ToBytes(UINT cp, const std::u16string& w, BOOL* used = nullptr) {
  int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              used);
  std::string s(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(n, WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n,
                                     nullptr, used));
  }
  return s;
}

class CodePageTest : public ::testing::Test {
 protected:
  // The pin takes precedence over the environment setting, so results do not depend on the machine
  // running the tests.
  void SetUp() override { win32::SetAnsiCodePage(936); }
  void TearDown() override { win32::SetAnsiCodePage(0); }
};

TEST_F(CodePageTest, AnsiPageIsTheSettingWith936ByDefault) {
  EXPECT_EQ(936u, GetACP());
  win32::SetAnsiCodePage(1252);
  EXPECT_EQ(1252u, GetACP());
  EXPECT_STREQ("CP1252", win32::IconvName(CP_ACP));
  EXPECT_STREQ("CP1252", win32::IconvName(CP_THREAD_ACP));
}

TEST_F(CodePageTest, GbkRoundTripsThroughUtf16) {
  const std::string gbk = "\xD6\xD0\xCE\xC4 abc \x81\x5C\x81\x5B";  // 中文, then trail bytes '\' '['
  std::u16string w = ToWide(CP_ACP, gbk);
  // Two ideographs, five ASCII characters and two more pairs: 13 bytes become 9 units. Reading a
  // trail byte as a character of its own would give more.
  ASSERT_EQ(9u, w.size());
  EXPECT_EQ(u'\u4E2D', w[0]);
  EXPECT_EQ(u'\u6587', w[1]);
  EXPECT_EQ(gbk, ToBytes(936, w));
  EXPECT_EQ("\xE4\xB8\xAD\xE6\x96\x87 abc \xE4\xB9\x97\xE4\xB9\x95", ToBytes(CP_UTF8, w));
}

TEST_F(CodePageTest, MinusOneLengthIncludesTheTerminator) {
  char16_t w[8] = {};
  EXPECT_EQ(4, MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 8));
  EXPECT_EQ(u'\0', w[3]);
  char b[8] = {};
  EXPECT_EQ(3, WideCharToMultiByte(CP_ACP, 0, u"ab", -1, b, 8, nullptr, nullptr));
  EXPECT_STREQ("ab", b);
}

TEST_F(CodePageTest, UnknownAndRefusedPagesFailWithInvalidParameter) {
  // The four Unicode pages are refused before the table is searched; the others have no row in it.
  for (UINT cp : {720u, 853u, 10001u, 52936u, 57002u, 1200u, 1201u, 12000u, 12001u, 4242u}) {
    SCOPED_TRACE(cp);
    char16_t w[4];
    // A successful call leaves the last error alone, so it is cleared to show that this call set
    // it.
    SetLastError(0);
    EXPECT_EQ(0, MultiByteToWideChar(cp, 0, "a", 1, w, 4));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    char b[4];
    SetLastError(0);
    EXPECT_EQ(0, WideCharToMultiByte(cp, 0, u"a", 1, b, 4, nullptr, nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  }
}

TEST_F(CodePageTest, EveryListedPageOpensInIconv) {
  for (UINT cp : {154u, 437u, 850u, 866u, 874u, 932u, 936u, 949u, 950u, 1250u, 1252u, 1258u,
                  1361u, 10000u, 20106u, 20108u, 20127u, 20866u, 20932u, 28591u, 28605u, 50220u, 50225u, 51949u,
                  54936u, 65000u, 65001u}) {
    SCOPED_TRACE(cp);
    char16_t w[4];
    // Naming the target UTF-16LE keeps iconv from writing a byte order mark, so one letter is one
    // unit.
    EXPECT_EQ(1, MultiByteToWideChar(cp, 0, "A", 1, w, 4));
    EXPECT_EQ(u'A', w[0]);
  }
}

TEST_F(CodePageTest, SmallBuffersFailAndBadArgumentsAreRefused) {
  char16_t w[2];
  SetLastError(0);
  EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "abc", 3, w, 2));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  char b[2];
  // This character takes 2 bytes in GBK and 3 in UTF-8, one more than each buffer holds. The UTF-8
  // call has its own bounds check, apart from the sink used for iconv pages.
  EXPECT_EQ(0, WideCharToMultiByte(CP_ACP, 0, u"\u4E2D", 1, b, 1, nullptr, nullptr));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, u"\u4E2D", 1, b, 2, nullptr, nullptr));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, nullptr, 3, w, 2));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "a", 0, w, 2));
  // A null output is accepted only with size 0, which asks for a count.
  EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "a", 1, nullptr, 2));
  BOOL used = FALSE;
  // The page alone decides the refusal: it comes before any conversion, though 'a' would need no
  // default.
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 2, nullptr, &used));
  EXPECT_EQ(0, WideCharToMultiByte(54936, 0, u"a", 1, b, 2, "?", nullptr));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST_F(CodePageTest, UnmappableCharactersUseTheDefaultAndSaySo) {
  BOOL used = FALSE;
  EXPECT_EQ("a?b", ToBytes(1252, u"a\u4E2Db", &used));
  EXPECT_TRUE(used);
  used = FALSE;
  EXPECT_EQ("ab", ToBytes(1252, u"ab", &used));
  EXPECT_FALSE(used);
  // A character outside the BMP is one default, not two.
  used = FALSE;
  // The pair is D83D DE00; the error handler recognizes both halves and skips 4 bytes for one '?'.
  EXPECT_EQ("?", ToBytes(936, u"\U0001F600", &used));
  EXPECT_TRUE(used);
  char b[4];
  EXPECT_EQ(1, WideCharToMultiByte(1252, 0, u"\u4E2D", 1, b, 4, "*", &used));
  EXPECT_EQ('*', b[0]);
}

TEST_F(CodePageTest, InvalidInputIsReplacedOrRefusedOnRequest) {
  // Lone GBK lead byte at the end; a UTF-8 sequence cut short; a lone surrogate to UTF-8.
  EXPECT_EQ(u"a?", ToWide(936, "a\x81"));
  // E4 announces three bytes and B8 continues it, so the two bytes left become a single
  // replacement.
  EXPECT_EQ(u"a\uFFFD", ToWide(CP_UTF8, "a\xE4\xB8"));
  // The literals are split because an 'a' right after \xBD would be read as another hex digit.
  EXPECT_EQ("\xEF\xBF\xBD" "a", ToBytes(CP_UTF8, u"\xD800" u"a"));
  EXPECT_EQ("\xF0\x9F\x98\x80", ToBytes(CP_UTF8, u"\U0001F600"));
  char16_t w[4];
  SetLastError(0);
  // 28 cannot continue the sequence begun by C3, and the strict flag makes the handler stop
  // instead of replacing.
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3\x28", 2, w, 4));
  EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION, GetLastError());
}

TEST_F(CodePageTest, StatefulPagesShiftBackBeforeAReplacementAndCountExactly) {
  // U+5F63 is no JIS X 0208 character; U+4E2D is.
  const std::u16string w = u"\u4E2D\u5F63a";
  std::string s = ToBytes(50220, w);
  // ESC $ B opens the two-byte set, "Cf" is U+4E2D, and ESC ( B returns to ASCII before the '?'.
  // Without that return, '?' would be taken as half of a two-byte character.
  EXPECT_EQ("\x1B$BCf\x1B(B?a", s);
}

// Descriptors are reused from one conversion to the next: one cut short in a shifted state
// must not leave that state to the next conversion, in either direction.
TEST_F(CodePageTest, AConversionCutShortLeavesNoShiftStateBehind) {
  char b[2];
  // The shift sequence and character already need 5 bytes, so the pass stops with its descriptor
  // still in the two-byte set.
  EXPECT_EQ(0, WideCharToMultiByte(50220, 0, u"\u4E2D", 1, b, 2, nullptr, nullptr));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  // Takes an idle descriptor for the same pair of names; without the reset on reuse, a shift
  // sequence would precede the 'a'.
  EXPECT_EQ("a", ToBytes(50220, u"a"));
  char16_t w[1];
  EXPECT_EQ(0, MultiByteToWideChar(50220, 0, "\x1B$BCfCf", 7, w, 1));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  // In a leftover two-byte state these letters would decode as U+4E2D.
  EXPECT_EQ(u"Cf", ToWide(50220, "Cf"));
}

TEST_F(CodePageTest, ConversionsOnSeveralThreadsAtOnceStayApart) {
  const std::string texts[] = {"\xD6\xD0\xCE\xC4 one", "two \xCA\xC7", "\xB7\xF1 three"};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // `t` is copied because the loop changes it; the captured references stay valid because the
    // threads are joined before the test ends.
    threads.emplace_back([&, t] {
      const std::string& text = texts[t % 3];
      const std::u16string want = t % 3 == 0 ? u"\u4E2D\u6587 one"
                                  : t % 3 == 1 ? u"two \u662F"
                                               : u"\u5426 three";
      for (int i = 0; i < 300; ++i) {
        char16_t w[32] = {};
        int n = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), w, 32);
        // A failed call gives an empty string, which matches no expected text and so counts as
        // wrong too.
        if (std::u16string(w, static_cast<size_t>(n > 0 ? n : 0)) != want) ++wrong;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(CodePageTest, CountingMatchesConvertingOnLongInput) {
  std::string big;
  // Each round gives four units: the ideograph, 'x', '?' for 81, and 7F on its own, since only one
  // byte is skipped. The 20000 units far exceed the 4096-byte scratch buffer, so many refills are
  // exercised.
  for (int i = 0; i < 5000; ++i) big += "\xD6\xD0x\x81\x7F";  // \x81\x7F is no GBK pair
  std::u16string w = ToWide(936, big);
  EXPECT_GT(w.size(), 10000u);
  std::string back = ToBytes(936, w);
  // The bytes cannot equal the input, where 81 has become '?', so the comparison is made in
  // UTF-16.
  EXPECT_EQ(ToWide(936, back), w);
}

}  // namespace
