// Golden pages of the library's DataWindow objects: each drawn in a DataWindow control of its
// own with two or three rows, in its presentation style, and the findings list's colour rule
// by a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pb/render/golden_page.h"
#include "platform/pb/render/ui_render.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/views/library_views.h"

namespace quality {
namespace {

using pb::Value;

// Joined directly with the page's name and ".html", so the trailing slash is needed.
constexpr char kGolden[] = "quality/views/testdata/";

// One row's values by column name.
using Row = std::vector<std::pair<std::u16string_view, Value>>;

// A borderless window holding the object in dw_1, sized to show its header and three rows.
struct ViewWindow : pb::ui::Window {
  // Sizes the control from the object's definition, so a view that grows wider or taller still
  // fits its page. An edge at 1302 gives a control 1342 wide in a window 1402 wide; a header of 72
  // with rows of 84 gives 72 + 3*84 + 12 = 336 plus any summary and footer.
  explicit ViewWindow(std::u16string_view object) : Window(u"w_view") {
    SetProperty(u"border", Value::Bool(false));
    SetProperty(u"backcolor", Value::Long(67108864));
    dw_1 = &controls().Add<pb::ui::DataWindowControl>(u"dw_1");
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and can't be
    // used in a constructor.
    EXPECT_EQ(dw_1->SetDataObject(object), 1) << "no object";
    const pb::DwDefinition& def = *dw_1->engine().definition();
    // Becomes the rightmost edge of anything placed. Columns that aren't placed are skipped, as
    // they take no room on the page.
    int width = 0;
    for (const auto& c : def.columns)
      if (c.look.placed) width = std::max(width, c.look.x + c.look.width);
    for (const auto& c : def.computes)
      if (c.look.placed) width = std::max(width, c.look.x + c.look.width);
    for (const auto& t : def.texts)
      if (t.look.placed) width = std::max(width, t.look.x + t.look.width);
    // Both ends are compared because either one may be the right-hand end.
    for (const auto& l : def.lines) width = std::max({width, l.x1, l.x2});
    // A freeform object lays out one record as a whole form, so one detail band is enough.
    const int rows = def.style == pb::DwStyle::Freeform ? 1 : 3;
    const int height =
        def.bands.header + rows * def.bands.detail + def.bands.summary + def.bands.footer + 12;
    dw_1->SetGeometry(18, 16, width + 40, height);
    SetWidth(width + 100);
    SetHeight(height + 70);
  }
  // Appends a row. Columns that aren't named keep their initial values, so a finding without
  // isbright is drawn bright. A misspelled column makes SetItem answer something other than 1 and
  // fails the test.
  void Add(const Row& row) {
    const long r = dw_1->engine().InsertRow(0);
    for (const auto& [column, value] : row) EXPECT_EQ(dw_1->engine().SetItem(r, column, value), 1);
  }
  pb::ui::DataWindowControl* dw_1 = nullptr;
};

struct ViewsRenderTest : ::testing::Test {
  // The controls are given no registry, so the objects go into the global one. Registering again
  // before each test replaces them with the library's own definitions.
  ViewsRenderTest() { RegisterLibraryViews(); }
  void ExpectGolden(ViewWindow& w, const std::string& name) {
    EXPECT_TRUE(pb::testing::MatchesGolden(pb::ui::RenderPage(w), kGolden + name + ".html"));
  }
  // As a member it exists before the constructor's body runs and outlives the windows, which are
  // local to the test bodies.
  pb::ui::ScopedRuntime rt;
};

Value T(std::u16string_view s) { return Value::Text(std::u16string(s)); }
Value N(double v) { return Value::Number(v); }
// Long and Number are separate kinds of value: L is for columns declared long, such as those of
// the statistics report, and N for number columns.
Value L(std::int32_t v) { return Value::Long(v); }

// Row 1 passes 3000 - 897 = 2103 records, 70.10%. Row 2 repeats the module name, which is blanked,
// and is selected to get the highlight onto the page. Row 3 has more failing records than records,
// so it shows 0 passing and -20.00%.
TEST_F(ViewsRenderTest, CheckItems) {
  ViewWindow w(u"d_tables");
  w.Add({{u"cat", T(u"人口管理")},
         {u"cname", T(u"人口基本信息")},
         {u"rowcount", N(3000)},
         {u"errorcount", N(897)},
         {u"issave1", N(182)},
         {u"issave3", N(241)}});
  w.Add({{u"cat", T(u"人口管理")},
         {u"cname", T(u"户籍信息")},
         {u"rowcount", N(200)},
         {u"errorcount", N(3)},
         {u"issave1", N(0)},
         {u"issave3", N(2)}});
  w.Add({{u"cat", T(u"选举管理")},
         {u"cname", T(u"选民登记")},
         {u"rowcount", N(10)},
         {u"errorcount", N(12)}});
  w.dw_1->engine().SelectRow(2, true);
  ExpectGolden(w, "d_tables");
}

// Rows 1 and 3 keep the initial isbright of 1 and are drawn blue; row 2 sets it to 0 and is black.
// The shares are 481/3000 = 16.03%, 0.00% for no records, and 3/40 = 7.50%.
TEST_F(ViewsRenderTest, Findings) {
  ViewWindow w(u"d_checks");
  w.Add({{u"content", T(u"不符合数据检查模板")}, {u"errorcount", N(481)}, {u"rowcount", N(3000)}});
  w.Add({{u"content", T(u"没有数据")},
         {u"isbright", N(0)},
         {u"rowcount", N(0)},
         {u"errorcount", N(0)}});
  w.Add({{u"content", T(u"年龄与文化程度不符")}, {u"errorcount", N(3)}, {u"rowcount", N(40)}});
  ExpectGolden(w, "d_checks");
}

TEST_F(ViewsRenderTest, FindingColourFollowsIsbrightPerRow) {
  struct Case {
    std::optional<double> isbright;
    // The expected CSS colour: rgb(2,90,187) is #025abb in hexadecimal.
    const char* color;
  } cases[] = {{1, "#025abb"}, {0, "#000000"}, {2, "#000000"}, {std::nullopt, "#000000"}};
  for (const Case& c : cases) {
    ViewWindow w(u"d_checks");
    Row row = {{u"content", T(u"姓名不能为空")}, {u"errorcount", N(1)}, {u"rowcount", N(4)}};
    w.Add(row);
    // Null is written explicitly, since a row left alone would keep its initial 1 and come out
    // blue.
    w.dw_1->engine().SetItem(1, u"isbright",
                             c.isbright ? N(*c.isbright) : Value::Null(pb::Kind::Number));
    const std::string page = pb::ui::RenderPage(w);
    // The three shown values of the row: its message, its count and its share.
    for (const char* text : {">姓名不能为空<", ">1<", ">25.00%<"}) {
      // The angle brackets in the searched text make it match a whole element's content, so ">1<"
      // can't hit a digit inside another number. The share is 1/4 = 25.00%.
      const auto at = page.find(text);
      ASSERT_NE(at, std::string::npos) << text;
      // Searches backwards for the nearest "color:" before the text, then skips its 6 characters
      // and takes the 7 of "#rrggbb". This counts on the text colour being the last such property
      // ahead of the text, as "background-color:" would match too.
      const auto style = page.rfind("color:", at);
      EXPECT_EQ(page.substr(style + 6, 7), c.color)
          << text << " isbright " << (c.isbright ? *c.isbright : -1);
    }
  }
}

// A freeform object, so one row with all nine columns fills the whole report.
TEST_F(ViewsRenderTest, StatisticsReport) {
  ViewWindow w(u"d_dorvexcount");
  w.Add({{u"issave1", L(1042)},
         {u"idcard1", L(3)},
         {u"idcard2", L(10)},
         {u"personname", L(1)},
         {u"sex", L(2)},
         {u"issave2", L(1321)},
         {u"rprname", L(9)},
         {u"vote", T(u"信息完整")},
         {u"idcard3", L(4)}});
  ExpectGolden(w, "d_dorvexcount");
}

// The line break inside the note has to survive into the page.
TEST_F(ViewsRenderTest, Note) {
  ViewWindow w(u"d_querynote");
  w.Add({{u"note", T(u"户籍地址与居住地址不一致的人口，需核实后修改。\r\n第二行说明。")}});
  ExpectGolden(w, "d_querynote");
}

TEST_F(ViewsRenderTest, PendingItems) {
  ViewWindow w(u"d_waitdeal");
  w.Add({{u"cat", T(u"民政服务")}, {u"cname", T(u"低保家庭")}, {u"rowcount", N(7)}});
  w.Add({{u"cat", T(u"民政服务")}, {u"cname", T(u"低保复审")}, {u"rowcount", N(2)}});
  w.Add({{u"cat", T(u"社区事务")}, {u"cname", T(u"居民事务")}, {u"rowcount", N(0)}});
  ExpectGolden(w, "d_waitdeal");
}

TEST_F(ViewsRenderTest, PendingCategories) {
  ViewWindow w(u"d_dealitem");
  w.Add({{u"content", T(u"临时保存记录数")}, {u"rowcount", N(12)}});
  w.Add({{u"content", T(u"到期未复审")}, {u"rowcount", N(3)}});
  ExpectGolden(w, "d_dealitem");
}

// The rows are put in by hand, so no database or SELECT is involved and they stay in the order
// added.
TEST_F(ViewsRenderTest, CheckItemLoader) {
  ViewWindow w(u"d_dorvex");
  w.Add({{u"ts_sysinfo_sysname", T(u"人口管理")}, {u"ts_sysinfo_disptitle", T(u"人口基本信息")}});
  w.Add({{u"ts_sysinfo_sysname", T(u"人口管理")}, {u"ts_sysinfo_disptitle", T(u"户籍信息")}});
  w.Add({{u"ts_sysinfo_sysname", T(u"选举管理")}, {u"ts_sysinfo_disptitle", T(u"选民登记")}});
  ExpectGolden(w, "d_dorvex");
}

TEST_F(ViewsRenderTest, TemplateListHasNothingToShow) {
  // The template list is never shown: it places no object, so only the control's page is drawn.
  ViewWindow w(u"d_querylesslist");
  w.Add({{u"queryname", T(u"户籍地址不一致")}, {u"isshow", L(1)}});
  w.Add({{u"queryname", T(u"联系电话为空")}, {u"isshow", L(1)}});
  ExpectGolden(w, "d_querylesslist");
  // Checked apart from the golden page, so a regenerated golden file can't hide a template name
  // that starts to appear.
  EXPECT_EQ(pb::ui::RenderPage(w).find("户籍地址不一致"), std::string::npos);
}

// The first list gets just isshow and shows text built from it; the form's pc is a real number
// column and is set directly.
TEST_F(ViewsRenderTest, BatchLists) {
  ViewWindow list(u"d_selectquerypc");
  list.Add({{u"isshow", L(1)}});
  list.Add({{u"isshow", L(2)}});
  list.Add({{u"isshow", L(5)}});
  ExpectGolden(list, "d_selectquerypc");
  ViewWindow form(u"d_selectquerypc_list");
  form.Add({{u"pc", N(5)}});
  ExpectGolden(form, "d_selectquerypc_list");
}

}  // namespace
}  // namespace quality
