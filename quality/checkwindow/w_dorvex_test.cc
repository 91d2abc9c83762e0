// Tests of the check window's creation, open and close scripts, the check button's wiring and
// its opening through the client's module menu.
#include "quality/checkwindow/w_dorvex.h"

#include <gtest/gtest.h>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkwindow/test_checkwindow_db.h"

namespace quality {
namespace {

using client::uo_toolbar;
using pb::Value;

class CheckWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testing::OpenFixtureDatabase(), ""); }
  // The bound script outlives a test because it is held once for the whole process, and the one
  // bound in the button test captures that test's locals by reference. Unbinding here keeps a
  // later test's click from running it.
  void TearDown() override { BindCheckRun(nullptr); }
  // As a member, the runtime exists before SetUp runs and is destroyed only after TearDown, so
  // windows opened in a test body have a current runtime throughout.
  pb::ui::ScopedRuntime rt;
};

// The window is constructed but not opened, so the numbers are the ones the constructor sets,
// before the open script or a layout can change them. The first three rows are the window's own
// controls and the other twelve come from the frame, which pins the creation order as well.
TEST_F(CheckWindowTest, CreatesTheFifteenControlsInOrderWithTheirDesignValues) {
  w_dorvex w;
  struct Design {
    std::u16string_view name, kind;
    int x, y, width, height, tab_order;
  };
  const Design design[] = {
      {u"dw_note", u"datawindow", 1806, 648, 1591, 264, 30},
      {u"dw_dorvexcount", u"datawindow", 2510, 1168, 882, 220, 30},
      {u"dw_queryless", u"datawindow", 1915, 1668, 686, 400, 30},
      {u"dw_detail", u"datawindow", 1801, 92, 1646, 544, 20},
      {u"cb_check", u"uo_button", 2903, 980, 279, 96, 30},
      {u"hpb_1", u"hprogressbar", 64, 1008, 2299, 48, 0},
      {u"sle_degree", u"singlelineedit", 2642, 988, 242, 84, 20},
      {u"st_1", u"statictext", 2400, 1004, 238, 48, 0},
      {u"dw_content", u"datawindow", 50, 1164, 3378, 868, 20},
      {u"gb_4", u"groupbox", 27, 944, 3419, 148, 100},
      {u"gb_2", u"groupbox", 1774, 28, 1673, 912, 20},
      {u"gb_3", u"groupbox", 27, 1104, 3419, 948, 110},
      {u"tab_1", u"uo_tab", 27, 1096, 3419, 956, 10},
      {u"dw_head", u"datawindow", 50, 92, 2007, 828, 10},
      {u"gb_1", u"groupbox", 27, 28, 1728, 912, 10},
  };
  ASSERT_EQ(w.controls().size(), 15);
  for (int i = 0; i < 15; ++i) {
    const Design& d = design[i];
    // At counts from 1 while the array counts from 0: design[0], dw_note, is compared with At(1).
    const pb::ui::Control* c = w.controls().At(i + 1);
    // Copying each char16_t into a char is enough for the trace, since the control names are plain
    // ASCII.
    SCOPED_TRACE(std::string(d.name.begin(), d.name.end()));
    EXPECT_EQ(c->name(), d.name);
    EXPECT_EQ(c->ClassName(), d.kind);
    EXPECT_EQ(c->X(), d.x);
    EXPECT_EQ(c->Y(), d.y);
    EXPECT_EQ(c->Width(), d.width);
    EXPECT_EQ(c->Height(), d.height);
    EXPECT_EQ(c->TabOrder(), d.tab_order);
  }
  EXPECT_EQ(w.dw_note->DataObject(), u"d_querynote");
  EXPECT_EQ(w.dw_dorvexcount->DataObject(), u"d_dorvexcount");
  EXPECT_EQ(w.dw_queryless->DataObject(), u"d_querylesslist");
  EXPECT_EQ(w.dw_detail->DataObject(), u"d_checks");
  EXPECT_EQ(w.dw_head->DataObject(), u"d_tables");
  EXPECT_TRUE(w.dw_content->DataObject().empty());
  EXPECT_FALSE(w.tab_1->Visible());
  EXPECT_FALSE(w.dw_queryless->Visible());
  EXPECT_TRUE(w.sle_degree->DisplayOnly());
  EXPECT_EQ(w.st_1->Text(), u"合格率：");
  EXPECT_EQ(w.st_1->font().size, 10);
  EXPECT_EQ(w.st_1->font().charset, 134);
  EXPECT_EQ(w.gb_1->Text(), u"检查项目");
  EXPECT_EQ(w.gb_3->Text(), u"不合格记录：");
  EXPECT_EQ(w.gb_3->font().charset, 0);
  EXPECT_EQ(w.cb_check->GetProperty(u"picturename"), Value::Text(u"bmp\\cb_Check.bmp"));
  // This is the value at creation. Once the window is open the maximum follows the item list,
  // which the open test checks as 3 for three items.
  EXPECT_EQ(w.hpb_1->MaxPosition(), 4);
  EXPECT_EQ(w.Width(), 3465);
  EXPECT_EQ(w.Height(), 2060);
  EXPECT_EQ(w.Type(), pb::ui::WindowType::Popup);
  EXPECT_EQ(w.State(), pb::ui::WindowState::Maximized);
  EXPECT_TRUE(w.Title().empty());
}

