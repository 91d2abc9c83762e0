#include "app/dorvex/display_width.h"

#include <gtest/gtest.h>

#include "app/dorvex/text_table.h"

namespace dorvex_cli {
namespace {

TEST(DisplayWidthTest, ColumnsOfTexts) {
  const struct {
    const char* text;
    int width;
  } cases[] = {
      {"", 0},
      {"ge_personinfo", 13},
      {"人员信息", 8},                  // CJK ideographs
      {"合格率：", 8},                  // fullwidth colon
      {"张三、李四", 10},               // ideographic comma
      {"约翰·史密斯", 11},              // middle dot is narrow
      {"ＡＢ", 4},                      // fullwidth Latin
      {"ｶﾅ", 2},                        // halfwidth katakana stays narrow
      {"한글", 4},                      // Hangul syllables
      {"e\xCC\x81", 1},                 // e + combining acute
      {"a\xE2\x80\x8B" "b", 2},         // zero-width space
      {"\xF0\xA0\x80\x80", 2},          // U+20000, CJK extension B
      {"\xE4\xB8", 2},                  // a cut-off sequence: each byte one column
      {"\xFF" "a", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

TEST(DisplayWidthTest, RangeEdges) {
  EXPECT_EQ(CodePointWidth(0x10FF), 1);
  EXPECT_EQ(CodePointWidth(0x1100), 2);
  EXPECT_EQ(CodePointWidth(0x115F), 2);
  EXPECT_EQ(CodePointWidth(0x1160), 1);  // Hangul medial vowels combine, drawn narrow
  EXPECT_EQ(CodePointWidth(0x4DFF), 1);  // Yijing hexagrams between the CJK blocks
  EXPECT_EQ(CodePointWidth(0x9FFF), 2);
  EXPECT_EQ(CodePointWidth(0xFF60), 2);
  EXPECT_EQ(CodePointWidth(0xFF61), 1);
  EXPECT_EQ(CodePointWidth(0x3FFFD), 2);
  EXPECT_EQ(CodePointWidth(0x40000), 1);
}

TEST(DisplayWidthTest, PaddingCountsColumns) {
  EXPECT_EQ(PadRight("人员", 6), "人员  ");
  EXPECT_EQ(PadLeft("人员", 6), "  人员");
  EXPECT_EQ(PadRight("ename", 3), "ename");  // never cut
  EXPECT_EQ(PadLeft("12", 4), "  12");
}

// A table with Chinese cells keeps every column under its header on a terminal.
TEST(TextTableTest, ColumnsLineUpByDisplayWidth) {
  TextTable t({{"ename"}, {"cname"}, {"rows", TextTable::Align::kRight}});
  t.Add({"ge_personinfo", "人员信息", "600"});
  t.Add({"ds_voterecord", "选民登记记录表", "7"});
  EXPECT_EQ(t.Render("  "),
            "  ename          cname           rows\n"
            "  ge_personinfo  人员信息         600\n"
            "  ds_voterecord  选民登记记录表     7\n");
}

}  // namespace
}  // namespace dorvex_cli
