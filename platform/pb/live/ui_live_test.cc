// The live session without a browser: sequences of the page's actions against what the page is
// told, modal boxes and response windows that wait for the person, and actions refused.
#include "platform/pb/live/ui_live.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/pb/core/strings.h"
#include "platform/pb/live/ui_fragments.h"
#include "platform/pb/render/ui_render.h"
#include "platform/pb/render/ui_units.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_menu.h"
#include "platform/pb/ui/ui_tab.h"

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
       {{Click("pb_ask"), true, "YesNo!", "", 1, true},
        {Answer(1), true, "answer 1", "", 1, false}}},
      {"two boxes of one script, each waiting in turn",
       {{Click("pb_twice"), true, "第一", "", 1, true},
        {Answer(2), true, "第二", "answers", 1, true},
        {Answer(1), true, "answers 21", "", 1, false}}},
      {"while a box waits, other actions are refused and the box keeps waiting",
       {{Click("pb_ask"), true, "", "", 1, true},
        {Click("pb_noop"), false, "a message box is waiting", "", 1, true},
        {{{"do", "resize"}, {"window", 1}, {"width", 100}, {"height", 100}},
         false,
         "",
         "",
         1,
         true},
        {Answer(3), false, "no such button", "", 1, true},
        {Answer(1), true, "answer 1", "", 1, false}}},
      {"the close box answers as the cancel button; a Yes/No box has none",
       {{Click("pb_twice"), true, "第一", "", 1, true},
        {{{"do", "answer"}, {"cancel", true}}, true, "第二", "", 1, true},
        {{{"do", "answer"}, {"cancel", true}}, true, "answers 22", "", 1, false},
        {Click("pb_ask"), true, "", "", 1, true},
        {{{"do", "answer"}, {"cancel", true}}, false, "no cancel button", "", 1, true},
        {Answer(2), true, "answer 2", "", 1, false}}},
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
        {{{"do", "fly"}, {"window", 1}, {"control", "pb_ask"}},
         false,
         "unknown action fly",
         "",
         1,
         false},
        {{{"do", "click"}, {"control", "pb_ask"}}, false, "names no window", "", 1, false},
        {Click("pb_ask", 7), false, "window 7 is not open", "", 1, false},
        {Click(""), false, "no control", "", 1, false},
        {Click("pb_off"), false, "disabled", "ran", 1, false},
        {{{"do", "resize"}, {"window", 1}, {"width", -5}, {"height", 10}},
         false,
         "width",
         "",
         1,
         false},
        {{{"do", "type"}, {"window", 1}, {"control", "pb_ask"}, {"text", "x"}},
         false,
         "takes no text",
         "",
         1,
         false}}},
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
  EXPECT_FALSE(opened.contains("menu")) << "the menu did not change";
  ASSERT_EQ(opened["windows"].size(), 2u);
  EXPECT_FALSE(opened["windows"][0].contains("html")) << "the opener did not change";
  EXPECT_TRUE(opened["windows"][1].contains("html"));
  EXPECT_TRUE(opened["windows"][1]["modal"].get<bool>());
}

// The module menu goes to a page that lacks it, and again only once it changed.
TEST(LiveSessionTest, TheMenuIsSentOnlyWhenItChanged) {
  auto entries = std::make_shared<json>(json::array({{{"entry", "8"}, {"title", "人口"}}}));
  LiveOptions o = TestOptions();
  o.menu = [entries] { return *entries; };
  LiveSession session(std::move(o));
  const json first = session.Changes(-1);
  EXPECT_EQ(first["menu"], *entries);
  json noop = Click("pb_noop");
  noop["since"] = first["version"];
  EXPECT_FALSE(session.Act(noop).contains("menu"));
  noop["since"] = -1;
  EXPECT_EQ(session.Act(noop)["menu"], *entries) << "a reloaded page gets it";
  json ask = Click("pb_ask");
  ask["since"] = session.version();
  *entries = json::array({{{"entry", "9"}, {"title", "户籍"}}});
  const json changed = session.Act(ask);
  EXPECT_EQ(changed["menu"], *entries);
  EXPECT_FALSE(session.Changes(changed["version"]).contains("menu"));
  session.Act(Answer(1));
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

// --- the drawing cut into fragments -----------------------------------------------------------

TEST(FragmentsTest, CutsTheIdElementsNestedAsDrawn) {
  const std::string d =
      "<div id=\"w\" style=\"a>b\"><div id=\"t\"><div id=\"p1\"><br><input id=\"e\"></div>"
      "<svg id=\"s\"><path d=\"M0\"/></svg></div><div class=\"b\">x</div><!-- <div id=\"no\"> -->"
      "<div id=\"z\"/></div>";
  const std::optional<Fragments> f = SplitFragments(d);
  ASSERT_TRUE(f.has_value());
  std::vector<std::string> ids, parents;
  for (const Fragment& p : f->pieces) {
    ids.push_back(p.id);
    parents.push_back(p.parent < 0 ? "-" : f->pieces[p.parent].id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"w", "t", "p1", "e", "s", "z"}));
  EXPECT_EQ(parents, (std::vector<std::string>{"-", "w", "t", "p1", "t", "w"}));
  const Fragment& s = f->pieces[4];
  EXPECT_EQ(d.substr(s.begin, s.end - s.begin), "<svg id=\"s\"><path d=\"M0\"/></svg>");
  // The frame keeps the window's own element and marks its controls.
  EXPECT_EQ(f->frame, "<div id=\"w\" style=\"a>b\">\x01t\x01<div class=\"b\">x</div>"
                      "<!-- <div id=\"no\"> -->\x01z\x01</div>");
  EXPECT_EQ(f->pieces[1].skeleton, "<div id=\"t\">\x01p1\x01\x01s\x01</div>");
}

