// Name-norm checks: the norm's cases, every listed mark on its own, the look-alikes that must
// pass, the ASCII boundary, and agreement with the character-by-character script formulation.
#include "quality/validators/namenorm.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/pb/text/utf.h"
#include "quality/validators/script_reference.h"
#include "quality/validators/test_texts.h"

namespace quality {
namespace {

struct NameCase {
  std::u16string_view name;
  bool check;    // gf_namenorm_check
  bool check_m;  // gf_namenorm_check_m
};

constexpr NameCase kNameCases[] = {
    {u"", false, false},
    {u"张三", false, false},
    {u"李小明", false, false},
    {u"欧阳小明", false, false},
    {u"张 三", true, true},                    // blank
    {u"Zhang San", true, true},                // Latin letters
    {u"张三1", true, true},                    // ASCII digit
    {u"张-三", true, true},                    // ASCII hyphen
    {u"张三、李四", true, false},              // enumeration comma: only the _m form accepts it
    {u"张三（小）", true, true},
    {u"张三。", true, true},
    {u"张—三", true, true},                    // em dash U+2014
    {u"张－三", false, false},                 // full-width hyphen-minus U+FF0D is no mark
    {u"约翰·史密斯", false, false},            // middle dot U+00B7
    {u"ＪＯＨＮ", false, false},               // full-width Latin letters
    {u"张\u3000三", false, false},             // ideographic blank
    {u"张'三", true, true},                    // ASCII apostrophe
    {u"张\"三", true, true},                   // ASCII quotation mark
    {u"张三\t", true, true},                   // control character
    {u"\U00020BB7三", false, false},           // outside the BMP: two units above 128
    {u"\u0080张", false, false},               // 128 is the first allowed code
    {u"\u007F张", true, true},                 // 127 is not
    {u"、", true, false},
    {u"、、、", true, false},
    {u"张三、李四。", true, true},             // a second fault the _m form still sees
};

TEST(ValidatorNameNorm, Cases) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(pb::Utf16ToUtf8(c.name));
    EXPECT_EQ(gf_namenorm_check(c.name), c.check);
    EXPECT_EQ(gf_namenorm_check_m(c.name), c.check_m);
    const pb::Value v = pb::Value::Text(std::u16string(c.name));
    EXPECT_EQ(gf_namenorm_check(v), c.check);
    EXPECT_EQ(gf_namenorm_check_m(v), c.check_m);
  }
}

TEST(ValidatorNameNorm, NullIsNoFault) {
  EXPECT_FALSE(gf_namenorm_check(pb::Value::Null(pb::Kind::Text)));
  EXPECT_FALSE(gf_namenorm_check_m(pb::Value::Null(pb::Kind::Text)));
}

// Each of the 18 marks, alone and inside a name, anywhere in it.
TEST(ValidatorNameNorm, EveryListedMarkIsAFault) {
  constexpr char16_t kMarks[] = {0xFF01, 0xFFE5, 0x2026, 0x2014, 0xFF08, 0xFF09,
                                 0x3001, 0xFF1A, 0xFF1B, 0x300A, 0x300B, 0xFF0C,
                                 0xFF1F, 0x3002, 0x2019, 0x201C, 0x2018, 0x201D};
  for (const char16_t mark : kMarks) {
    const bool in_m_list = mark != 0x3001;
    for (const std::u16string& name : {std::u16string(1, mark), u"张" + std::u16string(1, mark),
                                       std::u16string(1, mark) + u"三", u"张" +
                                           std::u16string(1, mark) + u"三"}) {
      SCOPED_TRACE(pb::Utf16ToUtf8(name));
      EXPECT_TRUE(gf_namenorm_check(name));
      EXPECT_EQ(gf_namenorm_check_m(name), in_m_list);
    }
  }
}

TEST(ValidatorNameNorm, EveryAsciiUnitIsAFault) {
  for (char16_t c = 0; c < 128; ++c) {
    const std::u16string name = u"张" + std::u16string(1, c) + u"三";
    EXPECT_TRUE(gf_namenorm_check(name)) << int(c);
    EXPECT_TRUE(gf_namenorm_check_m(name)) << int(c);
  }
}

TEST(ValidatorNameNorm, AgreesWithScriptFormulation) {
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    const std::u16string name(1, static_cast<char16_t>(u));
    ASSERT_EQ(gf_namenorm_check(name), script_reference::NameNormCheck(name, false)) << int(u);
    ASSERT_EQ(gf_namenorm_check_m(name), script_reference::NameNormCheck(name, true)) << int(u);
  }
  std::mt19937 rng(4102);
  for (int i = 0; i < 20'000; ++i) {
    const std::u16string name = test_texts::Random(rng, 6);
    ASSERT_EQ(gf_namenorm_check(name), script_reference::NameNormCheck(name, false))
        << pb::Utf16ToUtf8(name);
    ASSERT_EQ(gf_namenorm_check_m(name), script_reference::NameNormCheck(name, true))
        << pb::Utf16ToUtf8(name);
  }
}

}  // namespace
}  // namespace quality
