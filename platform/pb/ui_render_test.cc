// The window renderer on small windows built in code: golden pages of the controls, a tab
// control and a message box over a window, and the rules every page keeps (same bytes for the
// same window, nothing fetched, hidden controls left out, the first control on top).
#include "platform/pb/ui_render.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pb/golden_page.h"
#include "platform/pb/ui_app.h"
#include "platform/pb/ui_control.h"
#include "platform/pb/ui_tab.h"
#include "platform/pb/ui_window.h"

namespace pb::ui {
namespace {

constexpr char kGolden[] = "platform/pb/testdata/render/";

Font Song(int size, int weight) {
  Font f;
  f.size = size;
  f.weight = weight;
  f.charset = 134;
  return f;
}

// A dialog with one control of every simple kind, laid out like the library's windows.
struct SampleWindow : Window {
  SampleWindow() : Window(u"w_sample", WindowType::Response) {
    SetWidth(1591);
    SetHeight(720);
    SetTitle(u"选择数据质量模板批次");
    SetProperty(u"titlebar", Value::Bool(true));
    SetProperty(u"controlmenu", Value::Bool(true));
    SetProperty(u"backcolor", Value::Long(67108864));
    auto& c = controls();
    auto& st = c.Add<StaticText>(u"st_1");
    st.SetGeometry(315, 280, 274, 48);
    st.SetText(u"选择批次：");
    st.SetFont(Song(9, 400));
    auto& sle = c.Add<SingleLineEdit>(u"sle_degree");
    sle.SetGeometry(640, 268, 242, 84);
    sle.SetText(u"98.50%");
    sle.SetBackColor(16777215);
    sle.SetProperty(u"borderstyle", Value::Long(5));
    auto& hidden = c.Add<StaticText>(u"st_hidden");
    hidden.SetGeometry(10, 10, 200, 48);
    hidden.SetText(u"看不见的文字");
    hidden.SetVisible(false);
    auto& ok = c.Add<PictureButton>(u"cb_ok");
    ok.SetGeometry(384, 504, 279, 96);
    ok.SetProperty(u"picturename", Value::Text(u"bmp\\cb_ok.bmp"));
    ok.SetProperty(u"powertiptext", Value::Text(u"确定"));
    auto& bar = c.Add<HProgressBar>(u"hpb_1");
    bar.SetGeometry(900, 280, 500, 48);
    bar.SetMaxPosition(4);
    bar.SetPosition(2);
    auto& r = c.Add<RectangleControl>(u"r_1");
    r.SetGeometry(0, 0, 1614, 128);
    r.SetProperty(u"fillcolor", Value::Long(1073741824));
    r.SetProperty(u"linethickness", Value::Long(4));
    r.SetProperty(u"linecolor", Value::Long(134217737));
    auto& ln = c.Add<LineControl>(u"ln_1");
    ln.SetEnds(-46, 468, 1641, 468);
    ln.SetProperty(u"linethickness", Value::Long(4));
    ln.SetProperty(u"linecolor", Value::Long(134217741));
    auto& gb = c.Add<GroupBox>(u"gb_1");
    gb.SetGeometry(200, 180, 1240, 260);
    gb.SetText(u"检查项目");
    gb.SetFont(Song(9, 400));
  }
};

struct RenderTest : ::testing::Test {
  ScopedRuntime rt;
};

TEST_F(RenderTest, DialogWithEveryKindOfControl) {
  SampleWindow w;
  const std::string page = RenderPage(w);
  EXPECT_TRUE(testing::MatchesGolden(page, std::string(kGolden) + "controls.html"));
  EXPECT_EQ(page, RenderPage(w)) << "the same window gives the same bytes";
}

TEST_F(RenderTest, PagesAreSelfContained) {
  SampleWindow w;
  const std::string page = RenderPage(w);
  for (const char* fetch : {"<script", "src=", "href=", "url(", "http:", "https:", "@import"})
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
}

TEST_F(RenderTest, HiddenControlsAreLeftOutAndTheFirstControlIsOnTop) {
  SampleWindow w;
  const std::string page = RenderPage(w);
  EXPECT_EQ(page.find("看不见的文字"), std::string::npos);
  // st_1 comes first in the control list and gb_1 last: gb_1 is drawn first, under the others.
  const auto st = page.find("id=\"st_1\""), gb = page.find("id=\"gb_1\"");
  ASSERT_NE(st, std::string::npos);
  ASSERT_NE(gb, std::string::npos);
  EXPECT_LT(gb, st);
}

TEST_F(RenderTest, WindowGeometryInPixels) {
  SampleWindow w;
  const std::string page = RenderPage(w);
  // 1591 x 720 units are 348 x 180 pixels, placed inside the page's margin of desktop.
  EXPECT_NE(page.find("id=\"w_sample\" style=\"left:8px;top:8px;width:348px;height:180px;"),
            std::string::npos);
  EXPECT_NE(page.find("<body style=\"width:364px;height:196px\">"), std::string::npos);
  // Controls are placed in the client area by their own converted values: st_1 at 315, 280.
  EXPECT_NE(page.find("id=\"st_1\" style=\"left:69px;top:70px;width:60px;height:12px;"),
            std::string::npos);
}

struct TabWindow : Window {
  TabWindow() : Window(u"w_tabs") {
    SetWidth(1400);
    SetHeight(700);
    SetProperty(u"border", Value::Bool(false));
    tab = &controls().Add<Tab>(u"tab_1");
    tab->SetGeometry(20, 20, 1300, 600);
  }
  Tab* tab = nullptr;
};

TEST_F(RenderTest, TabControlShowsTheSelectedPage) {
  TabWindow w;
  Ref<TabPage> first, second;
  ASSERT_EQ(w.tab->OpenTab(first, 0), 1);
  ASSERT_EQ(w.tab->OpenTab(second, 0), 1);
  first->SetText(u"人口基本信息");
  first->set_name(u"tabpage_1");
  second->SetText(u"户籍信息");
  second->set_name(u"tabpage_2");
  auto& one = first->controls().Add<StaticText>(u"st_first");
  one.SetGeometry(40, 40, 400, 48);
  one.SetText(u"第一页");
  auto& two = second->controls().Add<StaticText>(u"st_second");
  two.SetGeometry(40, 40, 400, 48);
  two.SetText(u"第二页");
  w.tab->SelectTab(2);
  const std::string page = RenderPage(w);
  EXPECT_TRUE(testing::MatchesGolden(page, std::string(kGolden) + "tab.html"));
  EXPECT_EQ(page.find("第一页"), std::string::npos);
  EXPECT_NE(page.find("第二页"), std::string::npos);
  EXPECT_NE(page.find("人口基本信息"), std::string::npos) << "every page keeps its tab";
}

TEST_F(RenderTest, MessageBoxOverItsWindow) {
  SampleWindow w;
  MessageBoxRecord box;
  box.title = u"提示";
  box.text = u"是否保存检查结果？\r\n保存后不能撤销。";
  box.icon = Icon::Question;
  box.buttons = Buttons::YesNo;
  box.default_button = 2;
  PageLayers layers;
  layers.box = &box;
  const std::string page = RenderPage(w, layers);
  EXPECT_TRUE(testing::MatchesGolden(page, std::string(kGolden) + "messagebox.html"));
  // The box comes after the window, so it is drawn over it; the window's caption goes inactive.
  EXPECT_LT(page.find("id=\"w_sample\""), page.find("id=\"messagebox\""));
  EXPECT_NE(page.find("是(Y)"), std::string::npos);
  EXPECT_NE(page.find("否(N)"), std::string::npos);
  EXPECT_NE(page.find("#808080,#c0c0c0"), std::string::npos) << "inactive caption";
}

TEST_F(RenderTest, ResponseWindowOverItsParent) {
  TabWindow parent;
  SampleWindow dialog;
  PageLayers layers;
  layers.windows = {&dialog};
  const std::string page = RenderPage(parent, layers);
  // Centred over the 306 x 175 pixel parent: (306 - 348) / 2 = -21 across, (175 - 180) / 2 = -2
  // down, from the page margin.
  EXPECT_NE(page.find("id=\"w_sample\" style=\"left:-13px;top:6px;"), std::string::npos);
  EXPECT_LT(page.find("id=\"w_tabs\""), page.find("id=\"w_sample\""));
}

}  // namespace
}  // namespace pb::ui