TEST(FragmentsTest, GivesUpOnWhatItCannotCutWithCertainty) {
  const char* const cases[] = {
      "<div id=\"a\"><div id=\"a\"></div></div>",  // two elements, one id
      "<div id=\"a\"><span></div></span>",          // crossed
      "<div id=\"a\">",                             // unclosed
      "<div id=\"a\" title=\"x>",                   // unended tag
      "</div>",
  };
  for (const char* c : cases) EXPECT_FALSE(SplitFragments(c).has_value()) << c;
  EXPECT_TRUE(SplitFragments("plain text").has_value());
}

// --- the new verbs, fragments and huge lists ---------------------------------------------------

constexpr const char* kRecords = R"X(datawindow d_live_records
style grid
source external
column n
  type long
  at 9 4 300 76
text n_t
  value "序号"
  band header
  at 9 8 300 56
)X";

// A window with a record list, a text for what the scripts saw, a text that reacts to a double
// and a right click, a disabled text, and a progress bar.
class w_rec : public Window {
 public:
  explicit w_rec(long rows) : Window(u"w_rec") {
    SetWidth(2000);
    SetHeight(1600);
    SetTitle(u"记录");
    registry_.RegisterText(kRecords);
    dw = &controls().Add<DataWindowControl>(u"dw_rec", u"datawindow", &registry_);
    dw->SetGeometry(0, 0, 1500, 800);
    dw->SetDataObject(u"d_live_records");
    for (long r = 1; r <= rows; ++r) {
      dw->engine().InsertRow(0);
      dw->engine().SetItem(r, u"n", Value::Long(r));
    }
    out = &controls().Add<StaticText>(u"st_out");
    out->SetGeometry(0, 900, 1500, 80);
    auto& hit = controls().Add<StaticText>(u"st_hit");
    hit.SetGeometry(0, 1000, 800, 80);
    auto& off = controls().Add<StaticText>(u"st_off");
    off.SetGeometry(0, 1100, 800, 80);
    off.SetEnabled(false);
    bar = &controls().Add<HProgressBar>(u"hpb_1");
    bar->SetGeometry(0, 1200, 1500, 60);
    auto& gb = controls().Add<GroupBox>(u"gb_rec");
    gb.SetGeometry(1600, 0, 380, 800);
    gb.SetText(u"记录");
    hit.On(u"clicked", [&gb](EventContext&) {
      gb.SetText(u"记录 共50条");
      return 0L;
    });
    // Replaces the list's rows with redraw off while a box waits, as a long run does.
    auto& run = controls().Add<StaticText>(u"st_run");
    run.SetGeometry(0, 1300, 800, 80);
    run.On(u"clicked", [this](EventContext&) {
      dw->SetRedraw(false);
      dw->engine().Reset();
      dw->engine().InsertRow(0);
      dw->engine().SetItem(1, u"n", Value::Long(9999));
      MessageBox(u"提示信息", u"待办数量为1!");
      dw->SetRedraw(true);
      return 0L;
    });
    auto said = [this](const char* what) {
      return [this, what](EventContext& e) {
        std::string at;
        if (e.long_arg(0) != 0 || e.long_arg(1) != 0) {
          at = " at " + std::to_string(e.long_arg(0)) + "," + std::to_string(e.long_arg(1));
        }
        out->SetText(Utf8ToUtf16(std::string(what) + " " + std::to_string(e.long_arg(2)) + at));
        return 0L;
      };
    };
    dw->On(u"clicked", [this, said](EventContext& e) {
      said("click")(e);
      return e.long_arg(2) == 7 ? 1L : 0L;  // row 7 refused, as a gate refuses
    });
    dw->On(u"doubleclicked", said("double"));
    dw->On(u"rbuttondown", said("right"));
    hit.On(u"doubleclicked", [this](EventContext&) {
      out->SetText(u"hit double");
      return 0L;
    });
    hit.On(u"rbuttondown", [this](EventContext&) {
      out->SetText(u"hit right");
      return 0L;
    });
    off.On(u"doubleclicked", [this](EventContext&) {
      out->SetText(u"off ran");
      return 0L;
    });
  }
  DataWindowControl* dw = nullptr;
  StaticText* out = nullptr;
  HProgressBar* bar = nullptr;

