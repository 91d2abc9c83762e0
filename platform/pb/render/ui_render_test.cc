// The window renderer on small windows built in code: golden pages of the controls, a tab
// control and a message box over a window, and the rules every page keeps (same bytes for the
// same window, nothing fetched, hidden controls left out, the first control on top).
#include "platform/pb/render/ui_render.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/render/golden_page.h"
#include "platform/pb/render/ui_render_dw.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_control.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_tab.h"
#include "platform/pb/ui/ui_window.h"

namespace pb::ui {
namespace {

constexpr char kGolden[] = "platform/pb/render/testdata/";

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
    // The line that closes the rectangle's strip, listed after it.
    auto& ln2 = c.Add<LineControl>(u"ln_2");
    ln2.SetEnds(0, 124, 1623, 124);
    ln2.SetProperty(u"linethickness", Value::Long(4));
    ln2.SetProperty(u"linecolor", Value::Long(134217741));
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
  // Rectangles and lines are painted on the window itself, in the list's order and under every
  // other control: the line at y 124 (31 pixels) over r_1 before it, and gb_1 over both.
  const auto r = page.find("id=\"r_1\""), ln = page.find("top:31px;width:356px");
  ASSERT_NE(r, std::string::npos);
  ASSERT_NE(ln, std::string::npos);
  EXPECT_LT(r, ln);
  EXPECT_LT(ln, gb);
}

// The Ming face draws 宋体 from bitmaps at the small sizes, which take no bold: a bold text names
// a Song face with a bold of its own before it; a normal text keeps the page's own face.
TEST_F(RenderTest, BoldTextTakesAFaceThatHasABold) {
  Window w(u"w_bold");
  w.SetWidth(1000);
  w.SetHeight(400);
  for (auto [name, text, weight] :
       {std::tuple{u"st_bold", u"加粗", 700}, {u"st_plain", u"常规", 400}}) {
    auto& st = w.controls().Add<StaticText>(name);
    st.SetGeometry(0, weight == 700 ? 0 : 100, 800, 60);
    st.SetText(text);
    st.SetFont(Song(9, weight));
  }
  const std::string page = RenderPage(w);
  auto style_of = [&](const std::string& text) {
    const auto at = page.find(">" + text + "<");
    const auto open = page.rfind("<div", at);
    return at == std::string::npos ? std::string() : page.substr(open, at - open);
  };
  const std::string bold = style_of("加粗"), plain = style_of("常规");
  EXPECT_NE(bold.find("font-family:'宋体',SimSun,'Noto Serif CJK SC','AR PL UMing CN'"),
            std::string::npos)
      << bold;
  EXPECT_NE(bold.find("font-weight:700"), std::string::npos) << bold;
  EXPECT_EQ(plain.find("font-family"), std::string::npos) << plain;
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

// A list of many rows: the module column suppresses repeats, the count is blue above 5.
constexpr char kList[] = R"X(datawindow d_list
style grid
band header 72
band detail 84
color 16777215
column cat
  type "char(20)"
  suppress yes
  at 9 4 300 76
column n
  type long
  at 318 4 200 76
  alignment right
  color 0 "if( n > 5, rgb(2,90,187), rgb(0,0,0) )"
text cat_t
  value "模块"
  band header
  at 9 8 300 56
text n_t
  value "数量"
  band header
  at 318 8 200 56
)X";

struct ListWindow : Window {
  // A list 420 units high: 105 pixels, of which the header takes 18 and each row 21, so four
  // rows show whole and a fifth in part.
  explicit ListWindow(long rows) : Window(u"w_list") {
    SetWidth(800);
    SetHeight(500);
    SetProperty(u"border", Value::Bool(false));
    registry.RegisterText(kList);
    dw = &controls().Add<DataWindowControl>(u"dw_1", u"datawindow", &registry);
    dw->SetGeometry(0, 0, 700, 420);
    dw->SetProperty(u"border", Value::Bool(false));
    dw->SetDataObject(u"d_list");
    for (long r = 1; r <= rows; ++r) {
      dw->engine().InsertRow(0);
      dw->engine().SetItem(r, u"cat", Value::Text((r - 1) / 3 % 2 ? u"户籍" : u"人口"));
      dw->engine().SetItem(r, u"n", Value::Long(r % 10));
    }
  }
  int RowsDrawn(const std::string& page) const {
    int n = 0;
    for (auto at = page.find("data-row="); at != std::string::npos; at = page.find("data-row=", at + 1)) ++n;
    return n;
  }
  DwRegistry registry;
  DataWindowControl* dw = nullptr;
};

TEST_F(RenderTest, OnlyTheRowsOnThePageAreDrawn) {
  ListWindow w(100000);
  w.dw->engine().ScrollToRow(50000);
  const std::string page = RenderPage(w);
  EXPECT_EQ(w.RowsDrawn(page), 5);
  // The current row is the last whole row on the page: rows 49997 to 50001 are drawn.
  EXPECT_NE(page.find("data-row=\"49997\""), std::string::npos);
  EXPECT_NE(page.find("data-row=\"50001\""), std::string::npos);
  EXPECT_EQ(page.find("data-row=\"49996\""), std::string::npos);
  EXPECT_LT(page.size(), 20000u);
}

TEST_F(RenderTest, FirstRowOnThePage) {
  // `then` says which came last: the user's scroll to `scrolled`, or the row change to
  // `current`. A scroll leaves the current row where it is, even off the page; a row change
  // moves the page just enough to show it. Four rows fit on the page.
  enum Last { Scroll, RowChange };
  struct Case {
    long rows, current, scrolled;
    Last then;
    long first;
  } cases[] = {
      {0, 0, 1, Scroll, 1},       {10, 1, 1, Scroll, 1},       {10, 1, 5, Scroll, 5},
      {10, 1, 7, Scroll, 7},      {10, 1, 8, Scroll, 7},       {10, 1, 99, Scroll, 7},
      {10, 10, 1, Scroll, 1},     {10, 1, -5, Scroll, 1},      {10, 4, 1, RowChange, 1},
      {10, 5, 1, RowChange, 2},   {10, 10, 1, RowChange, 7},   {10, 3, 6, RowChange, 3},
      {10, 7, 6, RowChange, 6},   {10, 9, 6, RowChange, 6},    {10, 10, 6, RowChange, 7},
      {10, 1, 99, RowChange, 1},  {10, 10, 99, RowChange, 7},  {3, 2, 2, Scroll, 1},
  };
  for (const Case& c : cases) {
    ListWindow w(c.rows);
    if (c.then == Scroll && c.current > 0) w.dw->engine().ScrollToRow(c.current);
    w.dw->ScrollTo(c.scrolled);
    if (c.then == RowChange && c.current > 0) w.dw->engine().ScrollToRow(c.current);
    EXPECT_EQ(render::FirstRowOnPage(*w.dw, 4), c.first)
        << c.rows << " rows, current " << c.current << ", scrolled to " << c.scrolled
        << (c.then == Scroll ? ", scrolled last" : ", row changed last");
  }
}

TEST_F(RenderTest, RowChangesShowTheCurrentRowOnlyWhenTheyHappen) {
  ListWindow w(10);
  auto first = [&] { return render::FirstRowOnPage(*w.dw, 4); };
  w.dw->ScrollTo(6);
  EXPECT_EQ(first(), 6);
  // Asking for the current row again brings it back into view.
  w.dw->engine().ScrollToRow(1);
  EXPECT_EQ(first(), 1);
  w.dw->ScrollTo(6);
  EXPECT_EQ(first(), 6) << "drawing again must not pull the page back";
  // A refused row change leaves the page where it is.
  w.dw->engine().events.rowfocuschanging = [](long, long) { return 1; };
  EXPECT_EQ(w.dw->engine().SetRow(8), -1);
  EXPECT_EQ(first(), 6);
  w.dw->engine().events.rowfocuschanging = nullptr;
  // A click on a row makes it current and shows it.
  w.dw->Click(9);
  EXPECT_EQ(w.dw->engine().GetRow(), 9);
  EXPECT_EQ(first(), 6);
  w.dw->ScrollTo(1);
  w.dw->KeyTo(10);
  EXPECT_EQ(first(), 7);
}

TEST_F(RenderTest, SuppressedValuesAndColourExpressionsPerRow) {
  ListWindow w(12);
  w.dw->ScrollTo(5);
  w.dw->engine().SetRow(5);
  const std::string page = RenderPage(w);
  // Rows 4 to 6 hold 户籍 and rows 7 to 9 人口: on a page from row 5 the value shows on row 5,
  // the first on the page, and again on row 7 where it changes.
  auto row = [&](int r) {
    const auto at = page.find("data-row=\"" + std::to_string(r) + "\"");
    return page.substr(at, page.find("data-row=", at + 1) - at);
  };
  EXPECT_NE(row(5).find(">户籍<"), std::string::npos);
  EXPECT_EQ(row(6).find(">户籍<"), std::string::npos);
  EXPECT_NE(row(7).find(">人口<"), std::string::npos);
  EXPECT_EQ(row(8).find(">人口<"), std::string::npos);
  // n = row mod 10: blue above 5.
  EXPECT_NE(row(5).find("color:#000000;text-align:right;\">5<"), std::string::npos);
  EXPECT_NE(row(6).find("color:#025abb;text-align:right;\">6<"), std::string::npos);
}

TEST_F(RenderTest, SelectedRowsInTheHighlightColours) {
  ListWindow w(3);
  w.dw->engine().SelectRow(2, true);
  const std::string page = RenderPage(w);
  const auto at = page.find("data-row=\"2\" data-selected");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(page.find("background:#0a246a", at), std::string::npos);
  EXPECT_NE(page.find("color:#ffffff;text-align:right;\">2<", at), std::string::npos);
  EXPECT_EQ(page.find("data-row=\"1\" data-selected"), std::string::npos);
}

// The markers a page acts on: present where the window offers the action, absent elsewhere.
TEST_F(RenderTest, MarkersForThePersonsActions) {
  struct Case {
    const char* what;
    std::function<std::string()> draw;
    std::vector<const char*> present, absent;
  };
  auto tabs = [](bool close_boxes) {
    TabWindow w;
    Ref<TabPage> one, two;
    w.tab->OpenTab(one, 0);
    w.tab->OpenTab(two, 0);
    one->SetText(u"人口");
    two->SetText(u"户籍");
    w.tab->SelectTab(1);
    if (close_boxes) w.tab->SetProperty(u"closebox", Value::Bool(true));
    return RenderPage(w);
  };
  auto dialog = [](std::function<void(SampleWindow&)> change) {
    SampleWindow w;
    change(w);
    return RenderPage(w);
  };
  auto list = [](long rows) {
    ListWindow w(rows);
    w.dw->SetProperty(u"vscrollbar", Value::Bool(true));
    return RenderPage(w);
  };
  const std::vector<Case> cases = {
      {"tab headers by page index", [&] { return tabs(false); },
       {"data-tab=\"1\"", "data-tab=\"2\""}, {"data-tab=\"3\"", "data-closetab"}},
      {"close marks where the tab has close boxes", [&] { return tabs(true); },
       {"data-closetab=\"1\"", "data-closetab=\"2\""}, {}},
      {"a title bar with a control menu has a close box",
       [&] { return dialog([](SampleWindow&) {}); }, {"data-close"}, {"data-resizable"}},
      {"no control menu, no close box",
       [&] {
         return dialog([](SampleWindow& w) { w.SetProperty(u"controlmenu", Value::Bool(false)); });
       },
       {}, {"data-close"}},
      {"a resizable window",
       [&] {
         return dialog([](SampleWindow& w) { w.SetProperty(u"resizable", Value::Bool(true)); });
       },
       {"<div class=\"b\" data-resizable id=\"w_sample\""}, {}},
      {"an edit that takes text", [&] { return dialog([](SampleWindow&) {}); },
       {"<div class=\"b\" data-edit id=\"sle_degree\""}, {}},
      {"a display-only edit takes none",
       [&] {
         return dialog([](SampleWindow& w) {
           w.Find<SingleLineEdit>(u"sle_degree")->SetProperty(u"displayonly", Value::Bool(true));
         });
       },
       {"id=\"sle_degree\""}, {"data-edit"}},
      {"a list longer than its page: arrows and thumb", [&] { return list(50); },
       {"data-vscroll", "data-scroll=\"-1\"", "data-scroll=\"1\"", "data-thumb"}, {}},
      {"a list that fits: a bar without a thumb", [&] { return list(2); },
       {"data-vscroll", "data-scroll=\"1\""}, {"data-thumb"}},
  };
  for (const Case& c : cases) {
    const std::string page = c.draw();
    for (const char* m : c.present) EXPECT_NE(page.find(m), std::string::npos) << c.what << ": " << m;
    for (const char* m : c.absent) EXPECT_EQ(page.find(m), std::string::npos) << c.what << ": " << m;
  }
}

constexpr char kChoices[] = R"X(datawindow d_choices
source external
column isshow
  type long
column name
  type "char(20)"
)X";

