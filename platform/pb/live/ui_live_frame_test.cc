// The live session's frame and sheets: where the page is told each window sits, which sheet is
// on top, maximised sheets sized to the frame's workspace, and the box drawn over its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/pb/live/ui_live.h"
#include "platform/pb/render/ui_render.h"
#include "platform/pb/render/ui_units.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_menu.h"
#include "platform/pb/ui/ui_tab.h"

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

// A record page on a tab of a sheet: its list pops a menu over the frame at the pointer, as a
// client does (PopMenu(frame.PointerX(), frame.PointerY())).
class uo_records : public TabPage {
 public:
  uo_records() { dw = &controls().Add<DataWindowControl>(u"dw_1"); }
  DataWindowControl* dw = nullptr;
};

class w_records : public Window {
 public:
  w_records() : Window(u"w_records") {
    SetWidth(2400);
    SetHeight(1500);
    SetX(300);
    SetY(150);
    tab = &controls().Add<Tab>(u"tab_1");
    tab->SetGeometry(150, 120, 1800, 1100);
  }
  Tab* tab = nullptr;
};

// Where the element with `id` starts in `html` (a window's drawing, its box at the page's
// margin), adding up the left and top of the boxes it is
// drawn in: a reading of the drawing, independent of how the session finds a control.
std::pair<int, int> DrawnAt(const std::string& html, const std::string& id) {
  const std::size_t at = html.find(" id=\"" + id + "\"");
  if (at == std::string::npos) return {-1, -1};
  std::vector<std::pair<int, int>> open;
  for (std::size_t i = 0;;) {
    const std::size_t div = html.find("<div", i), end = html.find("</div>", i);
    const std::size_t next = std::min(div, end);
    if (next == std::string::npos || next > at) break;
    if (next == end) {
      open.pop_back();
      i = end + 6;
      continue;
    }
    const std::size_t style = html.find("style=\"left:", div);
    open.emplace_back(std::stoi(html.substr(style + 12)),
                      std::stoi(html.substr(html.find(";top:", style) + 5)));
    i = div + 4;
  }
  int x = 0, y = 0;
  for (const auto& [l, t] : open) {
    x += l;
    y += t;
  }
  return {x, y};
}

TEST(LiveFrameTest, AListOnARecordPagePopsTheFramesMenuAtTheMouse) {
  Ref<w_records> sheet;
  auto menu = std::make_unique<Menu>(u"m_pop");
  menu->Append(u"m_top", u"纠正").Append(u"m_a", u"修改");
  LiveOptions o;
  o.start = [&] {
    w_frame& frame = *Open<w_frame>().get();
    sheet = OpenSheet<w_records>(frame);
    Ref<uo_records> page;
    ASSERT_EQ(sheet->tab->OpenTab(page, 0), 1);
    sheet->tab->SelectTab(1);
    page->dw->SetGeometry(60, 80, 1500, 800);
    Window* over = &frame;
    page->dw->On(u"rbuttondown", [&menu, over](EventContext&) {
      menu->SetParentWindow(over);
      menu->Item()[0]->PopMenu(over->PointerX(), over->PointerY());
      return 0L;
    });
  };
  o.stop = [] {
    for (Window* w : Runtime::Current().windows())
      if (w->IsOpen()) Close(*w);
  };
  {
    LiveSession session(o);
    const json changes = session.Changes(-1);
    const json& drawn = *Named(changes, "w_records");
    const auto [dx, dy] = DrawnAt(drawn["html"], "dw_1");
    ASSERT_GE(dx, 0) << "the list is drawn";
    struct Case {
      int x, y;
    } cases[] = {{0, 0}, {37, 12}, {200, 95}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
      const json reply = session.Act({{"do", "rclick"}, {"window", drawn["id"]}, {"control", "dw_1"},
                                      {"x", c.x}, {"y", c.y}, {"since", 0}});
      ASSERT_TRUE(reply["popup"].is_object()) << reply.dump().substr(0, 400);
      // The page point: the sheet at its place (its drawing starts past the margin), the list
      // in it, the pointer.
      const int px = drawn["left"].get<int>() + dx + c.x;
      const int py = drawn["top"].get<int>() + dy + c.y;
      // Units are coarser than pixels: a pixel either way.
      EXPECT_NEAR(reply["popup"]["x"].get<int>(), px, 1);
      EXPECT_NEAR(reply["popup"]["y"].get<int>(), py, 1);
      session.Act({{"do", "popup"}, {"item", ""}});
    }
  }
  menu->Destroy();
}

}  // namespace
}  // namespace pb::ui