 private:
  DwRegistry registry_;
};

// The list's current row is `current`, brought into view by a keyboard move; the person's
// scrolling then moves the page freely and leaves that row where it is.
LiveOptions RecordOptions(long rows, long current = 1) {
  LiveOptions o;
  o.start = [rows, current] { Open<w_rec>(rows)->dw->KeyTo(current); };
  o.stop = TestOptions().stop;
  return o;
}

json On(const char* verb, const char* control, json more = json::object()) {
  json a = {{"do", verb}, {"window", 1}, {"control", control}};
  a.update(more);
  return a;
}

// The control ids a reply names for window 1, or "html" when it carries the whole drawing.
std::vector<std::string> Sent(const json& reply) {
  std::vector<std::string> ids;
  const json& w = reply["windows"][0];
  if (w.contains("html")) return {"html"};
  if (w.contains("controls")) {
    for (const auto& [id, html] : w["controls"].items()) ids.push_back(id);
  }
  return ids;
}

TEST(LiveSessionTest, NewVerbsAndWhatTheirRepliesCarry) {
  struct Step {
    json action;
    std::string error;  // "" for ok
    std::vector<std::string> sent;
    std::string shows;  // a text the reply must hold
  };
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"a double click on a row raises doubleclicked with that row; only the text is sent",
       {{On("dblclick", "dw_rec", {{"row", 3}}), "", {"st_out"}, "double 3"}}},
      {"a right click on a row raises rbuttondown",
       {{On("rclick", "dw_rec", {{"row", 2}}), "", {"st_out"}, "right 2"},
        {On("rclick", "dw_rec"), "", {"st_out"}, "right 0"},
        // The pointer's place in pixels comes to the event in units: 7 pixels are 30 units.
        {On("rclick", "dw_rec", {{"row", 2}, {"x", 7}, {"y", 10}}),
         "",
         {"st_out"},
         "right 2 at 30,40"},
        {On("rclick", "dw_rec", {{"row", 2}, {"x", -1}}), "x and y are pixels", {}, ""}}},
      {"other controls get the event by name; a disabled one is refused",
       {{On("dblclick", "st_hit"), "", {"st_out"}, "hit double"},
        {On("rclick", "st_hit"), "", {"st_out"}, "hit right"},
        {On("dblclick", "st_off"), "the control is disabled", {}, ""}}},
      {"a group box's caption that grows sends the group box alone",
       {{On("click", "st_hit"), "", {"gb_rec"}, "共50条"}}},
      {"a list with redraw off shows its old rows while the box waits, then its new ones",
       {{On("click", "st_run"), "", {}, "待办数量为1!"},
        {{{"do", "answer"}, {"button", 1}}, "", {"dw_rec"}, ">9999<"}}},
      {"keys move the current row through a click on the row; a refused one stays",
       {{On("key", "dw_rec", {{"key", "down"}}), "", {"dw_rec", "st_out"}, "click 25"},
        {On("key", "dw_rec", {{"key", "pagedown"}, {"page", 10}}),
         "",
         {"dw_rec", "st_out"},
         "click 35"},
        {On("key", "dw_rec", {{"key", "end"}}), "", {"dw_rec", "st_out"}, "click 50"},
        {On("key", "dw_rec", {{"key", "down"}}), "", {}, ""},
        {On("key", "dw_rec", {{"key", "pagedown"}, {"page", 100}}), "", {}, ""},
        {On("key", "dw_rec", {{"key", "home"}}), "", {"dw_rec", "st_out"}, "click 1"},
        {On("key", "dw_rec", {{"key", "up"}}), "", {}, ""},
        {On("key", "dw_rec", {{"key", "pagedown"}, {"page", 6}}), "", {"st_out"}, "click 7"},
        {On("key", "dw_rec", {{"key", "pageup"}, {"page", 6}}), "", {}, ""},
        {On("key", "dw_rec", {{"key", "left"}}), "unknown key left", {}, ""},
        {On("key", "dw_rec", {{"key", "down"}, {"page", 0}}), "page is a count", {}, ""},
        {On("key", "st_out", {{"key", "down"}}), "is no DataWindow", {}, ""}}},
      {"a click that changes nothing sends nothing", {{On("dblclick", "st_out"), "", {}, ""}}},
      {"scrolling sends only the list; rows outside the list are refused",
       {{On("scroll", "dw_rec", {{"row", 20}}), "", {"dw_rec"}, "data-row=\\\"20\\\""},
        {On("scroll", "dw_rec", {{"row", 20}}), "", {}, ""},
        {On("scroll", "dw_rec", {{"row", 18}}), "", {"dw_rec"}, "data-row=\\\"18\\\""},
        {On("scroll", "dw_rec", {{"row", 0}}), "rows 1 to 50", {}, ""},
        {On("scroll", "dw_rec", {{"row", 51}}), "rows 1 to 50", {}, ""},
        {On("scroll", "dw_rec"), "rows 1 to 50", {}, ""},
        {On("scroll", "st_out", {{"row", 1}}), "does not scroll", {}, ""}}},
      {"a resize changes the frame: the whole window is sent",
       {{{{"do", "resize"}, {"window", 1}, {"width", 300}, {"height", 200}}, "", {"html"}, ""},
        {{{"do", "resize"}, {"window", 1}, {"width", 9000}, {"height", 200}},
         "in pixels",
         {},
         ""}}},
      {"a stale control or a window gone is refused",
       {{On("dblclick", "dw_gone"), "no control dw_gone", {}, ""},
        {{{"do", "rclick"}, {"window", 5}, {"control", "dw_rec"}},
         "window 5 is not open",
         {},
         ""}}},
  };
  for (const auto& [name, steps] : cases) {
    SCOPED_TRACE(name);
    LiveSession session(RecordOptions(50, 24));
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Step& s = steps[i];
      json action = s.action;
      action["since"] = session.version();
      const json reply = session.Act(action);
      EXPECT_EQ(reply["ok"].get<bool>(), s.error.empty()) << reply.dump();
      if (!s.error.empty()) {
        EXPECT_NE(reply.value("error", "").find(s.error), std::string::npos) << reply.dump();
      }
      EXPECT_EQ(Sent(reply), s.sent) << reply.dump();
      if (!s.shows.empty()) {
        EXPECT_NE(reply.dump().find(s.shows), std::string::npos) << reply.dump();
      }
    }
  }
}

