// Blank removal: the cases the client relies on, the null form, texts longer than the old
// 16-bit position limit, and agreement with the leftmost-blank-first formulation.
#include "quality/validators/blank.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/pb/text/utf.h"
#include "quality/validators/script_reference.h"
#include "quality/validators/test_texts.h"

namespace quality {
namespace {

struct BlankCase {
  std::u16string_view in;
  std::u16string_view out;
};

constexpr BlankCase kBlankCases[] = {
    {u"", u""},
    {u" ", u""},
    {u"     ", u""},
    {u"张三", u"张三"},
    {u" 张三", u"张三"},
    {u"张三 ", u"张三"},
    {u"张 三", u"张三"},
    {u"张  三", u"张三"},
    {u" 欧阳  小 明  ", u"欧阳小明"},
    {u"张\u3000三", u"张\u3000三"},        // ideographic blank stays
    {u"张\t三\n", u"张\t三\n"},           // tab and line break stay
    {u"张\u00A0三", u"张\u00A0三"},        // no-break space stays
    {u"a b c", u"abc"},
    {u"\U00020BB7 \U00020BB7", u"\U00020BB7\U00020BB7"},  // surrogate pairs kept whole
};

TEST(ValidatorBlank, Cases) {
  for (const BlankCase& c : kBlankCases) {
    SCOPED_TRACE(pb::Utf16ToUtf8(c.in));
    EXPECT_EQ(f_replace_blank(c.in), c.out);
    const pb::Value v = f_replace_blank(pb::Value::Text(std::u16string(c.in)));
    ASSERT_FALSE(v.is_null());
    EXPECT_EQ(v.text(), c.out);
  }
}

TEST(ValidatorBlank, NullStaysNull) {
  const pb::Value v = f_replace_blank(pb::Value::Null(pb::Kind::Text));
  EXPECT_TRUE(v.is_null());
  EXPECT_EQ(v.kind(), pb::Kind::Text);
}

// Blanks beyond position 32,767 go as well: the text may be of any length.
TEST(ValidatorBlank, LongTextLosesEveryBlank) {
  std::u16string in;
  std::size_t others = 0;
  for (int i = 0; i < 50'000; ++i) {
    const bool blank = i % 997 == 0 || (i > 32'760 && i < 32'780);
    in += blank ? u' ' : u'名';
    others += blank ? 0 : 1;
  }
  in += u"  ";
  const std::u16string out = f_replace_blank(in);
  EXPECT_EQ(out, std::u16string(others, u'名'));
  EXPECT_EQ(out, script_reference::ReplaceBlank(in));
}

TEST(ValidatorBlank, AgreesWithLeftmostFirstRemoval) {
  std::mt19937 rng(4101);
  for (int i = 0; i < 20'000; ++i) {
    const std::u16string in = test_texts::Random(rng, 12);
    ASSERT_EQ(f_replace_blank(in), script_reference::ReplaceBlank(in)) << pb::Utf16ToUtf8(in);
  }
}

}  // namespace
}  // namespace quality
