// The bulk-correction popup menu: the item tree of a new menu, which items can be clicked,
// where the two corrections post their events, and that nothing happens without a sheet.
#include "quality/validators/m_check_pop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/client/ui/corrections.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_window.h"

namespace quality {
namespace {

using pb::ui::Menu;
using pb::ui::Ref;
using pb::ui::Window;

// Expected state of one item on a new menu. `enabled` and `has_clicked` are independent: the
// separator is enabled but has no clicked event, while the other items have one and start
// disabled.
struct ItemRow {
  std::u16string_view name;
  std::u16string_view text;
  bool enabled;
  bool has_clicked;
};

// Rows are compared with the menu by index, so their order is part of what is tested. An item
// added to or moved in the menu needs the same change here.
constexpr ItemRow kItemRows[] = {
    {u"m_xm_blank", u"去掉姓名中空格", false, true},
    {u"m_sfzh_x", u"修改身份证号末位x为X", false, true},
    {u"m_-", u"-", true, false},
    {u"m_whjt_pxsj", u"批量修改五好家庭评选时间、评选级别", false, true},
    {u"m_wsjt_pxsj", u"批量修改卫生家庭评选时间", false, true},
    {u"m_jsh_pxsj", u"批量修改节水户评选时间", false, true},
    {u"m_wmly_pxsj", u"批量修改文明楼院评选时间、评选级别", false, true},
    {u"m_wsly_pxsj", u"批量修改卫生楼院评选时间、评选级别", false, true},
};

// The tree is checked from the top down. Each size is asserted before it is indexed, so a missing
// item ends the test instead of reading past the item list.
TEST(ValidatorMenu, NewMenuShowsEightItemsUnderTheTopItem) {
  pb::ui::ScopedRuntime rt;
  const m_check_pop menu;
  EXPECT_EQ(menu.ClassName(), u"m_check_pop");
  EXPECT_EQ(menu.Text(), u"");
  ASSERT_EQ(menu.Item().size(), 1u);
  const Menu& top = *menu.Item()[0];
  EXPECT_EQ(&top, &menu.m_dorvex());
  EXPECT_EQ(top.name(), u"m_dorvex");
  EXPECT_EQ(top.Text(), u"数据质量检查");
  EXPECT_TRUE(top.Enabled());
  EXPECT_TRUE(top.Visible());
  EXPECT_FALSE(top.HasEvent(u"clicked"));
  ASSERT_EQ(top.Item().size(), std::size(kItemRows));
  for (std::size_t i = 0; i < std::size(kItemRows); ++i) {
    const ItemRow& want = kItemRows[i];
    const Menu& item = *top.Item()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(item.name(), want.name);
    EXPECT_EQ(item.Text(), want.text);
    EXPECT_EQ(item.Enabled(), want.enabled);
    EXPECT_TRUE(item.Visible());
    EXPECT_TRUE(item.Item().empty());
    EXPECT_EQ(item.HasEvent(u"clicked"), want.has_clicked);
  }
}

// A client frame with sheets whose correction events count what they receive.
class ValidatorMenuOverSheets : public ::testing::Test {
 protected:
  // The frame is an MDI window because the corrections ask the menu's parent for its active sheet.
  // The menu is already built when this body runs, so only the attachment is left to do.
  ValidatorMenuOverSheets() {
    frame_ = Ref<Window>(&pb::ui::OpenWindow(
        std::make_unique<Window>(u"w_main", pb::ui::WindowType::MDI)));
    menu_.SetParentWindow(frame_.get());
  }