constexpr char kForm[] = R"X(datawindow d_form
source external
band detail 84
column pc
  type long
  dropdown d_choices isshow name
  at 9 4 300 76
column note
  type "char(20)"
  at 318 4 200 76
)X";

// A form of `rows` rows whose batch column picks from a list of `choices` batches.
struct PickWindow : Window {
  PickWindow(long rows, long choices, std::u16string odd_name = u"") : Window(u"w_pickdw") {
    SetWidth(800);
    SetHeight(500);
    registry.RegisterText(kChoices);
    registry.RegisterText(kForm);
    dw = &controls().Add<DataWindowControl>(u"dw_1", u"datawindow", &registry);
    dw->SetGeometry(0, 0, 700, 420);
    dw->SetDataObject(u"d_form");
    DwEngine* list = nullptr;
    if (dw->engine().GetChild(u"pc", list) == 1) {
      for (long b = 1; b <= choices; ++b) {
        list->InsertRow(0);
        list->SetItem(b, u"isshow", Value::Long(b));
        list->SetItem(b, u"name", Value::Text(b == 2 && !odd_name.empty() ? odd_name
                                              : u"第" + Utf8ToUtf16(std::to_string(b)) + u"批"));
      }
    }
    for (long r = 1; r <= rows; ++r) {
      dw->engine().InsertRow(0);
      dw->engine().SetItem(r, u"pc", Value::Long(1));
    }
  }
  DwRegistry registry;
  DataWindowControl* dw = nullptr;
};