// --- a person's entry in a cell -----------------------------------------------------------------

constexpr const char* kBatches = R"X(datawindow d_live_batches
source external
column isshow
  type long
column name
  type char(20)
)X";

constexpr const char* kPick = R"X(datawindow d_live_pick
source external
column pc
  type long
  dropdown d_live_batches isshow name
  at 9 4 400 76
column note
  type char(20)
  at 420 4 400 76
)X";

// A form with a drop-down batch column and a text column; its itemchanged refuses batch 3, and a
// text tells what the script saw. A text control stands for a control that is no DataWindow.
class w_pick : public Window {
 public:
  w_pick() : Window(u"w_pick") {
    SetWidth(2000);
    SetHeight(1200);
    registry_.RegisterText(kBatches);
    registry_.RegisterText(kPick);
    dw = &controls().Add<DataWindowControl>(u"dw_pick", u"datawindow", &registry_);
    dw->SetGeometry(0, 0, 1500, 400);
    dw->SetDataObject(u"d_live_pick");
    DwEngine* list = nullptr;
    if (dw->engine().GetChild(u"pc", list) == 1) {
      for (long b = 1; b <= 3; ++b) {
        list->InsertRow(0);
        list->SetItem(b, u"isshow", Value::Long(b));
        list->SetItem(b, u"name", Value::Text(u"第" + Utf8ToUtf16(std::to_string(b)) + u"批"));
      }
    }
    dw->engine().InsertRow(0);
    dw->engine().InsertRow(0);
    dw->engine().SetItem(1, u"pc", Value::Long(2));
    out = &controls().Add<StaticText>(u"st_out");
    out->SetGeometry(0, 900, 1500, 80);
    dw->On(u"itemchanged", [this](EventContext& e) {
      const std::u16string data = e.arg(2).text();
      out->SetText(u"changed " + Utf8ToUtf16(std::to_string(e.long_arg(0))) + u" " + data);
      return data == u"3" ? 1L : 0L;
    });
  }
  DataWindowControl* dw = nullptr;
  StaticText* out = nullptr;

 private:
  DwRegistry registry_;
};