  // Opens a sheet that logs "<sheet>:<event>" for the two correction events.
  Ref<Window> OpenSheet(std::u16string name, bool with_events = true) {
    Ref<Window> sheet = pb::ui::OpenSheet<Window>(*frame_, name);
    if (with_events) {
      for (const std::u16string_view ev : {u"ue_xm_blank", u"ue_sfzh_x"}) {
        // The handler outlives this loop, so it captures `name` and `ev` by value. `ev` is a view,
        // but it points at a string literal and stays valid. Through `this` all sheets write to
        // one log, which therefore shows both the receiver and the order of events.
        sheet->On(ev, [this, name, ev](pb::ui::EventContext& ctx) -> long {
          EXPECT_TRUE(ctx.args.empty());
          log_.push_back(name + u":" + std::u16string(ev));
          return 0;
        });
      }
    }
    return sheet;
  }

  // Looks an item up by name from the menu's root, although the items sit one level below the top
  // item. The reference points into `menu_`.
  Menu& Item(std::u16string_view name) {
    Menu* m = menu_.Find(name);
    EXPECT_NE(m, nullptr);
    return *m;
  }

  // Declared first so that the runtime exists before any window or menu is made and, as members
  // are destroyed in reverse order, goes away after them.
  pb::ui::ScopedRuntime rt_;
  Ref<Window> frame_;
  m_check_pop menu_;
  std::vector<std::u16string> log_;
};

// A refused click returns -1 and must queue nothing. The queue is counted before it is run, since
// running it would hide a wrongly posted event.
TEST_F(ValidatorMenuOverSheets, DisabledItemCannotBeClicked) {
  OpenSheet(u"w_person");
  EXPECT_EQ(Item(u"m_xm_blank").Click(), -1);
  EXPECT_EQ(Item(u"m_sfzh_x").Click(), -1);
  EXPECT_EQ(rt_->posted_count(), 0u);
  rt_->RunPostedUntilIdle();
  EXPECT_TRUE(log_.empty());
}

// Three clicks must give three queued events, so repeated posts of the same event are not merged.
// The handlers run only when the queue is drained, in click order.
TEST_F(ValidatorMenuOverSheets, CorrectionsPostToTheActiveSheetAfterTheClick) {
  OpenSheet(u"w_person");
  OpenSheet(u"w_family");  // opened last: the active sheet
  Item(u"m_xm_blank").SetEnabled(true);
  Item(u"m_sfzh_x").SetEnabled(true);

  EXPECT_EQ(Item(u"m_xm_blank").Click(), 1);
  EXPECT_EQ(Item(u"m_xm_blank").Click(), 1);
  EXPECT_EQ(Item(u"m_sfzh_x").Click(), 1);
  EXPECT_TRUE(log_.empty()) << "posted, not triggered";
  EXPECT_EQ(rt_->posted_count(), 3u);

  rt_->RunPostedUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::u16string>{u"w_family:ue_xm_blank", u"w_family:ue_xm_blank",
                                               u"w_family:ue_sfzh_x"}));
}

// The target sheet is looked up when the item is clicked, not when the menu is built or attached,
// so activating `w_person` first is enough to redirect the post.
TEST_F(ValidatorMenuOverSheets, ActivatingAnotherSheetRedirectsThePost) {
  Ref<Window> person = OpenSheet(u"w_person");
  OpenSheet(u"w_family");
  ASSERT_EQ(person->Activate(), 1);
  Item(u"m_sfzh_x").SetEnabled(true);
  Item(u"m_sfzh_x").Click();
  rt_->RunPostedUntilIdle();
  EXPECT_EQ(log_, std::vector<std::u16string>{u"w_person:ue_sfzh_x"});
}

// The choice is queued before PopMenu, which then takes it as the user's pick. The log ends with
// one entry because the second pick names an item that was never enabled.
TEST_F(ValidatorMenuOverSheets, PoppedUpMenuPostsThePickedCorrection) {
  OpenSheet(u"w_person");
  Item(u"m_xm_blank").SetEnabled(true);
  rt_->QueueMenuChoice(u"m_xm_blank");
  EXPECT_EQ(menu_.m_dorvex().PopMenu(100, 200), 1);
  rt_->QueueMenuChoice(u"m_sfzh_x");  // still disabled: the pick does nothing
  menu_.m_dorvex().PopMenu(100, 200);
  rt_->RunPostedUntilIdle();
  EXPECT_EQ(log_, std::vector<std::u16string>{u"w_person:ue_xm_blank"});
}

