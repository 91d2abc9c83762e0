// Tests of gf_replaceall: the left-to-right, no-rescan contract the quote escaping relies on.
#include "platform/client/replaceall.h"

#include <gtest/gtest.h>

namespace client {
namespace {

struct Case {
  std::u16string text, old, with, want;
};

TEST(ReplaceAll, Cases) {
  const Case cases[] = {
      {u"a'b'c", u"'", u"~'", u"a~'b~'c"},
      {u"''", u"'", u"~'", u"~'~'"},
      // The inserted "~'" is not searched again for "'".
      {u"'", u"'", u"''", u"''"},
      // Left to right, no overlap: "aaa" holds one "aa" at the start, then a lone "a".
      {u"aaa", u"aa", u"b", u"ba"},
      // Removing "ab" from "aabb" leaves an "ab" made of the text around it: kept.
      {u"aabb", u"ab", u"", u"ab"},
      {u"~~~'", u"~~~'", u"~'", u"~'"},
      {u"x~~~~'", u"~~~'", u"~'", u"x~~'"},
      {u"abc", u"", u"x", u"abc"},
      {u"", u"a", u"b", u""},
      {u"abc", u"abc", u"", u""},
      {u"abc", u"abcd", u"x", u"abc"},
      {u"第1批'第2批", u"'", u"~'", u"第1批~'第2批"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gf_replaceall(c.text, c.old, c.with), c.want);
  }
}

}  // namespace
}  // namespace client