TEST(LiveSessionTest, APersonsEntryInACell) {
  struct Step {
    json action;
    std::string error;  // "" for ok
    std::string shows;  // a text the reply must hold
  };
  auto edit = [](json more) {
    json a = {{"do", "edit"}, {"window", 1}, {"control", "dw_pick"}};
    a.update(more);
    return a;
  };
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"a pick from the drop-down is stored and the cell shows its display text",
       {{edit({{"row", 1}, {"column", "pc"}, {"data", "1"}}), "", "changed 1 1"},
        {edit({{"row", 1}, {"column", "pc"}, {"data", "1"}}), "", ">第1批<"}}},
      {"an entry itemchanged refuses leaves the item as it was",
       {{edit({{"row", 1}, {"column", "pc"}, {"data", "3"}}), "not accepted", "changed 1 3"},
        {edit({{"row", 1}, {"column", "note"}, {"data", "x"}}), "", ">第2批<"}}},
      {"a text column takes text too",
       {{edit({{"row", 2}, {"column", "note"}, {"data", "备注"}}), "", ">备注<"}}},
      {"what the list cannot take is refused with its reason",
       {{edit({{"row", 1}, {"column", "nosuch"}, {"data", "1"}}), "no column nosuch", ""},
        {edit({{"row", 1}, {"data", "1"}}), "no column", ""},
        {edit({{"row", 0}, {"column", "pc"}, {"data", "1"}}), "rows 1 to 2", ""},
        {edit({{"row", 3}, {"column", "pc"}, {"data", "1"}}), "rows 1 to 2", ""},
        {edit({{"column", "pc"}, {"data", "1"}}), "rows 1 to 2", ""},
        {edit({{"row", 1}, {"column", "pc"}, {"data", 1}}), "data as text", ""},
        {edit({{"row", 1}, {"column", "pc"}}), "data as text", ""},
        {edit({{"row", 1}, {"column", "pc"}, {"data", "x"}}), "not accepted", ""},
        {edit({{"control", "st_out"}, {"row", 1}, {"column", "pc"}, {"data", "1"}}),
         "is no DataWindow", ""},
        {edit({{"control", "dw_gone"}, {"row", 1}, {"column", "pc"}, {"data", "1"}}),
         "no control dw_gone", ""}}},
  };
  for (const auto& [name, steps] : cases) {
    SCOPED_TRACE(name);
    LiveOptions o;
    o.start = [] { Open<w_pick>(); };
    o.stop = TestOptions().stop;
    LiveSession session(o);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Step& s = steps[i];
      json action = s.action;
      action["since"] = -1;
      const json reply = session.Act(action);
      EXPECT_EQ(reply["ok"].get<bool>(), s.error.empty()) << reply.dump();
      if (!s.error.empty()) {
        EXPECT_NE(reply.value("error", "").find(s.error), std::string::npos) << reply.dump();
      }
      if (!s.shows.empty()) {
        EXPECT_NE(reply.dump().find(s.shows), std::string::npos) << reply.dump();
      }
    }
  }
}

// The same list on a page of a tab, beside a text on the page and one on the window: a change
// deep inside the drawing is sent as the smallest piece that holds it, whatever holds that.
class uo_cells : public TabPage {
 public:
  explicit uo_cells(DwRegistry& registry) {
    dw = &controls().Add<DataWindowControl>(u"dw_cells", u"datawindow", &registry);
    dw->SetGeometry(20, 20, 1400, 300);
    dw->SetDataObject(u"d_live_pick");
    dw->engine().InsertRow(0);
    dw->engine().InsertRow(0);
    note = &controls().Add<StaticText>(u"st_page");
    note->SetGeometry(20, 400, 1400, 80);
    dw->On(u"itemchanged", [this](EventContext& e) {
      note->SetText(u"page saw " + e.arg(2).text());
      return 0L;
    });
  }
  DataWindowControl* dw = nullptr;
  StaticText* note = nullptr;
};

class w_tabbed : public Window {
 public:
  w_tabbed() : Window(u"w_tabbed") {
    SetWidth(2000);
    SetHeight(1400);
    registry_.RegisterText(kBatches);
    registry_.RegisterText(kPick);
    auto& out = controls().Add<StaticText>(u"st_out");
    out.SetGeometry(0, 1200, 1500, 80);
    tab = &controls().Add<Tab>(u"tab_1");
    tab->SetGeometry(0, 0, 1800, 1100);
    Ref<uo_cells> page;
    tab->OpenTab(page, 0, registry_);
    tab->SelectTab(1);
  }
  Tab* tab = nullptr;

 private:
  DwRegistry registry_;
};