// Goes through the ways a click can find no receiver. Click still returns 1 in each, because the
// item is enabled and its action runs; the action just ends without effect.
TEST_F(ValidatorMenuOverSheets, NothingHappensWithoutASheetThatListens) {
  Item(u"m_xm_blank").SetEnabled(true);
  Item(u"m_sfzh_x").SetEnabled(true);
  // No sheet open.
  EXPECT_EQ(Item(u"m_xm_blank").Click(), 1);
  EXPECT_EQ(rt_->posted_count(), 0u);
  // A sheet without the events.
  OpenSheet(u"w_plain", false);
  EXPECT_EQ(Item(u"m_sfzh_x").Click(), 1);
  // Draining here also clears whatever the click on the plain sheet queued, so the zero count at
  // the end speaks only for the two clicks that follow.
  rt_->RunPostedUntilIdle();
  EXPECT_TRUE(log_.empty());
  // A parent that is no frame.
  Ref<Window> single = Ref<Window>(&pb::ui::OpenWindow(std::make_unique<Window>(u"w_single")));
  menu_.SetParentWindow(single.get());
  EXPECT_EQ(Item(u"m_xm_blank").Click(), 1);
  // A parent window that has closed.
  pb::ui::Close(*single);
  // The menu is still attached to the closed window. The action checks the parent reference before
  // using it, so it returns early.
  EXPECT_EQ(Item(u"m_xm_blank").Click(), 1);
  EXPECT_EQ(rt_->posted_count(), 0u);
}

TEST_F(ValidatorMenuOverSheets, BatchChangesAndSeparatorDoNothing) {
  OpenSheet(u"w_person");
  for (const std::u16string_view name :
       {u"m_whjt_pxsj", u"m_wsjt_pxsj", u"m_jsh_pxsj", u"m_wmly_pxsj", u"m_wsly_pxsj"}) {
    // Without this the click would be refused with -1, and the test would not reach the item's
    // empty action.
    Item(name).SetEnabled(true);
    EXPECT_EQ(Item(name).Click(), 1);
  }
  Item(u"m_-").Click();
  EXPECT_EQ(rt_->posted_count(), 0u);
  rt_->RunPostedUntilIdle();
  EXPECT_TRUE(log_.empty());
}

