// Tests of the frame's toolbar as a person sees and uses it: its nine buttons drawn in order
// with their captions, greyed and marked where uf_setenabled switched them off, and the close
// button closing the active sheet.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/render/golden_page.h"
#include "platform/pb/render/ui_render.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"

namespace client {
namespace {

using Switch = std::pair<std::u16string_view, bool>;

// Runs the real frame over an in-memory database and checks the toolbar from two sides: the page
// text that RenderPage draws, searched by element id, and the return values and effects of clicks.
// SetUp has a fixed order: clear the globals, connect sqlca, create ts_sysinfo, then open the
// frame, whose open event binds ids_menu to sqlca and retrieves from that table. Tests switch
// buttons through uf_setenabled, as windows do, and draw the page again after switching, since a
// drawn page is a plain string that does not follow later changes.
class ToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    ASSERT_EQ(sqlca.Connect(":memory:", true), 0);
    // The table stays empty: the frame's menu needs it to retrieve from, but no toolbar test opens
    // a menu entry.
    ASSERT_GE(sqlca.Execute(u"CREATE TABLE ts_sysinfo (contentid INTEGER PRIMARY KEY, parentid "
                            u"INTEGER, stringpara TEXT, disptitle TEXT, issingle INTEGER, "
                            u"toolbarstatus TEXT, systype INTEGER)"),
              0);
    frame = pb::ui::Open<w_main>();
    ASSERT_TRUE(frame.IsValid());
  }
  void SetToolbar(std::initializer_list<client::Switch> calls) {
    for (const auto& [button, enabled] : calls) frame->dw_tool->uf_setenabled(button, enabled);
  }
  // Declared before `frame` so that it is built first and destroyed last; the window reference
  // must not outlive the runtime its window lives in.
  pb::ui::ScopedRuntime rt;
  pb::ui::Ref<w_main> frame;
};

// The opening tag of the element with id `id` in a drawn page; "" when there is none.
std::string OpeningTag(const std::string& page, std::string_view id) {
  // The leading blank and both quotes make the match exact: searching for "p_del" finds neither a
  // longer id that starts with it nor an attribute whose name merely ends in "id".
  const std::size_t at = page.find(" id=\"" + std::string(id) + "\"");
  if (at == std::string::npos) return "";
  // Widens the hit to the whole tag, back to the nearest '<' and on to the next '>'. This relies
  // on attribute values containing neither character.
  const std::size_t open = page.rfind('<', at), close = page.find('>', at);
  return page.substr(open, close - open + 1);
}

// The left edge in pixels of the element's box, from its opening tag.
int LeftOf(const std::string& tag) {
  // stoi stops at the first character that is no digit, so "left:265px" gives 265. A tag without a
  // left edge gives -1.
  const std::size_t at = tag.find("left:");
  return at == std::string::npos ? -1 : std::stoi(tag.substr(at + 5));
}

TEST_F(ToolbarTest, DrawsTheNineButtonsInOrderWithTheirCaptions) {
  const std::string page = pb::ui::RenderPage(*frame);
  const char* const captions[] = {"检索", "增加", "修改", "删除", "显示",
                                  "预览", "排序", "过滤", "关闭"};
  // Starting at -1 lets a first button at 0 pass, while a tag without a left edge, also -1, fails
  // the comparison.
  int left = -1;
  for (std::size_t i = 0; i < std::size(kToolbarButtonNames); ++i) {
    const std::string name = pb::Utf16ToUtf8(kToolbarButtonNames[i]);
    SCOPED_TRACE(name);
    const std::string tag = OpeningTag(page, name);
    ASSERT_FALSE(tag.empty());
    EXPECT_GT(LeftOf(tag), left) << "each button right of the one before";
    left = LeftOf(tag);
    // The caption is drawn inside the button's own element.
    const std::size_t at = page.find(tag);
    const std::size_t caption = page.find(captions[i], at);
    // The search starts behind the button's own tag, so it finds the following button. After
    // p_close there is none and find gives npos, the largest value, which leaves the last caption
    // without an upper limit; a missing caption is caught by the check for npos.
    const std::size_t next_button = page.find(" id=\"p_", at + tag.size());
    EXPECT_NE(caption, std::string::npos);
    EXPECT_LT(caption, next_button);
  }
}

