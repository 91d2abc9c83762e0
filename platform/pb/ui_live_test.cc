// The live session without a browser: sequences of the page's actions against what the page is
// told, modal boxes and response windows that wait for the person, and actions refused.
#include "platform/pb/ui_live.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "platform/pb/strings.h"
#include "platform/pb/ui_app.h"
#include "platform/pb/utf.h"

namespace pb::ui {
namespace {

using nlohmann::json;

// A response window with one button that closes it with a value.
class w_resp : public Window {
 public:
  w_resp() : Window(u"w_resp", WindowType::Response) {
    SetWidth(1000);
    SetHeight(600);
    auto& ok = controls().Add<PictureButton>(u"pb_ok");
    ok.SetWidth(300);
    ok.SetHeight(100);
    ok.On(u"clicked", [this](EventContext&) {
      CloseWithReturn(*this, u"批次一");
      return 0L;
    });
  }
};

// The window the person starts with: buttons that ask, open a response window, do nothing, or
// are disabled, and a text showing what the scripts learned.
class w_test : public Window {
 public:
  w_test() : Window(u"w_test") {
    SetWidth(3000);
    SetHeight(2000);
    SetTitle(u"测试");
    auto& out = controls().Add<StaticText>(u"st_out");
    out.SetWidth(2000);
    out.SetHeight(100);
    out.SetY(1500);
    Button(u"pb_ask", [&out](EventContext&) {
      const int a = MessageBox(u"问", u"继续吗?", Icon::Question, Buttons::YesNo, 2);
      out.SetText(u"answer " + Utf8ToUtf16(std::to_string(a)));
      return 0L;
    });
    Button(u"pb_twice", [&out](EventContext&) {
      const int a = MessageBox(u"第一", u"一", Icon::Information, Buttons::OKCancel);
      const int b = MessageBox(u"第二", u"二", Icon::Information, Buttons::OKCancel);
      out.SetText(u"answers " + Utf8ToUtf16(std::to_string(a) + std::to_string(b)));
      return 0L;
    });
    Button(u"pb_pick", [&out](EventContext&) {
      Message().StringParm = Value::Text(u"none");
      Open<w_resp>();
      out.SetText(u"picked " + Message().StringParm.text());
      return 0L;
    });
    Button(u"pb_noop", [](EventContext&) { return 0L; });
    Button(u"pb_off", [&out](EventContext&) {
      out.SetText(u"ran");
      return 0L;
    }).SetEnabled(false);
  }

