// Golden pages of the check window on the fixture database (items listed, findings of the
// selected item, the note and the report) and of the batch picker over it.
#include <gtest/gtest.h>

#include <string>

#include "platform/pb/render/golden_page.h"
#include "platform/pb/render/ui_render.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkwindow/test_checkwindow_db.h"
#include "quality/checkwindow/w_selectpc.h"

namespace quality {
namespace {

using pb::Value;

constexpr char kGolden[] = "quality/checkwindow/testdata/";

class WindowRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::OpenFixtureDatabase(), "");
    s = testing::OpenCheckWindow();
    ASSERT_NE(s.window, nullptr);
  }
  pb::ui::ScopedRuntime rt;
  testing::CheckWindowSession s;
};

TEST_F(WindowRenderTest, CheckWindowWithFindings) {
  w_dorvex& w = *s.window;
  pb::DwEngine& head = w.dw_head->engine();
  for (long r = 1; r <= head.RowCount(); ++r) {
    head.SetItem(r, u"rowcount", Value::Number(40 + 10 * r));
    head.SetItem(r, u"errorcount", Value::Number(r));
  }
  testing::AddFinding(w, 101, u"临时保存记录数", 3, u"", u"", u"");
  const long black = testing::AddFinding(w, 101, u"没有数据", 0, u"", u"isnull(today())", u"");
  w.dw_detail->engine().SetItem(black, u"isbright", Value::Number(0));
  testing::AddFinding(w, 101, u"不符合数据检查模板", 2, u"", u"", u"户籍地址需核实。");
  w.dw_dorvexcount->engine().SetItem(1, u"issave1", Value::Long(3));
  w.dw_dorvexcount->engine().SetItem(1, u"vote", Value::Text(u"不完整"));
  w.sle_degree->SetText(u"95.00%");
  w.hpb_1->SetPosition(w.hpb_1->MaxPosition());
  const std::string page = pb::ui::RenderPage(w);
  EXPECT_TRUE(pb::testing::MatchesGolden(page, std::string(kGolden) + "w_dorvex.html"));
  // The window is drawn at its design size: 3465 x 2060 units are 758 x 515 pixels.
  EXPECT_NE(page.find("id=\"w_dorvex\" style=\"left:8px;top:8px;width:758px;height:515px;"),
            std::string::npos);
  EXPECT_NE(page.find("color:#025abb"), std::string::npos);
}

TEST_F(WindowRenderTest, BatchPickerOverTheCheckWindow) {
  std::string page;
  rt->QueueResponse(u"w_selectpc", [&](pb::ui::Window& picker) {
    pb::ui::PageLayers layers;
    layers.windows = {&picker};
    page = pb::ui::RenderPage(*s.window, layers);
  });
  pb::ui::OpenWithParm<w_selectpc>(pb::ui::Parm(u""));
  EXPECT_TRUE(pb::testing::MatchesGolden(page, std::string(kGolden) + "w_selectpc.html"));
  EXPECT_NE(page.find("选择数据质量模板批次"), std::string::npos);
}

}  // namespace
}  // namespace quality
