// Tests of the check window's layout: every worked example as numbers, read back through the
// property recorder, and the guards of the two divisions.
#include "quality/frame/check_layout.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/client/ui/uo_button.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkwindow/test_checkwindow_db.h"

namespace quality {
namespace {

using pb::Value;

// Lays out the check window at chosen sizes and compares the property writes this causes with
// fixed numbers. Layout clears the runtime's recorder, records a single resize call and folds the
// writes into a map, which ExpectNumbers then checks key by key. The fixture opens a database and
// a window before each test, so control sizes start from the same state. Two tests go around that
// path: one resizes a window that was never opened, the other calls LayoutCheckFrame directly.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::OpenFixtureDatabase(), "");
    s = testing::OpenCheckWindow();
    ASSERT_NE(s.window, nullptr);
  }
  // Lays out for (w, h) and returns the last value the recorder saw per "control.property".
  std::map<std::u16string, Value> Layout(int w, int h) {
    // Clearing first keeps earlier writes out of the map. The writes stay readable after Stop,
    // which the redraw test relies on.
    rt->recorder().Clear();
    rt->recorder().Start();
    EXPECT_EQ(s.window->resize(w, h), 0);
    rt->recorder().Stop();
    std::map<std::u16string, Value> last;
    for (const pb::ui::PropertyWrite& p : rt->recorder().writes()) {
      last[p.object + u"." + p.property] = p.value;
    }
    return last;
  }
  // Declared before the session so that it is destroyed after it; the window in the session needs
  // a live runtime.
  pb::ui::ScopedRuntime rt;
  testing::CheckWindowSession s;
};

struct Expect {
  std::u16string_view key;
  int value;
};

void ExpectNumbers(const std::map<std::u16string, Value>& got, std::initializer_list<Expect> want) {
  for (const Expect& e : want) {
    SCOPED_TRACE(std::string(e.key.begin(), e.key.end()));
    const auto it = got.find(std::u16string(e.key));
    // A control the layout never wrote fails here instead of passing silently. ASSERT leaves only
    // this helper, so the calling test goes on.
    ASSERT_NE(it, got.end());
    EXPECT_EQ(it->second.AsDouble(), e.value);
  }
}

// The list height follows (1500 - 100) * 828 / (828 + 868) = 683 and its width (3000 - 100) * 2007
// / (2007 + 1646) = 1593, both truncated. The rest chains from these: gb_1.height is 683 + 85 =
// 768, dw_detail.height is 683 - 500 = 183. cb_check.x, 2686, lies beyond the narrowed
// dw_content's right edge at 2165, so the button is aligned before dw_dorvexcount takes its 800.
TEST_F(LayoutTest, BothRulesShrink) {
  const auto got = Layout(3000, 1500);
  ExpectNumbers(got, {{u"dw_head.x", 47},         {u"dw_head.y", 93},
                      {u"dw_head.width", 1593},   {u"dw_head.height", 683},
                      {u"gb_1.width", 1628},      {u"gb_1.height", 768},
                      {u"gb_2.x", 1675},          {u"gb_2.width", 1305},
                      {u"gb_2.height", 768},      {u"dw_detail.x", 1695},
                      {u"dw_detail.y", 93},       {u"dw_detail.width", 1270},
                      {u"dw_detail.height", 183}, {u"dw_note.x", 1695},
                      {u"dw_note.y", 276},        {u"dw_note.width", 1270},
                      {u"dw_note.height", 500},   {u"gb_4.y", 811},
                      {u"gb_4.width", 2953},      {u"hpb_1.x", 47},
                      {u"hpb_1.y", 876},          {u"hpb_1.width", 2099},
                      {u"st_1.x", 2166},          {u"st_1.y", 866},
                      {u"sle_degree.x", 2424},    {u"sle_degree.y", 854},
                      {u"cb_check.x", 2686},      {u"cb_check.y", 848},
                      {u"gb_3.y", 974},           {u"gb_3.width", 2953},
                      {u"gb_3.height", 506},      {u"dw_content.x", 47},
                      {u"dw_content.y", 1039},    {u"dw_content.width", 2118},
                      {u"dw_content.height", 426}, {u"dw_dorvexcount.x", 2165},
                      {u"dw_dorvexcount.y", 1039}, {u"dw_dorvexcount.width", 800},
                      {u"dw_dorvexcount.height", 426}});
  for (std::u16string_view k : {u"dw_head.hscrollbar", u"dw_head.hsplitscroll",
                                u"dw_detail.hscrollbar", u"dw_detail.hsplitscroll"}) {
    EXPECT_EQ(got.at(std::u16string(k)), Value::Bool(true));
  }
}

// Here 2000 - 100 exceeds 828 + 868, so the list height stays at 828 instead of growing. The list
// also keeps its 2007 width and needs no scrollbar, while dw_detail, at 1556, is below its base of
// 1646 and gets one.
TEST_F(LayoutTest, BothRulesKeepTheBaseSizes) {
  const auto got = Layout(3700, 2000);
  ExpectNumbers(got, {{u"dw_head.width", 2007}, {u"dw_head.height", 828},
                      {u"dw_detail.width", 1556}, {u"dw_detail.height", 328},
                      {u"gb_3.height", 861}, {u"dw_content.width", 2818},
                      {u"dw_content.height", 781}});
  EXPECT_EQ(got.at(u"dw_head.hscrollbar"), Value::Bool(false));
  EXPECT_EQ(got.at(u"dw_head.hsplitscroll"), Value::Bool(false));
  EXPECT_EQ(got.at(u"dw_detail.hscrollbar"), Value::Bool(true));
  EXPECT_EQ(got.at(u"dw_detail.hsplitscroll"), Value::Bool(true));
}