TEST_F(CheckWindowTest, OpenLoadsTheItemsWithZeroCountsAndSetsTheToolbar) {
  const testing::CheckWindowSession s = testing::OpenCheckWindow();
  ASSERT_NE(s.window, nullptr);
  w_dorvex& w = *s.window;
  const pb::DwEngine& head = w.dw_head->engine();
  // The item with isshow 0 counts too, so 101, 102 and 103 all appear, in that order.
  ASSERT_EQ(head.RowCount(), 3);
  const double ids[] = {101, 102, 103};
  for (long r = 1; r <= 3; ++r) {
    EXPECT_EQ(head.GetItemNumber(r, u"nameorder"), Value::Number(ids[r - 1]));
    EXPECT_EQ(head.GetItemNumber(r, u"catorder"), Value::Number(10));
    EXPECT_EQ(head.GetItemString(r, u"cat"), Value::Text(u"人口"));
    EXPECT_EQ(head.GetItemNumber(r, u"rowcount"), Value::Number(0));
    EXPECT_EQ(head.GetItemNumber(r, u"errorcount"), Value::Number(0));
    EXPECT_TRUE(head.GetItemString(r, u"querycondition").is_null());
    EXPECT_EQ(head.GetDisplayText(r, u"rowcount1"), u"0");
    // With both counts at 0 the rate must still come out as a number, not as an empty text or a
    // division error.
    EXPECT_EQ(head.GetDisplayText(r, u"compute_2"), u"0.00%");
  }
  // The blanks around the name are part of the expected value, so loading must not trim it.
  EXPECT_EQ(head.GetItemString(2, u"ename"), Value::Text(u" thing "));
  EXPECT_EQ(head.GetItemString(3, u"cname"), Value::Text(u"隐藏事物"));
  EXPECT_EQ(head.Describe(u"DataWindow.ReadOnly"), u"yes");

  EXPECT_EQ(w.dw_detail->DataObject(), u"d_checks");
  EXPECT_EQ(w.dw_detail->engine().RowCount(), 0);
  EXPECT_EQ(w.dw_detail->engine().Describe(u"DataWindow.ReadOnly"), u"yes");
  EXPECT_TRUE(w.dw_detail->redraw());
  EXPECT_EQ(w.hpb_1->Position(), 0);
  EXPECT_EQ(w.hpb_1->MaxPosition(), 3);
  // These are the design sizes from the creation test: dw_head 2007 by 828, dw_detail 1646 wide,
  // dw_content 868 high. They have to be recorded before a layout resizes the controls, or later
  // layouts would start from the wrong base.
  EXPECT_EQ(w.il_originalw_head, 2007);
  EXPECT_EQ(w.il_originalw_detail, 1646);
  EXPECT_EQ(w.il_originalh_head, 828);
  EXPECT_EQ(w.il_originalh_content, 868);
  EXPECT_TRUE(w.ib_notdo);
  // The object behind id_content is there from the open on, but it carries no definition until an
  // item's records are opened.
  ASSERT_NE(w.id_content, nullptr);
  EXPECT_EQ(w.id_content->definition(), nullptr);
  EXPECT_EQ(w.dw_dorvexcount->engine().RowCount(), 1);
  EXPECT_EQ(w.dw_note->engine().RowCount(), 1);
  EXPECT_TRUE(w.sle_degree->Text().empty());
  EXPECT_EQ(w.tab_1->SelectedTab(), 0);
  EXPECT_EQ(w.il_now, 0);
  EXPECT_EQ(w.il_pc, 0);

  // The vectors are compared element by element, so the order of the nine calls is fixed as well
  // as their values. Only p_close is switched on.
  const std::vector<uo_toolbar::Call> want = {
      {u"p_retrieve", false}, {u"p_add", false},    {u"p_modify", false},
      {u"p_del", false},      {u"p_setshow", false}, {u"p_preview", false},
      {u"p_sorter", false},   {u"p_filter", false},  {u"p_close", true}};
  EXPECT_EQ(s.frame->dw_tool->calls(), want);
}

