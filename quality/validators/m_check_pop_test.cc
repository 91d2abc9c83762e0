// The bulk-correction popup menu: the item tree of a new menu, which items can be clicked,
// where the two corrections post their events, and that nothing happens without a sheet.
#include "quality/validators/m_check_pop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/pb/ui_app.h"
#include "platform/pb/ui_window.h"

namespace quality {
namespace {

using pb::ui::Menu;
using pb::ui::Ref;
using pb::ui::Window;

struct ItemRow {
  std::u16string_view name;
  std::u16string_view text;
  bool enabled;
  bool has_clicked;
};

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
        sheet->On(ev, [this, name, ev](pb::ui::EventContext& ctx) -> long {
          EXPECT_TRUE(ctx.args.empty());
          log_.push_back(name + u":" + std::u16string(ev));
          return 0;
        });
      }
    }
    return sheet;
  }

  Menu& Item(std::u16string_view name) {
    Menu* m = menu_.Find(name);
    EXPECT_NE(m, nullptr);
    return *m;
  }

  pb::ui::ScopedRuntime rt_;
  Ref<Window> frame_;
  m_check_pop menu_;
  std::vector<std::u16string> log_;
};

TEST_F(ValidatorMenuOverSheets, DisabledItemCannotBeClicked) {
  OpenSheet(u"w_person");
  EXPECT_EQ(Item(u"m_xm_blank").Click(), -1);
  EXPECT_EQ(Item(u"m_sfzh_x").Click(), -1);
  EXPECT_EQ(rt_->posted_count(), 0u);
  rt_->RunPostedUntilIdle();
  EXPECT_TRUE(log_.empty());
}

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

TEST_F(ValidatorMenuOverSheets, ActivatingAnotherSheetRedirectsThePost) {
  Ref<Window> person = OpenSheet(u"w_person");
  OpenSheet(u"w_family");
  ASSERT_EQ(person->Activate(), 1);
  Item(u"m_sfzh_x").SetEnabled(true);
  Item(u"m_sfzh_x").Click();
  rt_->RunPostedUntilIdle();
  EXPECT_EQ(log_, std::vector<std::u16string>{u"w_person:ue_sfzh_x"});
}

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

TEST_F(ValidatorMenuOverSheets, NothingHappensWithoutASheetThatListens) {
  Item(u"m_xm_blank").SetEnabled(true);
  Item(u"m_sfzh_x").SetEnabled(true);
  // No sheet open.
  EXPECT_EQ(Item(u"m_xm_blank").Click(), 1);
  EXPECT_EQ(rt_->posted_count(), 0u);
  // A sheet without the events.
  OpenSheet(u"w_plain", false);
  EXPECT_EQ(Item(u"m_sfzh_x").Click(), 1);
  rt_->RunPostedUntilIdle();
  EXPECT_TRUE(log_.empty());
  // A parent that is no frame.
  Ref<Window> single = Ref<Window>(&pb::ui::OpenWindow(std::make_unique<Window>(u"w_single")));
  menu_.SetParentWindow(single.get());
  EXPECT_EQ(Item(u"m_xm_blank").Click(), 1);
  // A parent window that has closed.
  pb::ui::Close(*single);
  EXPECT_EQ(Item(u"m_xm_blank").Click(), 1);
  EXPECT_EQ(rt_->posted_count(), 0u);
}

TEST_F(ValidatorMenuOverSheets, BatchChangesAndSeparatorDoNothing) {
  OpenSheet(u"w_person");
  for (const std::u16string_view name :
       {u"m_whjt_pxsj", u"m_wsjt_pxsj", u"m_jsh_pxsj", u"m_wmly_pxsj", u"m_wsly_pxsj"}) {
    Item(name).SetEnabled(true);
    EXPECT_EQ(Item(name).Click(), 1);
  }
  Item(u"m_-").Click();
  EXPECT_EQ(rt_->posted_count(), 0u);
  rt_->RunPostedUntilIdle();
  EXPECT_TRUE(log_.empty());
}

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