 private:
  PictureButton& Button(std::u16string name, EventScript script) {
    auto& b = controls().Add<PictureButton>(std::move(name));
    b.SetWidth(300);
    b.SetHeight(100);
    b.On(u"clicked", std::move(script));
    return b;
  }
};

LiveOptions TestOptions() {
  LiveOptions o;
  o.start = [] { Open<w_test>(); };
  o.stop = [] {
    for (Window* w : Runtime::Current().windows()) {
      if (w->IsOpen()) Close(*w);
    }
  };
  o.open_entry = [](const std::string& entry) {
    if (entry != "9") return -1;
    Open<w_resp>();
    return 1;
  };
  return o;
}

json Click(const char* control, int window = 1) {
  return {{"do", "click"}, {"window", window}, {"control", control}};
}
json Answer(int button) { return {{"do", "answer"}, {"button", button}}; }

struct Step {
  json action;
  bool ok;
  std::string shows;   // a text the reply must hold ("" for none)
  std::string hides;   // a text it must not hold
  int windows = -1;    // open windows, -1 for any
  bool box = false;    // a box waits after the step
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

TEST(LiveSessionTest, ActionSequences) {
  const std::vector<Sequence> cases = {
      {"a box waits for the person, who takes the second button",
       {{Click("pb_ask"), true, "\"title\":\"问\"", "answer", 1, true},
        {Answer(2), true, "answer 2", "", 1, false}}},
      {"the person takes the first button",
       {{Click("pb_ask"), true, "YesNo!", "", 1, true}, {Answer(1), true, "answer 1", "", 1, false}}},
      {"two boxes of one script, each waiting in turn",
       {{Click("pb_twice"), true, "第一", "", 1, true},
        {Answer(2), true, "第二", "answers", 1, true},
        {Answer(1), true, "answers 21", "", 1, false}}},
      {"while a box waits, other actions are refused and the box keeps waiting",
       {{Click("pb_ask"), true, "", "", 1, true},
        {Click("pb_noop"), false, "a message box is waiting", "", 1, true},
        {{{"do", "resize"}, {"window", 1}, {"width", 100}, {"height", 100}}, false, "", "", 1, true},
        {Answer(3), false, "no such button", "", 1, true},
        {Answer(1), true, "answer 1", "", 1, false}}},
      {"a response window waits; actions for its opener are refused",
       {{Click("pb_pick"), true, "\"name\":\"w_resp\"", "picked", 2, false},
        {Click("pb_noop"), false, "a response window is open", "", 2, false},
        {{{"do", "menu"}, {"entry", "9"}}, false, "a response window is open", "", 2, false},
        {Click("pb_nothing", 2), false, "no control pb_nothing", "", 2, false},
        {Click("pb_ok", 2), true, "picked 批次一", "w_resp", 1, false}}},
      {"a response window closed from its title bar leaves the parameter as it was",
       {{Click("pb_pick"), true, "", "", 2, false},
        {{{"do", "close"}, {"window", 2}}, true, "picked none", "", 1, false}}},
      {"a menu entry opens its window; an unknown one opens nothing",
       {{{{"do", "menu"}, {"entry", "8"}}, false, "opens nothing", "", 1, false},
        {{{"do", "menu"}, {"entry", "9"}}, true, "w_resp", "", 2, false}}},
      {"out of order and malformed actions are refused without harm",
       {{Answer(1), false, "no message box is waiting", "", 1, false},
        {json::array({1, 2}), false, "a JSON object", "", 1, false},
        {{{"do", "fly"}, {"window", 1}, {"control", "pb_ask"}}, false, "unknown action fly", "", 1, false},
        {{{"do", "click"}, {"control", "pb_ask"}}, false, "names no window", "", 1, false},
        {Click("pb_ask", 7), false, "window 7 is not open", "", 1, false},
        {Click(""), false, "no control", "", 1, false},
        {Click("pb_off"), false, "disabled", "ran", 1, false},
        {{{"do", "resize"}, {"window", 1}, {"width", -5}, {"height", 10}}, false, "width", "", 1, false},
        {{{"do", "type"}, {"window", 1}, {"control", "pb_ask"}, {"text", "x"}}, false, "takes no text", "", 1, false}}},
      {"an action for a window that has gone is refused",
       {{{{"do", "menu"}, {"entry", "9"}}, true, "", "", 2, false},
        {Click("pb_ok", 2), true, "", "", 1, false},
        {Click("pb_ok", 2), false, "window 2 is not open", "", 1, false}}},
  };
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.name);
    LiveSession session(TestOptions());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Step& s = c.steps[i];
      const json reply = session.Act(s.action);
      const std::string text = reply.dump();
      EXPECT_EQ(reply.value("ok", !s.ok), s.ok) << text;
      if (!s.shows.empty()) {
        EXPECT_NE(text.find(s.shows), std::string::npos) << text;
      }
      if (!s.hides.empty()) {
        EXPECT_EQ(text.find(s.hides), std::string::npos) << text;
      }
      if (s.windows >= 0) {
        EXPECT_EQ(reply["windows"].size(), static_cast<std::size_t>(s.windows));
      }
      EXPECT_EQ(!reply["box"].is_null(), s.box) << text;
    }
  }
}

TEST(LiveSessionTest, RepliesCarryOnlyTheDrawingsThatChanged) {
  LiveSession session(TestOptions());
  const json first = session.Changes(-1);
  ASSERT_EQ(first["windows"].size(), 1u);
  EXPECT_TRUE(first["windows"][0].contains("html"));
  const long v = first["version"];

  json noop = Click("pb_noop");
  noop["since"] = v;
  const json same = session.Act(noop);
  EXPECT_EQ(same["version"], v);
  EXPECT_FALSE(same["windows"][0].contains("html"));

  json pick = Click("pb_pick");
  pick["since"] = v;
  const json opened = session.Act(pick);
  ASSERT_EQ(opened["windows"].size(), 2u);
  EXPECT_FALSE(opened["windows"][0].contains("html")) << "the opener did not change";
  EXPECT_TRUE(opened["windows"][1].contains("html"));
  EXPECT_TRUE(opened["windows"][1]["modal"].get<bool>());
}

