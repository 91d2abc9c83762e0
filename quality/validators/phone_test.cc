// Telephone check: the allowed set, the usual ways a number is written wrongly, the null form,
// and agreement with the runtime's pattern match of the client's pattern.
#include "quality/validators/phone.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/pb/text/utf.h"
#include "quality/validators/script_reference.h"
#include "quality/validators/test_texts.h"

namespace quality {
namespace {

struct PhoneCase {
  std::u16string_view phone;
  bool fault;
};

constexpr PhoneCase kPhoneCases[] = {
    {u"", false},
    {u"0", false},
    {u"13912345678", false},
    {u"0871转8012", false},
    {u"转", false},
    {u"呼", false},
    {u"、", false},
    {u"65123456、13912345678", false},
    {u"65123456呼123", false},
    {u"0871-65123456", true},        // hyphen
    {u"0871 65123456", true},        // blank
    {u"(0871)65123456", true},       // brackets
    {u"（0871）65123456", true},     // full-width brackets
    {u"+8613912345678", true},       // plus sign
    {u"65123456,13912345678", true}, // ASCII comma
    {u"６５１２３４５６", true},     // full-width digits
    {u"65123456x12", true},          // Latin letter
    {u"\\", true},                   // the pattern's quoting backslash is not in the set
    {u"65123456\n", true},
    {u"65123456\u3000", true},
    {u"\U00020BB7", true},
};

TEST(ValidatorPhone, Cases) {
  for (const PhoneCase& c : kPhoneCases) {
    SCOPED_TRACE(pb::Utf16ToUtf8(c.phone));
    EXPECT_EQ(gf_phone_check(c.phone), c.fault);
    const pb::Value v = gf_phone_check(pb::Value::Text(std::u16string(c.phone)));
    ASSERT_EQ(v.kind(), pb::Kind::Boolean);
    ASSERT_FALSE(v.is_null());
    EXPECT_EQ(v.boolean(), c.fault);
  }
}

TEST(ValidatorPhone, NullGivesNull) {
  const pb::Value v = gf_phone_check(pb::Value::Null(pb::Kind::Text));
  EXPECT_TRUE(v.is_null());
  EXPECT_EQ(v.kind(), pb::Kind::Boolean);
}

TEST(ValidatorPhone, AgreesWithClientPattern) {
  for (const PhoneCase& c : kPhoneCases) {
    EXPECT_EQ(script_reference::PhoneCheck(c.phone), c.fault) << pb::Utf16ToUtf8(c.phone);
  }
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    const std::u16string phone = u"12" + std::u16string(1, static_cast<char16_t>(u));
    ASSERT_EQ(gf_phone_check(phone), script_reference::PhoneCheck(phone)) << int(u);
  }
  std::mt19937 rng(4103);
  for (int i = 0; i < 20'000; ++i) {
    const std::u16string phone = test_texts::Random(rng, 8);
    ASSERT_EQ(gf_phone_check(phone), script_reference::PhoneCheck(phone))
        << pb::Utf16ToUtf8(phone);
  }
}

}  // namespace
}  // namespace quality