TEST(LiveSessionTest, AChangeInsideANestedControlIsSent) {
  LiveOptions o;
  o.start = [] { Open<w_tabbed>(); };
  o.stop = TestOptions().stop;
  LiveSession session(o);
  const json reply = session.Act({{"do", "edit"},
                                  {"window", 1},
                                  {"control", "dw_cells"},
                                  {"row", 2},
                                  {"column", "note"},
                                  {"data", "备注"},
                                  {"since", session.version()}});
  ASSERT_TRUE(reply["ok"].get<bool>()) << reply.dump();
  EXPECT_EQ(Sent(reply), (std::vector<std::string>{"dw_cells", "st_page"})) << reply.dump();
  const std::string text = reply.dump();
  EXPECT_NE(text.find(">备注<"), std::string::npos) << text;
  EXPECT_NE(text.find("page saw 备注"), std::string::npos) << text;
}

TEST(LiveSessionTest, AResizeInPixelsBecomesUnits) {
  w_rec* w = nullptr;
  LiveOptions o = RecordOptions(1);
  o.start = [&w] { w = Open<w_rec>(1).get(); };
  LiveSession session(std::move(o));
  ASSERT_TRUE(session.Act({{"do", "resize"}, {"window", 1}, {"width", 350}, {"height", 240}})["ok"]);
  EXPECT_EQ(w->Width(), PixelsToUnitsX(350));
  EXPECT_EQ(w->Height(), PixelsToUnitsY(240));
  EXPECT_EQ(UnitsToPixelsX(w->Width()), 350);
}

// A page at any older version gets every fragment that changed after it; one older than the
// window's frame gets the whole window.
TEST(LiveSessionTest, FragmentsForAnOlderVersion) {
  LiveSession session(RecordOptions(50, 12));
  const long v0 = session.version();
  session.Act(On("dblclick", "dw_rec", {{"row", 1}}));
  const long v1 = session.version();
  session.Act(On("scroll", "dw_rec", {{"row", 10}}));
  const long v2 = session.version();
  ASSERT_LT(v0, v1);
  ASSERT_LT(v1, v2);
  EXPECT_EQ(Sent(session.Changes(v0)), (std::vector<std::string>{"dw_rec", "st_out"}));
  EXPECT_EQ(Sent(session.Changes(v1)), (std::vector<std::string>{"dw_rec"}));
  EXPECT_EQ(Sent(session.Changes(v2)), (std::vector<std::string>{}));
  EXPECT_EQ(Sent(session.Changes(v0 - 1)), (std::vector<std::string>{"html"}));
  // The fragment is the element as the whole drawing holds it now.
  const json all = session.Changes(-1);
  const std::string html = all["windows"][0]["html"];
  const std::string frag = session.Changes(v1)["windows"][0]["controls"]["dw_rec"];
  EXPECT_NE(html.find(frag), std::string::npos);
  session.Act({{"do", "resize"}, {"window", 1}, {"width", 500}, {"height", 400}});
  EXPECT_EQ(Sent(session.Changes(v2)), (std::vector<std::string>{"html"}));
}