// Height starts shrinking at 1795: 1695 * 828 / 1696 gives 827. Width has a band instead: from
// 3553 to 3753 the list keeps 2007, and at 3552 it drops straight to 3452 * 2007 / 3653 = 1896. A
// size of 0 is not clamped, so the results go negative, truncated toward zero, while the fixed 500
// and 800 stay.
TEST_F(LayoutTest, RuleBoundaries) {
  const struct {
    int w, h;
    std::u16string_view key;
    int value;
  } cases[] = {
      {3700, 1796, u"dw_head.height", 828}, {3700, 1795, u"dw_head.height", 827},
      {3553, 2000, u"dw_head.width", 2007}, {3753, 2000, u"dw_head.width", 2007},
      {3552, 2000, u"dw_head.width", 1896}, {3754, 2000, u"dw_head.width", 2007},
      {0, 0, u"dw_head.height", -48},       {0, 0, u"dw_head.width", -54},
      {0, 0, u"dw_note.height", 500},       {0, 0, u"dw_dorvexcount.width", 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    ExpectNumbers(Layout(c.w, c.h), {{c.key, c.value}});
  }
}

TEST_F(LayoutTest, RunsEveryRowWithRedrawOffAndLeavesTheWindowSize) {
  Layout(0, 0);
  const auto& writes = rt->recorder().writes();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front().object, u"w_dorvex");
  EXPECT_EQ(writes.front().property, u"redraw");
  EXPECT_EQ(writes.front().value, Value::Bool(false));
  EXPECT_EQ(writes.back().object, u"w_dorvex");
  EXPECT_EQ(writes.back().value, Value::Bool(true));
  // 45 layout writes plus the redraw switched off before them and on again after them.
  EXPECT_EQ(writes.size(), 45u + 2u);
  EXPECT_EQ(s.window->Width(), 3465);
  EXPECT_EQ(s.window->Height(), 2060);
  for (const pb::ui::PropertyWrite& p : writes) {
    EXPECT_NE(p.object, u"tab_1");
    EXPECT_NE(p.object, u"dw_queryless");
  }
}

TEST_F(LayoutTest, TheResizeEventLaysOutAndTheSameSizeGivesTheSameGeometry) {
  const auto first = Layout(3000, 1500);
  rt->recorder().Clear();
  rt->recorder().Start();
  s.window->UserResize(3000, 1500);
  rt->recorder().Stop();
  std::map<std::u16string, Value> again;
  for (const pb::ui::PropertyWrite& p : rt->recorder().writes()) {
    if (p.object != u"w_dorvex") again[p.object + u"." + p.property] = p.value;
  }
  for (const auto& [key, value] : again) EXPECT_EQ(first.at(key), value);
  // The two redraw writes share one key in the map, hence a difference of one.
  EXPECT_EQ(again.size() + 1, first.size());  // first also holds the window's redraw
}

// A zero sum of base sizes would divide by zero, so the current size is returned instead. The pair
// -5 and 3 shows that a negative sum is treated alike.
TEST_F(LayoutTest, BaseSumsOfZeroLeaveTheListSizeAsItIs) {
  w_dorvex w;  // never opened: no base sizes recorded
  EXPECT_EQ(w.resize(3000, 1500), 0);
  EXPECT_EQ(w.dw_head->Height(), 828);
  EXPECT_EQ(w.dw_head->Width(), 2007);
  EXPECT_EQ(w.gb_1->Height(), 828 + 85);
  EXPECT_EQ(w.dw_detail->Height(), 828 - 500);
  EXPECT_EQ(HeadHeight({}, 1500, 17), 17);
  EXPECT_EQ(HeadWidth({0, 0, 828, 868}, 3000, 19), 19);
  EXPECT_EQ(HeadWidth({-5, 3, 0, 0}, 3000, 19), 19);
}

// Moved anchors must carry through: gb_4.y becomes 10 + 828 + 85 + 15 = 938, and gb_3.y 938 + 200
// + 15 = 1153. Hard-coded positions would fail here.
TEST_F(LayoutTest, TheSharedRowsReadTheirAnchorsFromTheControls) {
  w_dorvex& w = *s.window;
  w.gb_1->SetX(100);
  w.gb_1->SetY(10);
  w.gb_3->SetX(40);
  w.gb_4->SetHeight(200);
  w.cb_check->SetWidth(300);
  LayoutCheckFrame({w.dw_head, w.gb_1, w.gb_2, w.dw_detail, w.gb_4, w.hpb_1, w.st_1,
                    w.sle_degree, w.cb_check, w.gb_3, w.dw_content},
                   {2007, 1646, 828, 868}, 3700, 2000);
  EXPECT_EQ(w.dw_head->X(), 120);
  EXPECT_EQ(w.dw_head->Y(), 75);
  EXPECT_EQ(w.gb_4->Y(), 10 + 828 + 85 + 15);
  EXPECT_EQ(w.gb_3->Y(), w.gb_4->Y() + 200 + 15);
  EXPECT_EQ(w.gb_3->Width(), 3700 - 40 - 20);
  EXPECT_EQ(w.cb_check->X(), w.dw_content->X() + w.dw_content->Width() - 300);
  // Rows 1 to 31 only: the splits belong to the window.
  EXPECT_EQ(w.dw_detail->Height(), 828);
}

}  // namespace
}  // namespace quality
