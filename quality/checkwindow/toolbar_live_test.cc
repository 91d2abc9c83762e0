// The check window with the client's toolbar in a person's live session: the toolbar's close
// button closes the window, whose close script hands the toolbar back, and a greyed button
// refuses the click.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/live/ui_live.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkwindow/test_checkwindow_db.h"

namespace quality {
namespace {

using nlohmann::json;

const json* Named(const json& changes, const std::string& name) {
  for (const json& w : changes["windows"])
    if (w["name"] == name) return &w;
  return nullptr;
}

// The toolbar buttons the frame's drawing shows greyed.
std::set<std::string> Greyed(const std::string& html) {
  std::set<std::string> out;
  for (std::u16string_view name16 : client::kToolbarButtonNames) {
    const std::string name = pb::Utf16ToUtf8(name16);
    const std::size_t at = html.find(" id=\"" + name + "\"");
    if (at == std::string::npos) continue;
    const std::size_t open = html.rfind('<', at), close = html.find('>', at);
    if (html.substr(open, close - open).find("data-disabled") != std::string::npos) {
      out.insert(name);
    }
  }
  return out;
}

class ToolbarLiveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testing::OpenFixtureDatabase(), ""); }
};

TEST_F(ToolbarLiveTest, CloseButtonClosesTheCheckWindowWhichHandsTheToolbarBack) {
  const std::set<std::string> eight = {"p_retrieve", "p_add",     "p_modify", "p_del",
                                       "p_setshow",  "p_preview", "p_sorter", "p_filter"};
  struct Case {
    const char* what;
    bool page_current;            // a record page is the client's current one at the close
    std::set<std::string> after;  // greyed once the window has closed
  };
  const Case cases[] = {
      {"no current page: the eight stay off", false, eight},
      // The drill-down page's status "0010100100000" switches p_modify, p_setshow and p_filter
      // off and the rest on.
      {"the current page refreshes it", true, {"p_modify", "p_setshow", "p_filter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pb::ui::LiveOptions o;
    o.start = [&] {
      const testing::CheckWindowSession s = testing::OpenCheckWindow();
      if (c.page_current && s.window != nullptr) s.window->wf_open(1);
    };
    o.stop = [] {
      for (pb::ui::Window* w : pb::ui::Runtime::Current().windows())
        if (w->IsOpen()) pb::ui::Close(*w);
    };
    pb::ui::LiveSession session(o);
    const json before = session.Changes(-1);
    const json* frame = Named(before, "w_main");
    ASSERT_NE(frame, nullptr) << before.dump();
    ASSERT_NE(Named(before, "w_dorvex"), nullptr);
    EXPECT_EQ(Greyed((*frame)["html"]), eight) << "the window's open leaves only p_close on";
    const int id = (*frame)["id"];

    const json refused =
        session.Act({{"do", "click"}, {"window", id}, {"control", "p_add"}, {"since", 0}});
    EXPECT_FALSE(refused["ok"]);
    EXPECT_EQ(refused["error"], "the button is disabled");
    EXPECT_NE(Named(refused, "w_dorvex"), nullptr);

    const json closed =
        session.Act({{"do", "click"}, {"window", id}, {"control", "p_close"}, {"since", 0}});
    ASSERT_TRUE(closed["ok"]) << closed.dump();
    EXPECT_EQ(Named(closed, "w_dorvex"), nullptr) << "the check window has closed";
    // The whole drawing as a page that loads now reads it.
    const json after = session.Changes(-1);
    frame = Named(after, "w_main");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Greyed((*frame)["html"]), c.after);
  }
}

}  // namespace
}  // namespace quality