// Installed in the client: a right-click on a record page offers the corrections, and the one
// picked reaches the frame's active sheet, which corrects the page's records.
TEST(ValidatorMenu, InstalledMenuCorrectsTheClientsRecordPage) {
  pb::ui::ScopedRuntime rt;
  client::ResetGlobals();
  ASSERT_EQ(client::sqlca.Connect(":memory:", true), 0);
  // The record holds one fault for each correction: a blank inside the name and a lowercase x at
  // the end of the card number. The `ts_sysinfo` row with contentid 1 names `w_records`, the
  // window class registered further down, and `wf_open` is later given "1".
  for (std::u16string_view sql : {
           u"CREATE TABLE ts_sysinfo (contentid INTEGER PRIMARY KEY, parentid INTEGER,"
           u" stringpara TEXT, disptitle TEXT, issingle INTEGER, toolbarstatus TEXT,"
           u" systype INTEGER)",
           u"INSERT INTO ts_sysinfo (contentid, stringpara) VALUES (1, 'w_records')",
           u"CREATE TABLE tc_pm (personid INTEGER PRIMARY KEY, personname TEXT, idcard TEXT)",
           u"INSERT INTO tc_pm VALUES (1, '张 三', '11010519491231002x')"}) {
    ASSERT_GE(client::sqlca.Execute(sql), 0);
  }
  client::sqlca.Commit();
  // The definition has to be registered before the tab page is opened with `d_pm`. Its key, update
  // table and update flags let changed rows be written back to `tc_pm`.
  pb::DwRegistry::Global().RegisterText(
      "datawindow d_pm\nsource select\n"
      "select \"SELECT tc_pm.personid, tc_pm.personname, tc_pm.idcard FROM tc_pm\"\n"
      "update_table tc_pm\n"
      "column personid\n type long\n dbname \"tc_pm.personid\"\n key yes\n update yes\n"
      "column personname\n type \"char(50)\"\n dbname \"tc_pm.personname\"\n update yes\n"
      "column idcard\n type \"char(18)\"\n dbname \"tc_pm.idcard\"\n update yes\n");
  client::RegisterWindowClass(u"w_records", [] { return std::make_unique<Window>(u"w_records"); });
  InstallCheckPop();
  Ref<client::w_main> frame = pb::ui::Open<client::w_main>();
  ASSERT_EQ(frame->wf_open(u"1"), 1);
  client::uo_tab tab;
  Ref<client::uo_tabpg_grid> page;
  ASSERT_EQ(tab.OpenTabWithParm(page, pb::ui::Parm(u"d_pm"), 0), 1);
  ASSERT_EQ(page->dw_1->engine().Retrieve(), 1);
  // The tab page is built apart from the frame's sheet, so the test itself sets the client's
  // global reference to the current page.
  client::guo_tabpg_now = Ref<client::uo_tabpg_datawindow>(page.get());

  struct Case {
    std::u16string_view choice;
    std::u16string_view name, card;  // stored afterwards
  };
  // The cases share one record and build on each other, so their order matters: the last one
  // expects the capital X left by the case before it.
  const Case cases[] = {
      {u"m_whjt_pxsj", u"张 三", u"11010519491231002x"},  // a batch change: nothing here
      {u"m_sfzh_x", u"张 三", u"11010519491231002X"},
      {u"m_xm_blank", u"张三", u"11010519491231002X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice.begin(), c.choice.end()));
    rt->QueueMenuChoice(std::u16string(c.choice));
    page->dw_1->TriggerEvent(u"rbuttondown", {pb::Value::Long(10), pb::Value::Long(20),
                                              pb::Value::Long(1), pb::Value::Text(u"")});
    // The pick only posts its event, so the queue must be drained before the table is read.
    rt->RunPostedUntilIdle();
    pb::Value name, card;
    pb::Value* targets[] = {&name, &card};
    // Reads the table rather than the page's buffer, so a correction that was made on screen but
    // not stored would fail.
    client::sqlca.SelectInto(u"SELECT personname, idcard FROM tc_pm", {}, targets);
    EXPECT_EQ(name, pb::Value::Text(std::u16string(c.name)));
    EXPECT_EQ(card, pb::Value::Text(std::u16string(c.card)));
  }
  // The installed menu is not tied to this test's runtime, so it is replaced by an empty set to
  // keep it from reaching later tests.
  client::InstallCorrectionMenu({});
  pb::ui::Close(*frame);
  client::ResetGlobals();
}

// The references are collected while the menu is alive: the menu, its top item and the eight items
// below it. They observe without owning, so resetting the one owner must invalidate all ten.
TEST(ValidatorMenu, DestroyingTheMenuInvalidatesEveryItem) {
  pb::ui::ScopedRuntime rt;
  auto menu = std::make_unique<m_check_pop>();
  std::vector<Ref<Menu>> refs{Ref<Menu>(menu.get()), Ref<Menu>(&menu->m_dorvex())};
  for (const auto& item : menu->m_dorvex().Item()) refs.emplace_back(item.get());
  for (const Ref<Menu>& r : refs) EXPECT_TRUE(r.IsValid());
  menu.reset();
  for (const Ref<Menu>& r : refs) EXPECT_FALSE(r.IsValid());
}

}  // namespace
}  // namespace quality
