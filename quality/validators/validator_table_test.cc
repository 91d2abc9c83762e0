// The table `dorvex validate` dispatches through: each name reaches its own validator (a name
// wired to its neighbour's check would still answer, only wrongly), and names match exactly.
#include "quality/validators/validator_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quality {
namespace {

TEST(ValidatorTable, EachNameRunsItsOwnCheck) {
  struct Case {
    std::string_view kind;
    std::u16string_view text;
    bool fault;
    std::optional<std::u16string> gives;
  };
  const Case cases[] = {
      {"blank", u" 张 三 ", false, u"张三"},
      {"blank", u"", false, u""},
      // A name list passes name_m and fails name: the two must not be swapped.
      {"name", u"张三、李四", true, std::nullopt},
      {"name_m", u"张三、李四", false, std::nullopt},
      {"name", u"张三", false, std::nullopt},
      {"name_m", u"张 三", true, std::nullopt},
      {"phone", u"13800138000", false, std::nullopt},
      {"phone", u"张三", true, std::nullopt},
      {"sfzh", u"11010119900307123X", false, std::nullopt},
      {"sfzh", u"13800138000", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind));
    const Validator* v = FindValidator(c.kind);
    ASSERT_NE(v, nullptr);
    const ValidatorAnswer a = v->check(c.text);
    EXPECT_EQ(a.fault, c.fault);
    EXPECT_EQ(a.text, c.gives);
  }
}

TEST(ValidatorTable, NamesAreUniqueAndMatchExactly) {
  for (const Validator& v : Validators()) EXPECT_EQ(FindValidator(v.name), &v) << v.name;
  for (std::string_view wrong : {"", "Name", "sfz", "sfzh ", "name_m_", "phone\n"}) {
    EXPECT_EQ(FindValidator(wrong), nullptr) << wrong;
  }
}

}  // namespace
}  // namespace quality