// A page that reloads in the middle of a box reads it still waiting, and can answer it.
TEST(LiveSessionTest, AReloadedPageFindsTheBoxStillWaiting) {
  LiveSession session(TestOptions());
  session.Act(Click("pb_ask"));
  const json reloaded = session.Changes(-1);
  ASSERT_FALSE(reloaded["box"].is_null());
  EXPECT_EQ(reloaded["box"]["title"], "问");
  EXPECT_EQ(reloaded["box"]["default"], 2);
  EXPECT_TRUE(reloaded["windows"][0].contains("html"));
  EXPECT_NE(session.Act(Answer(1)).dump().find("answer 1"), std::string::npos);
}

// A box shown while the session starts waits too; its answer is told what the start went on to do.
TEST(LiveSessionTest, ABoxOfTheStartWaitsForThePerson) {
  LiveOptions o = TestOptions();
  o.start = [] {
    Ref<w_test> w = Open<w_test>();
    w->Find<PictureButton>(u"pb_ask")->Click();
  };
  LiveSession session(std::move(o));
  EXPECT_EQ(session.Changes(-1)["box"]["title"], "问");
  const json reply = session.Act(Answer(1));
  EXPECT_TRUE(reply["box"].is_null());
  EXPECT_NE(reply.dump().find("answer 1"), std::string::npos);
}

// Actions that arrive while a script runs wait their turn: a double click runs the script twice,
// one after the other, never at once.
TEST(LiveSessionTest, ActionsFromManyThreadsRunOneAtATime) {
  LiveSession session(TestOptions());
  auto first = std::async(std::launch::async, [&] { return session.Act(Click("pb_ask")); });
  ASSERT_FALSE(first.get()["box"].is_null());
  auto second = std::async(std::launch::async, [&] { return session.Act(Click("pb_ask")); });
  auto answer = std::async(std::launch::async, [&] { return session.Act(Answer(1)); });
  // Whichever comes first, the waiting box is answered: the second click is refused while it
  // waits, or runs after the answer and opens a box of its own.
  const json a = answer.get(), b = second.get();
  const json last = session.Changes(-1);
  EXPECT_TRUE(a["ok"].get<bool>()) << a.dump();
  EXPECT_FALSE(b["box"].is_null());
  EXPECT_TRUE(b["ok"].get<bool>() || b["error"] == "a message box is waiting for its answer");
  EXPECT_NE(last.dump().find("answer 1"), std::string::npos);
}

// A session ended while a box waits lets the script run on with the default button.
TEST(LiveSessionTest, EndingTheSessionReleasesAWaitingBox) {
  auto session = std::make_unique<LiveSession>(TestOptions());
  session->Act(Click("pb_ask"));
  session.reset();  // joins: would hang if the box kept waiting
  SUCCEED();
}

// Long polling returns as soon as something changed, and at once when the page is behind.
TEST(LiveSessionTest, ChangesWaitsForAVersionAfterTheOneGiven) {
  LiveSession session(TestOptions());
  const long v = session.version();
  EXPECT_EQ(session.Changes(v - 1, std::chrono::seconds(30))["version"], v);
  auto waiting = std::async(std::launch::async,
                            [&] { return session.Changes(v, std::chrono::seconds(30)); });
  session.Act(Click("pb_ask"));
  const json got = waiting.get();
  EXPECT_GT(got["version"].get<long>(), v);
  session.Act(Answer(1));
}

// Ending the session (the server's stop) answers a waiting poll with the end, so that a page
// left open does not hold the stop, and refuses what comes after.
TEST(LiveSessionTest, EndingAnswersAWaitingPollAndRefusesLaterActions) {
  LiveSession session(TestOptions());
  const long v = session.version();
  auto waiting = std::async(std::launch::async,
                            [&] { return session.Changes(v, std::chrono::hours(1)); });
  session.End();
  const json got = waiting.get();
  EXPECT_EQ(got.value("ended", false), true) << got.dump();
  EXPECT_EQ(session.Act(Click("pb_ask"))["ok"], false);
}

}  // namespace
}  // namespace pb::ui