// Both windows are sheets of the same frame. The values are written to the first after the second
// has opened, so a variable shared between them would show up in the second as 7 or false.
TEST_F(CheckWindowTest, TwoWindowsEachHaveTheirOwnState) {
  const testing::CheckWindowSession a = testing::OpenCheckWindow();
  w_dorvex* b = pb::ui::OpenSheet<w_dorvex>(*a.frame).get();
  ASSERT_NE(b, nullptr);
  a.window->il_issavecount = 7;
  a.window->ib_notdo = false;
  EXPECT_EQ(b->il_issavecount, 0);
  EXPECT_TRUE(b->ib_notdo);
  EXPECT_NE(a.window->id_content.get(), b->id_content.get());
}

TEST_F(CheckWindowTest, CloseWithoutCurrentPageDisablesEightButtons) {
  const testing::CheckWindowSession s = testing::OpenCheckWindow();
  // Drops the nine calls made by the open script, so that the comparison below sees only what
  // closing adds.
  s.frame->dw_tool->ClearCalls();
  pb::ui::Close(*s.window);
  const std::vector<uo_toolbar::Call> want = {
      {u"p_preview", false}, {u"p_retrieve", false}, {u"p_add", false},    {u"p_del", false},
      {u"p_setshow", false}, {u"p_filter", false},   {u"p_sorter", false}, {u"p_modify", false}};
  EXPECT_EQ(s.frame->dw_tool->calls(), want);
  // Closing makes no call for p_close, so the button keeps the enabled state the open script gave
  // it.
  EXPECT_TRUE(s.frame->dw_tool->IsEnabled(u"p_close"));
}

TEST_F(CheckWindowTest, CloseWithCurrentPageHandsTheToolbarToIt) {
  const testing::CheckWindowSession s = testing::OpenCheckWindow();
  w_dorvex& w = *s.window;
  // Opening the first item's drill-down page makes it the client's current page, and that selects
  // the other branch of the close script.
  w.wf_open(1);
  ASSERT_TRUE(client::guo_tabpg_now.IsValid());
  int refreshed = 0;
  // The counter runs alongside the page's own handling of the event, whose toolbar calls are still
  // expected below. It must be attached before the close, and it ends at 1 only if the close
  // triggers the refresh exactly once.
  client::guo_tabpg_now->On(u"ue_refreshtab", [&](pb::ui::EventContext&) -> long {
    ++refreshed;
    return 0;
  });
  s.frame->dw_tool->ClearCalls();
  pb::ui::Close(w);
  EXPECT_EQ(refreshed, 1);
  // Only the page's own refresh: its status "0010100100000" switches p_modify, p_setshow and
  // p_filter off and the rest on.
  const std::vector<uo_toolbar::Call> want = {
      {u"p_retrieve", true}, {u"p_add", true},      {u"p_modify", false}, {u"p_del", true},
      {u"p_setshow", false}, {u"p_preview", true},  {u"p_sorter", true},  {u"p_filter", false}};
  EXPECT_EQ(s.frame->dw_tool->calls(), want);
}

TEST_F(CheckWindowTest, CheckButtonRunsTheClientsHandlingThenTheCheckRun) {
  const testing::CheckWindowSession s = testing::OpenCheckWindow();
  std::vector<std::u16string> order;
  // Recording has to start before the click, or the script below would find no cb_check event and
  // report the wrong order.
  rt->recorder().Start();
  BindCheckRun([&](w_dorvex& w) {
    // At the moment the run starts, an entry for the click in the recorder means that the button's
    // own handling has already happened.
    order.push_back(rt->recorder().Of(u"cb_check", u"clicked").empty() ? u"run first"
                                                                         : u"button first");
    w.sle_degree->SetText(u"50.00");
  });
  // The script wired to the button returns 0, so the 1 expected here does not come from it.
  EXPECT_EQ(s.window->cb_check->Click(), 1);
  // One entry in the list also shows that the click ran the bound script once, not twice.
  EXPECT_EQ(order, std::vector<std::u16string>{u"button first"});
  EXPECT_EQ(s.window->sle_degree->Text(), u"50.00");
}

TEST_F(CheckWindowTest, OpensThroughTheModuleMenu) {
  // The menu opens the window by its class name, so the class must be registered before wf_open is
  // called.
  RegisterCheckWindow();
  // The frame is opened directly, without OpenCheckWindow, so the only check window that can be
  // found below is the one the menu entry 106 opened.
  pb::ui::Ref<client::w_main> frame = pb::ui::Open<client::w_main>();
  ASSERT_TRUE(frame.IsValid());
  EXPECT_EQ(frame->wf_open(u"106"), 1);
  pb::ui::Ref<w_dorvex> w = frame->last_opened().As<w_dorvex>();
  ASSERT_TRUE(w.IsValid());
  EXPECT_TRUE(w->IsOpen());
  EXPECT_EQ(w->ParentWindow().get(), frame.get());
  EXPECT_EQ(w->dw_head->engine().RowCount(), 3);
}

}  // namespace
}  // namespace quality
