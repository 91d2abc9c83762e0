// The live session's frame and sheets: where the page is told each window sits, which sheet is
// on top, maximised sheets sized to the frame's workspace, and the box drawn over its owner.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "platform/pb/ui_app.h"
#include "platform/pb/ui_live.h"
#include "platform/pb/ui_render.h"
#include "platform/pb/ui_units.h"

namespace pb::ui {
namespace {

using nlohmann::json;

class w_frame : public Window {
 public:
  w_frame() : Window(u"w_frame", WindowType::MDIHelp) {
    SetWidth(4681);
    SetHeight(3072);
    SetProperty(u"titlebar", Value::Bool(true));
    controls().Add<StaticText>(u"st_bar").SetGeometry(0, 0, 4654, 112);
  }
};

class w_pick : public Window {
 public:
  w_pick() : Window(u"w_pick", WindowType::Response) {
    SetWidth(1000);
    SetHeight(600);
  }
};

class w_sheet : public Window {
 public:
  explicit w_sheet(std::u16string name, bool maximized) : Window(std::move(name)) {
    SetWidth(2000);
    SetHeight(1200);
    SetX(100);
    SetY(200);
    if (maximized) SetState(WindowState::Maximized);
    On(u"resize", [this](EventContext& e) {
      last_sizetype = e.args.size() > 0 ? e.args[0].AsDouble() : -1;
      return 0L;
    });
    auto& pick = controls().Add<PictureButton>(u"pb_pick");
    pick.SetGeometry(0, 200, 300, 100);
    pick.On(u"clicked", [](EventContext&) {
      Open<w_pick>();
      return 0L;
    });
    auto& ask = controls().Add<PictureButton>(u"pb_ask");
    ask.SetGeometry(0, 0, 300, 100);
    ask.On(u"clicked", [](EventContext&) {
      MessageBox(u"问", u"继续吗?", Icon::Question, Buttons::YesNoCancel, 2);
      return 0L;
    });
  }
  double last_sizetype = -1;
};

const json* Named(const json& changes, const std::string& name) {
  for (const json& w : changes["windows"])
    if (w["name"] == name) return &w;
  return nullptr;
}

TEST(LiveFrameTest, SheetsSitInTheFrameWorkspaceTheActiveOneOnTop) {
  Ref<w_sheet> wide, small;
  LiveOptions o;
  o.start = [&] {
    w_frame& frame = *Open<w_frame>().get();
    wide = OpenSheet<w_sheet>(frame, u"w_wide", true);
    small = OpenSheet<w_sheet>(frame, u"w_small", false);
    wide->Activate();
  };
  o.stop = [] {
    for (Window* w : Runtime::Current().windows())
      if (w->IsOpen()) Close(*w);
  };
  LiveSession session(o);
  const json changes = session.Changes(-1);
  ASSERT_EQ(changes["windows"].size(), 3u);
  EXPECT_EQ(changes["windows"][0]["name"], "w_frame");
  EXPECT_EQ(changes["windows"][2]["name"], "w_wide") << "the active sheet is drawn last, on top";

  w_frame probe;
  const PixelBox area = SheetArea(probe);
  const json& frame = *Named(changes, "w_frame");
  const json& s = *Named(changes, "w_small");
  EXPECT_EQ(s["left"], frame["left"].get<int>() + area.x + UnitsToPixelsX(100));
  EXPECT_EQ(s["top"], frame["top"].get<int>() + area.y + UnitsToPixelsY(200));
  EXPECT_EQ(s["parent"], frame["id"]);
  // The sheet lies inside the frame's workspace, below the title bar and the toolbar.
  const int fx = frame["left"], fy = frame["top"];
  EXPECT_GE(s["left"].get<int>(), fx + area.x);
  EXPECT_GE(s["top"].get<int>(), fy + area.y);
  EXPECT_LE(s["left"].get<int>() + UnitsToPixelsX(2000), fx + area.x + area.w);
  EXPECT_LE(s["top"].get<int>() + UnitsToPixelsY(1200), fy + area.y + area.h);

  // The maximised sheet took the whole workspace, told so by its resize event.
  const json& m = *Named(changes, "w_wide");
  EXPECT_EQ(m["left"], fx + area.x);
  EXPECT_EQ(m["top"], fy + area.y);
  EXPECT_EQ(UnitsToPixelsX(wide->Width()), area.w);
  EXPECT_EQ(UnitsToPixelsY(wide->Height()), area.h);
  EXPECT_EQ(wide->last_sizetype, 2);
  EXPECT_EQ(small->Width(), 2000) << "a normal sheet keeps its size";

  // A response window opened from the active sheet stays over it.
  const json picking = session.Act(
      {{"do", "click"}, {"window", m["id"]}, {"control", "pb_pick"}, {"since", 0}});
  ASSERT_EQ(picking["windows"].size(), 4u) << picking.dump();
  EXPECT_EQ(picking["windows"][2]["name"], "w_wide");
  EXPECT_EQ(picking["windows"][3]["name"], "w_pick");
  EXPECT_TRUE(picking["windows"][3]["modal"]);

}

TEST(LiveFrameTest, TheBoxIsDrawnOverTheFrameWithItsDefaultButton) {
  LiveOptions o;
  o.start = [] {
    w_frame& frame = *Open<w_frame>().get();
    OpenSheet<w_sheet>(frame, u"w_one", false);
  };
  o.stop = [] {
    for (Window* w : Runtime::Current().windows())
      if (w->IsOpen()) Close(*w);
  };
  LiveSession session(o);
  const json before = session.Changes(-1);
  EXPECT_TRUE(before["box"].is_null());
  const int sheet = (*Named(before, "w_one"))["id"];
  auto asked = std::async(std::launch::async, [&] {
    return session.Act({{"do", "click"}, {"window", sheet}, {"control", "pb_ask"}, {"since", 0}});
  });
  const json waiting = asked.get();
  ASSERT_TRUE(waiting["box"].is_object()) << waiting.dump();
  const std::string html = waiting["box"]["html"];
  EXPECT_NE(html.find("data-button=\"2\" data-default"), std::string::npos);
  EXPECT_NE(html.find("data-button=\"3\""), std::string::npos);
  // Centred over the frame, which owns the boxes of its sheets (the frame drawn at the margin).
  w_frame probe;
  MessageBoxRecord box;
  box.title = u"问";
  box.text = u"继续吗?";
  box.icon = Icon::Question;
  box.buttons = Buttons::YesNoCancel;
  box.default_button = 2;
  box.answer = 2;
  EXPECT_EQ(html, RenderMessageBox(box, {kPageMargin, kPageMargin, UnitsToPixelsX(probe.Width()),
                                         UnitsToPixelsY(probe.Height())}));
  // A page loaded now gets the same box.
  EXPECT_EQ(session.Changes(-1)["box"]["html"], html);
  const json answered = session.Act({{"do", "answer"}, {"button", 1}, {"since", 0}});
  EXPECT_TRUE(answered["ok"]);
  EXPECT_TRUE(answered["box"].is_null());
}

}  // namespace
}  // namespace pb::ui