// Scrolling a list of a million rows away from its current row 1 sends the rows shown from
// the scrolled row and nothing else; a scroll past the end stops at the last whole page.
TEST(LiveSessionTest, AHugeListScrollsAwayFromItsCurrentRow) {
  struct Case {
    long to;
    long first_drawn;  // the first data-row in the fragment
  } cases[] = {{500'000, 500'000}, {2, 2}, {999'990, 999'990}, {1'000'000, 0}, {1, 1}};
  LiveSession session(RecordOptions(1'000'000, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE("scroll to " + std::to_string(c.to));
    const json reply = session.Act(On("scroll", "dw_rec", {{"row", c.to}, {"since", session.version()}}));
    ASSERT_TRUE(reply["ok"].get<bool>()) << reply.dump().substr(0, 500);
    ASSERT_EQ(Sent(reply), (std::vector<std::string>{"dw_rec"}));
    const std::string frag = reply["windows"][0]["controls"]["dw_rec"];
    std::vector<long> rows;
    for (auto at = frag.find("data-row=\""); at != std::string::npos; at = frag.find("data-row=\"", at + 1)) {
      rows.push_back(std::stol(frag.substr(at + 10)));
    }
    ASSERT_GT(rows.size(), 1u);
    EXPECT_LT(rows.size(), 40u);
    if (c.first_drawn > 0) {
      EXPECT_EQ(rows.front(), c.first_drawn);
    } else {
      // Past the end: the page ends with the last row and is otherwise full.
      EXPECT_EQ(rows.back(), 1'000'000);
      EXPECT_LT(rows.front(), 1'000'000 - 1);
    }
    // Row 1, still current, is drawn only on the page that starts there.
    EXPECT_EQ(frag.find("data-row=\"1\"") != std::string::npos, rows.front() == 1);
    EXPECT_LT(reply.dump().size(), 30'000u);
  }
  EXPECT_NE(session.Act(On("scroll", "dw_rec", {{"row", 1'000'001}}))["error"].get<std::string>().find(
                "rows 1 to 1000000"),
            std::string::npos);
}

// --- popup menus and a progress bar moving while a script runs --------------------------------

// A window whose list pops a menu on a right click: an item, a separator, a disabled item, a
// submenu with an item of its own, a disabled submenu with one, and a hidden item. Its button
// moves a progress bar in a loop.
class w_pop : public Window {
 public:
  w_pop() : Window(u"w_pop") {
    SetWidth(2000);
    SetHeight(1200);
    out = &controls().Add<StaticText>(u"st_out");
    out->SetGeometry(0, 900, 1500, 80);
    auto& list = controls().Add<StaticText>(u"st_list");
    list.SetGeometry(0, 0, 1500, 800);
    bar = &controls().Add<HProgressBar>(u"hpb_1");
    bar->SetGeometry(0, 1000, 1500, 60);
    bar->SetPosition(5);  // drawn with its fill, the element that carries its id
    auto& run = controls().Add<PictureButton>(u"pb_run");
    run.SetGeometry(1600, 1000, 300, 100);
    menu = std::make_unique<Menu>(u"m_pop");
    Menu& top = menu->Append(u"m_top", u"纠正");
    Pick(top.Append(u"m_a", u"修改(&A)"));
    top.Append(u"m_sep", u"-");
    Pick(top.Append(u"m_off", u"不可用")).SetEnabled(false);
    Menu& sub = top.Append(u"m_sub", u"更多");
    Pick(sub.Append(u"m_deep", u"深处"));
    Menu& off_sub = top.Append(u"m_offsub", u"停用");
    off_sub.SetEnabled(false);
    Pick(off_sub.Append(u"m_under", u"其下"));
    Pick(top.Append(u"m_hidden", u"隐藏")).SetVisible(false);
    list.On(u"rbuttondown", [this](EventContext&) {
      out->SetText(u"before pop");
      menu->Item()[0]->PopMenu(100, 200);
      out->SetText(out->Text() + u", after pop");
      return 0L;
    });
    run.On(u"clicked", [this](EventContext&) {
      for (int i = 1; i <= 10; ++i) {
        bar->SetPosition(i * 10);
        if (on_step) on_step(i);
      }
      return 0L;
    });
  }
  ~w_pop() override { menu->Destroy(); }
  StaticText* out = nullptr;
  HProgressBar* bar = nullptr;
  std::unique_ptr<Menu> menu;
  std::function<void(int)> on_step;

 private:
  Menu& Pick(Menu& item) {
    item.On(u"clicked", [this, &item](EventContext&) {
      out->SetText(u"picked " + item.name());
      return 0L;
    });
    return item;
  }
};

LiveOptions PopOptions() {
  LiveOptions o;
  o.start = [] { Open<w_pop>(); };
  o.stop = TestOptions().stop;
  return o;
}

json Popup(const char* item) { return {{"do", "popup"}, {"item", item}}; }

TEST(LiveSessionTest, APopupMenuWaitsForThePersonsPick) {
  struct Step {
    json action;
    std::string error;  // "" for ok
    bool waits;         // the popup still waits after the step
    std::string shows;  // a text the reply must hold
    std::string hides;
  };
  const json rclick = {{"do", "rclick"}, {"window", 1}, {"control", "st_list"}};
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"picked: the script goes on after the item's script",
       {{rclick, "", true, "before pop", "after pop"},
        {Popup("m_a"), "", false, "picked m_a, after pop", ""}}},
      {"an item of a submenu",
       {{rclick, "", true, "", ""}, {Popup("m_deep"), "", false, "picked m_deep, after pop", ""}}},
      {"dismissed: nothing is picked",
       {{rclick, "", true, "", ""}, {Popup(""), "", false, "before pop, after pop", "picked"}}},
      {"while it waits every other action is refused and it keeps waiting",
       {{rclick, "", true, "", ""},
        {Click("pb_run"), "a menu is open", true, "", ""},
        {Answer(1), "a menu is open", true, "", ""},
        {{{"do", "menu"}, {"entry", "9"}}, "a menu is open", true, "", ""},
        {Popup("m_off"), "the item m_off is disabled", true, "", "picked"},
        {Popup("m_hidden"), "the item m_hidden is disabled", true, "", "picked"},
        {Popup("m_under"), "the item m_under is disabled", true, "", "picked"},
        {Popup("m_none"), "the menu has no item m_none", true, "", ""},
        {Popup("m_a"), "", false, "picked m_a", ""}}},
      {"a pick with no menu open is refused",
       {{Popup("m_a"), "no menu is open", false, "", ""},
        {Popup(""), "no menu is open", false, "", ""}}},
  };
  for (const auto& [name, steps] : cases) {
    SCOPED_TRACE(name);
    LiveSession session(PopOptions());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Step& s = steps[i];
      const json reply = session.Act(s.action);
      const std::string text = reply.dump();
      EXPECT_EQ(reply["ok"].get<bool>(), s.error.empty()) << text;
      if (!s.error.empty()) {
        EXPECT_EQ(reply.value("error", ""), s.error);
      }
      EXPECT_EQ(!reply["popup"].is_null(), s.waits) << text;
      if (!s.shows.empty()) {
        EXPECT_NE(text.find(s.shows), std::string::npos) << text;
      }
      if (!s.hides.empty()) {
        EXPECT_EQ(text.find(s.hides), std::string::npos) << text;
      }
    }
  }
}

