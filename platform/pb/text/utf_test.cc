#include "platform/pb/text/utf.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

TEST(Utf, RoundTripsBmpAndAstral) {
  const std::string text = "ab\xE7\xAC\xAC" "1\xE6\x89\xB9\xF0\x9F\x98\x80";  // ab第1批😀
  const std::u16string u = Utf8ToUtf16(text);
  EXPECT_EQ(u, u"ab\u7B2C1\u6279\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(u), text);
}

TEST(Utf, StrictRejectsMalformedAndLossyReplaces) {
  struct Case {
    const char* bytes;
    const char16_t* lossy;
  };
  const Case cases[] = {
      {"\x80", u"\uFFFD"},                    // lone trail byte
      {"a\xE7\xAC", u"a\uFFFD\uFFFD"},        // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},          // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Utf8ToUtf16Strict(c.bytes).has_value()) << c.bytes;
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.lossy) << c.bytes;
  }
}

TEST(Utf, UnpairedSurrogateWritesReplacement) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"x\xDC00y"), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace pb