std::size_t Count(const std::string& page, std::string_view what) {
  std::size_t n = 0;
  for (auto at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) ++n;
  return n;
}

// A drop-down cell is marked on every row shown; the list's choices ride on the first one only,
// as JSON pairs of data value and display text, escaped for the attribute and bounded.
TEST_F(RenderTest, DropDownCellsCarryTheirChoices) {
  struct Case {
    const char* what;
    long rows, choices;
    std::u16string odd;
    std::size_t cells, lists;
    std::vector<std::string> present, absent;
  };
  const std::vector<Case> cases = {
      {"a one-row form lists its choices on its cell", 1, 3, u"", 1, 1,
       {"data-dropdown data-column=\"pc\" data-choices=\"[[&quot;1&quot;,&quot;第1批&quot;],"
        "[&quot;2&quot;,&quot;第2批&quot;],[&quot;3&quot;,&quot;第3批&quot;]]\"",
        ">第1批<"},
       {"data-choices-cut", "data-column=\"note\""}},
      {"rows after the first shown are marked without the list", 3, 3, u"", 3, 1, {}, {}},
      {"a display text is escaped as JSON, then for HTML", 1, 3, u"a\"b<c\\d\n", 1, 1,
       {"[&quot;2&quot;,&quot;a\\&quot;b&lt;c\\\\d\\u000a&quot;]"}, {"a\"b"}},
      {"an empty list gives an empty array", 1, 0, u"", 1, 1, {"data-choices=\"[]\""}, {}},
      {"a long list is cut, and says so", 1, 500, u"", 1, 1,
       {"&quot;第200批&quot;]]\" data-choices-cut"}, {"第201批"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PickWindow w(c.rows, c.choices, c.odd);
    const std::string page = RenderPage(w);
    EXPECT_EQ(Count(page, "data-dropdown"), c.cells);
    EXPECT_EQ(Count(page, "data-choices="), c.lists);
    for (const std::string& m : c.present) EXPECT_NE(page.find(m), std::string::npos) << m;
    for (const std::string& m : c.absent) EXPECT_EQ(page.find(m), std::string::npos) << m;
  }
}

// A frame's workspace lies below its title bar and the toolbar its controls make, above the
// microhelp line, inside the frame's client area; the frame draws it.
TEST_F(RenderTest, FrameWorkspaceForItsSheets) {
  Window frame(u"w_frame", WindowType::MDIHelp);
  frame.SetWidth(4681);  // 1024 x 768 pixels
  frame.SetHeight(3072);
  frame.SetProperty(u"titlebar", Value::Bool(true));
  auto& bar = frame.controls().Add<DataWindowControl>(u"dw_bar");
  bar.SetGeometry(0, 0, 4654, 112);  // 28 pixels high
  const PixelBox area = SheetArea(frame);
  // Frame edges 3 pixels, the title bar 18 and a line, the toolbar 28, the microhelp line 20.
  EXPECT_EQ(area.x, 3);
  EXPECT_EQ(area.y, 3 + 19 + 28);
  EXPECT_EQ(area.w, 1024 - 6);
  EXPECT_EQ(area.h, 768 - 6 - 19 - 28 - 20);
  const std::string page = RenderPage(frame);
  EXPECT_NE(page.find("left:0px;top:28px;width:1018px;height:695px;background:#808080"),
            std::string::npos)
      << "the workspace in the application workspace colour";
  bar.SetVisible(false);
  EXPECT_EQ(SheetArea(frame).y, 3 + 19) << "a hidden toolbar takes no room";
  Window plain(u"w_plain");
  plain.SetWidth(1000);
  plain.SetHeight(1000);
  const PixelBox none = SheetArea(plain);
  EXPECT_EQ(none.w, 0) << "a window that is no frame has no sheets";
}

TEST_F(RenderTest, MessageBoxAloneOverItsOwner) {
  MessageBoxRecord box;
  box.title = u"提示";
  box.text = u"继续吗？";
  box.buttons = Buttons::YesNoCancel;
  box.default_button = 2;
  const std::string html = RenderMessageBox(box, {100, 50, 600, 400});
  EXPECT_EQ(html.find("<html"), std::string::npos) << "a fragment, not a page";
  for (const char* b : {"data-button=\"1\" style", "data-button=\"2\" data-default",
                        "data-button=\"3\" style"})
    EXPECT_NE(html.find(b), std::string::npos) << b;
  EXPECT_EQ(html.find("data-default"), html.rfind("data-default")) << "one default button";
  // Centred over the owner: the box's outer box is the first element.
  const auto at = html.find("id=\"messagebox\" style=\"left:");
  ASSERT_NE(at, std::string::npos);
  const int left = std::stoi(html.substr(html.find("left:", at) + 5));
  const auto w_at = html.find("width:", at);
  const int width = std::stoi(html.substr(w_at + 6));
  EXPECT_EQ(left, 100 + (600 - width) / 2);
}

}  // namespace
}  // namespace pb::ui