// The page is told the items a person sees, depth-first, and where the menu popped up; what lies
// under a disabled item is disabled with it.
TEST(LiveSessionTest, APopupListsTheShownItemsDepthFirst) {
  LiveSession session(PopOptions());
  const json popup = session.Act({{"do", "rclick"}, {"window", 1}, {"control", "st_list"}})["popup"];
  ASSERT_TRUE(popup.is_object());
  std::vector<std::string> rows;
  for (const json& it : popup["items"]) {
    rows.push_back(it["item"].get<std::string>() + " " + it["text"].get<std::string>() + " " +
                   std::to_string(it["depth"].get<int>()) + (it["enabled"] ? "" : " off") +
                   (it["separator"] ? " sep" : ""));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"m_a 修改(&A) 0", "m_sep - 0 sep", "m_off 不可用 0 off",
                                            "m_sub 更多 0", "m_deep 深处 1", "m_offsub 停用 0 off",
                                            "m_under 其下 1 off"}));
  // At the pointer: 100 and 200 units into the window's drawing.
  EXPECT_EQ(popup["x"], session.Changes(-1)["windows"][0]["left"].get<int>() + kPageMargin +
                            UnitsToPixelsX(100));
  EXPECT_EQ(popup["y"], session.Changes(-1)["windows"][0]["top"].get<int>() + kPageMargin +
                            UnitsToPixelsY(200));
  // A page reloaded meanwhile finds it waiting.
  EXPECT_EQ(session.Changes(-1)["popup"], popup);
  session.Act(Popup(""));
}

// A progress bar moved in a loop is drawn while the script runs, paced by the clock: with the
// clock moving 50 ms a step and drawings at least 100 ms apart, every other step is shown.
TEST(LiveSessionTest, AProgressBarMovesWhileTheScriptRuns) {
  auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::hours(1));
  LiveSession* live = nullptr;
  long before = 0;
  std::vector<long> versions;
  std::vector<std::string> bars;
  LiveOptions o = PopOptions();
  o.clock = [now] { return *now; };
  o.start = [&] {
    Open<w_pop>()->on_step = [&](int) {
      const json seen = live->Changes(versions.empty() ? before : versions.back());
      versions.push_back(seen["version"]);
      if (seen["windows"][0].contains("controls")) {
        bars.push_back(seen["windows"][0]["controls"].value("hpb_1", ""));
      }
      *now += std::chrono::milliseconds(50);
    };
  };
  LiveSession session(std::move(o));
  live = &session;
  before = session.version();
  json run = Click("pb_run");
  run["since"] = before;
  const json reply = session.Act(run);
  ASSERT_EQ(versions.size(), 10u);
  // Steps 1, 3, 5, 7 and 9 were drawn, each a version of its own with the bar moved.
  std::vector<long> drawn;
  for (long v : versions) {
    if (drawn.empty() ? v > before : v > drawn.back()) drawn.push_back(v);
  }
  EXPECT_EQ(drawn.size(), 5u) << ::testing::PrintToString(versions);
  ASSERT_EQ(bars.size(), 5u);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    EXPECT_FALSE(bars[i].empty());
    if (i > 0) {
      EXPECT_NE(bars[i], bars[i - 1]);
    }
  }
  // The last position is drawn once the script has run, whatever the clock says.
  EXPECT_GT(reply["version"].get<long>(), drawn.back());
  EXPECT_TRUE(reply["windows"][0]["controls"].contains("hpb_1")) << reply.dump();
}

}  // namespace
}  // namespace pb::ui
