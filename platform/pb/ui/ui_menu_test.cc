// Menus: enabled and visible items, ParentWindow, posting to the frame's active sheet, popup
// choices of the scripted user, and destruction order.
#include "platform/pb/ui/ui_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_window.h"

namespace pb::ui {
namespace {

using Log = std::vector<std::string>;

// A correction menu of the shape the library's popup menu has: one top item, two items that
// post to the active sheet, a separator, and an item without an action.
class CorrectionMenu : public Menu {
 public:
  explicit CorrectionMenu(Log* log) : Menu(u"m_pop") {
    On(u"destroy", [log](EventContext&) { log->push_back("m_pop destroyed"); return 0L; });
    Menu& top = Append(u"m_top", u"数据质量检查");
    top.On(u"destroy", [log](EventContext&) { log->push_back("m_top destroyed"); return 0L; });
    for (auto [name, event] : {std::pair{u"m_blank", u"ue_blank"}, std::pair{u"m_x", u"ue_x"}}) {
      Menu& item = top.Append(name, u"item");
      item.SetEnabled(false);
      std::u16string ev = event;
      item.On(u"clicked", [ev](EventContext& e) {
        Ref<Window> parent = static_cast<Menu&>(e.self).ParentWindow();
        if (!IsValid(parent)) return 0L;
        Ref<Window> sheet = parent->GetActiveSheet();
        if (IsValid(sheet)) sheet->PostEvent(ev);
        return 0L;
      });
      item.On(u"destroy", [log, name](EventContext&) {
        log->push_back(Utf16ToUtf8(name) + " destroyed");
        return 0L;
      });
    }
    top.Append(u"m_-", u"-");
  }
};

class Frame : public Window {
 public:
  Frame() : Window(u"w_main", WindowType::MDIHelp) {}
};

class Sheet : public Window {
 public:
  Sheet(Log* log, bool with_events) : Window(u"w_sheet") {
    if (!with_events) return;
    On(u"ue_blank", [log](EventContext&) { log->push_back("sheet ue_blank"); return 0L; });
    On(u"ue_x", [log](EventContext&) { log->push_back("sheet ue_x"); return 0L; });
  }
};

struct UiMenuTest : ::testing::Test {
  UiMenuTest() {
    frame = Open<Frame>();
    menu.SetParentWindow(frame.get());
  }
  Log log;
  ScopedRuntime rt;
  Ref<Frame> frame;
  CorrectionMenu menu{&log};
};

TEST_F(UiMenuTest, ItemsKeepTheirOrderAndStartDisabled) {
  Menu* top = menu.Find(u"m_top");
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->Item().size(), 3u);
  EXPECT_EQ(top->Item()[0]->name(), u"m_blank");
  EXPECT_EQ(top->Item()[2]->Text(), u"-");
  EXPECT_FALSE(top->Item()[0]->Enabled());
  EXPECT_TRUE(top->Item()[2]->Enabled());
  EXPECT_TRUE(menu.Find(u"M_X")->ParentWindow().Is(frame.get()));
  // A disabled item cannot be clicked.
  OpenSheet<Sheet>(*frame, &log, true);
  EXPECT_EQ(menu.Find(u"m_blank")->Click(), -1);
  rt->RunPostedUntilIdle();
  EXPECT_TRUE(log.empty());
}

TEST_F(UiMenuTest, ClicksPostToTheActiveSheetAfterTheClickReturns) {
  OpenSheet<Sheet>(*frame, &log, false);
  Ref<Sheet> active = OpenSheet<Sheet>(*frame, &log, true);
  Menu* blank = menu.Find(u"m_blank");
  Menu* x = menu.Find(u"m_x");
  blank->SetEnabled(true);
  x->SetEnabled(true);
  EXPECT_EQ(blank->Click(), 1);
  EXPECT_EQ(blank->Click(), 1);
  EXPECT_EQ(x->Click(), 1);
  EXPECT_TRUE(log.empty()) << "posted, not triggered";
  EXPECT_EQ(rt->RunPostedUntilIdle(), 3);
  EXPECT_EQ(log, (Log{"sheet ue_blank", "sheet ue_blank", "sheet ue_x"}));
}

TEST_F(UiMenuTest, NoSheetOrASheetWithoutTheEventDoesNothing) {
  Menu* blank = menu.Find(u"m_blank");
  blank->SetEnabled(true);
  EXPECT_EQ(blank->Click(), 1);  // no sheet at all
  OpenSheet<Sheet>(*frame, &log, false);
  EXPECT_EQ(blank->Click(), 1);  // a sheet that lacks the event
  EXPECT_EQ(rt->RunPostedUntilIdle(), 0);
  EXPECT_TRUE(log.empty());
  // A menu whose window has closed has no ParentWindow.
  Close(*frame);
  EXPECT_FALSE(IsValid(blank->ParentWindow()));
  EXPECT_EQ(blank->Click(), 1);
}

TEST_F(UiMenuTest, PopMenuLetsTheScriptedUserPick) {
  OpenSheet<Sheet>(*frame, &log, true);
  Menu* top = menu.Find(u"m_top");
  menu.Find(u"m_x")->SetEnabled(true);
  rt->recorder().Start();
  rt->QueueMenuChoice(u"m_x");
  rt->QueueMenuChoice(u"m_blank");  // disabled: nothing happens
  top->PopMenu(10, 20);
  top->PopMenu(10, 20);
  top->PopMenu(10, 20);  // nothing queued: dismissed
  rt->RunPostedUntilIdle();
  EXPECT_EQ(log, (Log{"sheet ue_x"}));
  ASSERT_EQ(rt->recorder().Of(u"m_top", u"popmenu").size(), 3u);
  EXPECT_EQ(rt->recorder().Of(u"m_top", u"popmenu")[0].value, Value::Text(u"10,20"));

  // A hidden parent hides its items.
  top->SetVisible(false);
  EXPECT_EQ(menu.Find(u"m_x")->Click(), -1);
}

TEST_F(UiMenuTest, DestroyRunsTopDown) {
  menu.Destroy();
  EXPECT_EQ(log, (Log{"m_pop destroyed", "m_top destroyed", "m_blank destroyed",
                      "m_x destroyed"}));
  EXPECT_FALSE(menu.alive());
  menu.Destroy();  // once only
  EXPECT_EQ(log.size(), 4u);
}

}  // namespace
}  // namespace pb::ui