TEST_F(ToolbarTest, DrawingFollowsUfSetenabled) {
  struct Case {
    const char* what;
    std::vector<client::Switch> calls;
    std::set<std::string> disabled;
  };
  const std::set<std::string> eight = {"p_retrieve", "p_add",     "p_modify", "p_del",
                                       "p_setshow",  "p_preview", "p_sorter", "p_filter"};
  const Case cases[] = {
      {"never switched", {}, {}},
      {"the check window's open",
       {{u"p_retrieve", false},
        {u"p_add", false},
        {u"p_modify", false},
        {u"p_del", false},
        {u"p_setshow", false},
        {u"p_preview", false},
        {u"p_sorter", false},
        {u"p_filter", false},
        {u"p_close", true}},
       eight},
      {"off then on again", {{u"p_add", false}, {u"p_add", true}}, {}},
      {"the last call wins", {{u"p_del", true}, {u"p_del", false}}, {"p_del"}},
      {"a name in any case", {{u"P_Close", false}}, {"p_close"}},
      {"an unknown name switches none", {{u"p_print", false}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one frame, so each begins by switching all nine buttons on; otherwise the
    // eight disabled by the check window's case would still be off in the next one.
    for (std::u16string_view name : kToolbarButtonNames) frame->dw_tool->uf_setenabled(name, true);
    for (const auto& [button, enabled] : c.calls) frame->dw_tool->uf_setenabled(button, enabled);
    const std::string page = pb::ui::RenderPage(*frame);
    for (std::u16string_view name16 : kToolbarButtonNames) {
      const std::string name = pb::Utf16ToUtf8(name16);
      const bool off = c.disabled.count(name) != 0;
      // The state is checked in the control and again in the drawn tag, so a change that reaches
      // only one of them fails. For "p_print" the call is logged but Button finds nothing, and all
      // nine stay enabled.
      EXPECT_EQ(frame->dw_tool->IsEnabled(name16), !off) << name;
      const std::string tag = OpeningTag(page, name);
      EXPECT_EQ(tag.find("data-disabled") != std::string::npos, off) << name << ": " << tag;
    }
  }
}

TEST_F(ToolbarTest, GreyedButtonsLookAsTheCheckWindowLeavesThem) {
  SetToolbar({{u"p_retrieve", false},
              {u"p_add", false},
              {u"p_modify", false},
              {u"p_del", false},
              {u"p_setshow", false},
              {u"p_preview", false},
              {u"p_sorter", false},
              {u"p_filter", false},
              {u"p_close", true}});
  // Compares the whole drawn page, so a change to the frame's look or to the renderer also shows
  // here, not just one to the toolbar.
  EXPECT_TRUE(pb::testing::MatchesGolden(pb::ui::RenderPage(*frame),
                                         "platform/client/ui/testdata/w_main.html"));
}

TEST_F(ToolbarTest, CloseButtonClosesTheActiveSheetRunningItsCloseScript) {
  std::vector<std::u16string> closed;
  // The handler copies `name`, a parameter that is gone once the helper returns, but refers to
  // `closed`, so both sheets append to one list and the order of closing can be read from it.
  auto sheet = [&](std::u16string name) {
    pb::ui::Ref<pb::ui::Window> w = pb::ui::OpenSheet<pb::ui::Window>(*frame, name);
    w->On(u"close", [&closed, name](pb::ui::EventContext&) -> long {
      closed.push_back(name);
      return 0;
    });
    return w;
  };
  pb::ui::Ref<pb::ui::Window> first = sheet(u"w_first"), second = sheet(u"w_second");
  // Activates the sheet opened earlier, so that a button closing simply the latest sheet would
  // fail.
  first->Activate();
  pb::ui::PictureButton& close = *frame->dw_tool->Button(u"p_close");

  ASSERT_EQ(close.Click(), 1);
  EXPECT_EQ(closed, std::vector<std::u16string>{u"w_first"});
  // IsValid comes first because the reference may no longer lead to a window once it is closed; &&
  // then skips the IsOpen call.
  EXPECT_FALSE(first.IsValid() && first->IsOpen());
  ASSERT_TRUE(second.IsValid() && second->IsOpen());

  frame->dw_tool->uf_setenabled(u"p_close", false);
  EXPECT_EQ(close.Click(), -1) << "a disabled button takes no click";
  EXPECT_TRUE(second->IsOpen());

  frame->dw_tool->uf_setenabled(u"p_close", true);
  // No Activate call comes before this click: after w_first closed, the frame has to report
  // w_second as its active sheet by itself.
  ASSERT_EQ(close.Click(), 1);
  EXPECT_EQ(closed, (std::vector<std::u16string>{u"w_first", u"w_second"}));
  // With no sheet left the button closes nothing, the frame least of all.
  EXPECT_EQ(close.Click(), 1);
  EXPECT_TRUE(frame->IsOpen());
}

TEST_F(ToolbarTest, TheOtherButtonsCloseNothing) {
  pb::ui::Ref<pb::ui::Window> w = pb::ui::OpenSheet<pb::ui::Window>(*frame, u"w_sheet");
  for (std::u16string_view name : kToolbarButtonNames) {
    // p_close is left out because its click would close the sheet that must still be open at the
    // end.
    if (name == u"p_close") continue;
    EXPECT_EQ(frame->dw_tool->Button(name)->Click(), 1);
  }
  EXPECT_TRUE(w->IsOpen());
}

}  // namespace
}  // namespace client
