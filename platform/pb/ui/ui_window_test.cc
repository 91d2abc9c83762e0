// Window life and event order, Control[], 16-bit geometry, response windows with the scripted
// user and the Message object, frames and sheets.
#include "platform/pb/ui/ui_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_msgbox.h"

namespace pb::ui {
namespace {

using Log = std::vector<std::string>;

void Note(Object& o, std::u16string_view event, Log* log) {
  const std::string ev = Utf16ToUtf8(event);
  o.On(event, [log, ev](EventContext& e) {
    std::string line = Utf16ToUtf8(e.self.name()) + "." + ev;
    for (const Value& v : e.args) line += " " + Utf16ToUtf8(StringOf(v));
    log->push_back(line);
    return 0L;
  });
}

// A window whose create script builds two controls, one of them a user object with a control
// of its own, and which notes every life event.
class Noted : public Window {
 public:
  explicit Noted(Log* log) : Window(u"w_noted") {
    SetWidth(3465);
    SetHeight(2060);
    for (auto ev : {u"create", u"open", u"resize", u"close", u"destroy"}) Note(*this, ev, log);
    On(u"create", [this, log](EventContext&) {
      auto& st = controls().Add<StaticText>(u"st_1");
      auto& uo = controls().Add<UserObject>(u"uo_1");
      auto& inner = uo.controls().Add<SingleLineEdit>(u"sle_inner");
      for (Object* o : {static_cast<Object*>(&st), static_cast<Object*>(&uo),
                        static_cast<Object*>(&inner)}) {
        Note(*o, u"constructor", log);
        Note(*o, u"destructor", log);
      }
      return 0L;
    });
  }
};

TEST(UiWindowTest, LifeEventsRunInOrder) {
  Log log;  // before the runtime: windows still open close with it, scripts and all
  ScopedRuntime rt;
  Ref<Noted> w = Open<Noted>(&log);
  ASSERT_TRUE(IsValid(w));
  EXPECT_TRUE(w->IsOpen());
  EXPECT_EQ(log, (Log{"w_noted.create", "st_1.constructor", "sle_inner.constructor",
                      "uo_1.constructor", "w_noted.open", "w_noted.resize 0 3465 2060"}));
  log.clear();
  w->UserResize(3000, 1500, 2);
  EXPECT_EQ(log, (Log{"w_noted.resize 2 3000 1500"}));
  log.clear();
  EXPECT_EQ(Close(*w), 1);
  EXPECT_EQ(log, (Log{"w_noted.close", "w_noted.destroy", "st_1.destructor", "uo_1.destructor",
                      "sle_inner.destructor"}));
  EXPECT_FALSE(IsValid(w));
  EXPECT_TRUE(rt->windows().empty());
}

TEST(UiWindowTest, ControlArrayKeepsCreationOrder) {
  Log log;  // before the runtime: windows still open close with it, scripts and all
  ScopedRuntime rt;
  Ref<Noted> w = Open<Noted>(&log);
  ControlList& c = w->controls();
  ASSERT_EQ(c.size(), 2);
  EXPECT_EQ(c.At(1)->name(), u"st_1");
  EXPECT_EQ(c.At(2)->name(), u"uo_1");
  EXPECT_EQ(c.At(0), nullptr);
  EXPECT_EQ(c.At(3), nullptr);
  EXPECT_EQ(w->Find<StaticText>(u"ST_1"), c.At(1));
  EXPECT_EQ(w->Find<GroupBox>(u"st_1"), nullptr);
  // Controls of a user object are its own, not the window's.
  EXPECT_EQ(w->Find<Control>(u"sle_inner"), nullptr);
  EXPECT_EQ(c.At(2)->GetParentWindow(), w.get());
  auto* uo = w->Find<UserObject>(u"uo_1");
  EXPECT_EQ(uo->controls().At(1)->GetParentWindow(), w.get());
  // Writes name the window of the object, through its user objects.
  rt->recorder().Start();
  uo->controls().At(1)->SetVisible(false);
  w->SetTitle(u"标题");
  ASSERT_EQ(rt->recorder().writes().size(), 2u);
  EXPECT_EQ(rt->recorder().writes()[0].object, u"sle_inner");
  EXPECT_EQ(rt->recorder().writes()[0].window, u"w_noted");
  EXPECT_EQ(rt->recorder().writes()[1].window, u"w_noted");
}

TEST(UiWindowTest, GeometryIsSixteenBitAndRecorded) {
  ScopedRuntime rt;
  rt->recorder().Start();
  StaticText st;
  st.set_name(u"st_1");
  st.SetX(-54);        // negative sizes and positions are set as computed
  st.SetWidth(32768);  // wraps as the runtime's integer assignment does
  st.SetHeight(70000);
  st.SetProperty(u"Y", Value::Long(93));
  st.SetProperty(u"hscrollbar", Value::Bool(true));
  EXPECT_EQ(st.X(), -54);
  EXPECT_EQ(st.Width(), -32768);
  EXPECT_EQ(st.Height(), 4464);
  EXPECT_EQ(st.GetProperty(u"y"), Value::Long(93));
  EXPECT_EQ(st.GetProperty(u"HScrollBar"), Value::Bool(true));
  EXPECT_TRUE(st.GetProperty(u"vscrollbar").is_null());
  st.SetRedraw(false);
  SetPointer(8);
  rt->recorder().Call(u"dw_tool", u"uf_setenabled", {Value::Text(u"p_close"), Value::Bool(true)});
  EXPECT_EQ(Utf16ToUtf8(rt->recorder().Transcript()),
            "st_1.x=-54\nst_1.width=-32768\nst_1.height=4464\nst_1.y=93\n"
            "st_1.hscrollbar=true\nst_1.redraw=false\n.pointer=8\n"
            "dw_tool.uf_setenabled=p_close,true\n");
  EXPECT_EQ(rt->recorder().Of(u"st_1", u"width").size(), 1u);
  EXPECT_EQ(rt->recorder().writes()[0].window, u"");  // a control of no window
  EXPECT_EQ(rt->recorder().Of(u"", u"pointer")[0].value, Value::Long(8));
}

TEST(UiWindowTest, TextColoursFontAndTagAreTypedAndRecorded) {
  ScopedRuntime rt;
  SingleLineEdit sle;
  sle.set_name(u"sle_1");
  // The runtime's defaults: window text on button face, 宋体 9 points, normal weight.
  EXPECT_EQ(sle.TextColor(), 33554432);
  EXPECT_EQ(sle.BackColor(), 67108864);
  EXPECT_EQ(sle.font().face, u"宋体");
  EXPECT_EQ(sle.font().size, 9);
  EXPECT_EQ(sle.font().weight, 400);
  EXPECT_TRUE(sle.Enabled());
  EXPECT_TRUE(sle.Visible());
  rt->recorder().Start();
  Font bold;
  bold.size = 10;
  bold.weight = 700;
  bold.charset = 134;
  sle.SetFont(bold);
  sle.SetProperty(u"TextColor", Value::Long(16777215));
  sle.SetProperty(u"BackColor", Value::Long(536870912));
  sle.SetProperty(u"Tag", Value::Text(u"9"));
  sle.SetProperty(u"Enabled", Value::Bool(false));
  sle.SetProperty(u"Text", Value::Text(u"合格率"));
  EXPECT_EQ(sle.font().weight, 700);
  EXPECT_EQ(sle.TextColor(), 16777215);
  EXPECT_EQ(sle.GetProperty(u"backcolor"), Value::Long(536870912));
  EXPECT_EQ(sle.Tag(), u"9");
  EXPECT_FALSE(sle.Enabled());
  EXPECT_EQ(sle.Text(), u"合格率");
  EXPECT_EQ(Utf16ToUtf8(rt->recorder().Transcript()),
            "sle_1.facename=宋体\nsle_1.textsize=10\nsle_1.weight=700\nsle_1.fontcharset=134\n"
            "sle_1.fontpitch=2\nsle_1.fontfamily=2\nsle_1.textcolor=16777215\n"
            "sle_1.backcolor=536870912\nsle_1.tag=9\nsle_1.enabled=false\nsle_1.text=合格率\n");
}

TEST(UiWindowTest, NothingIsRecordedUntilStarted) {
  ScopedRuntime rt;
  StaticText st;
  st.SetX(5);
  SetPointer(8);
  EXPECT_TRUE(rt->recorder().writes().empty());
  EXPECT_EQ(rt->pointer(), 8);
  EXPECT_EQ(SetPointer(0), 8);
}

// A picker like the batch picker: a confirm button that refuses without a choice, a cancel
// button, and a title bar.
class Picker : public Window {
 public:
  Picker() : Window(u"w_picker", WindowType::Response) {
    SetTitle(u"选择");
    auto& ok = controls().Add<PictureButton>(u"cb_ok");
    auto& cancel = controls().Add<PictureButton>(u"cb_cancel");
    sle = &controls().Add<SingleLineEdit>(u"sle_choice");
    On(u"open", [this](EventContext&) {
      opened_with = Message().StringParm;
      return 0L;
    });
    ok.On(u"clicked", [this](EventContext&) {
      if (sle->Text().empty()) {
        MessageBox(u"提示", u"请选择！");
        return 0L;
      }
      CloseWithReturn(*this, sle->Text());
      return 0L;
    });
    cancel.On(u"clicked", [this](EventContext&) {
      CloseWithReturn(*this, u"");
      return 0L;
    });
  }
  SingleLineEdit* sle;
  Value opened_with;
};

PictureButton& Button(Window& w, std::u16string_view name) {
  return *w.Find<PictureButton>(name);
}

TEST(UiResponseTest, AnswersReachTheOpenerThroughStringParm) {
  struct Case {
    const char* what;
    ResponseAction act;
    std::u16string parm;
    std::u16string answer;
    std::size_t boxes;
  };
  const Case cases[] = {
      {"choose and confirm",
       [](Window& w) {
         static_cast<Picker&>(w).sle->Type(u"3");
         Button(w, u"cb_ok").Click();
       },
       u"", u"3", 0},
      {"cancel", [](Window& w) { Button(w, u"cb_cancel").Click(); }, u"", u"", 0},
      {"title bar keeps the parm", [](Window& w) { w.CloseFromTitleBar(); }, u"opening", u"opening",
       0},
      {"refused confirm, then cancel",
       [](Window& w) {
         Button(w, u"cb_ok").Click();
         EXPECT_TRUE(w.IsOpen());
         Button(w, u"cb_cancel").Click();
       },
       u"x", u"", 1},
      {"user does nothing: title bar", nullptr, u"left", u"left", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedRuntime rt;
    if (c.act) rt->QueueResponse(u"W_PICKER", c.act);
    Message().StringParm = Value::Text(u"stale");
    Ref<Picker> w = OpenWithParm<Picker>(c.parm);
    // Open returns once the window has closed.
    EXPECT_FALSE(IsValid(w));
    EXPECT_EQ(Message().StringParm, Value::Text(c.answer));
    EXPECT_EQ(rt->message_boxes().records().size(), c.boxes);
    EXPECT_TRUE(rt->windows().empty());
  }
}

TEST(UiResponseTest, ScriptedActionsGoToTheirClassInOrder) {
  std::vector<std::string> seen;
  ScopedRuntime rt;
  rt->QueueResponse(u"w_other", [&](Window&) { seen.push_back("other"); });
  rt->QueueResponse(u"w_picker", [&](Window& w) {
    seen.push_back("first " + Utf16ToUtf8(static_cast<Picker&>(w).opened_with.text()));
    Button(w, u"cb_cancel").Click();
  });
  rt->QueueResponse(u"", [&](Window& w) {
    seen.push_back("any");
    w.CloseFromTitleBar();
  });
  OpenWithParm<Picker>(u"p1");
  OpenWithParm<Picker>(u"p2");
  EXPECT_EQ(seen, (std::vector<std::string>{"first p1", "any"}));
}

TEST(UiResponseTest, PostedEventsRunInsideTheModalLoop) {
  std::vector<std::string> log;
  ScopedRuntime rt;
  StaticText target;
  target.On(u"ue_posted", [&](EventContext&) {
    log.push_back("posted");
    return 0L;
  });
  rt->QueueResponse(u"w_picker", [&](Window& w) {
    log.push_back("user acts");
    Button(w, u"cb_cancel").Click();
  });
  target.PostEvent(u"ue_posted");
  Open<Picker>();
  log.push_back("opener goes on");
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "user acts", "opener goes on"}));
}

// A script may close its own window and run to its end: the window is invalid at once and its
// memory is kept until the runtime is idle (the sanitizer build checks the "at once" part).
TEST(UiWindowTest, ScriptClosingItsOwnWindowRunsToItsEnd) {
  Log log;  // before the runtime: windows still open close with it, scripts and all
  ScopedRuntime rt;
  Ref<Noted> w = Open<Noted>(&log);
  auto& b = w->controls().Add<PictureButton>(u"cb_close");
  bool after = false;
  b.On(u"clicked", [&](EventContext& e) {
    Close(*b.GetParentWindow());
    after = !e.self.alive() && !IsValid(w);
    return 0L;
  });
  b.Click();
  EXPECT_TRUE(after);
  EXPECT_EQ(b.Click(), -1);  // a destroyed button takes no click
  rt->RunPostedUntilIdle();
}

// A response window opened from inside another one: each modal loop takes its own action,
// and the outer one reads the inner one's answer before giving its own.
TEST(UiResponseTest, NestedResponseWindows) {
  std::vector<std::string> seen;
  ScopedRuntime rt;
  class Outer : public Window {
   public:
    explicit Outer(std::vector<std::string>* seen) : Window(u"w_outer", WindowType::Response) {
      auto& b = controls().Add<PictureButton>(u"cb_ask");
      b.On(u"clicked", [this, seen](EventContext&) {
        OpenWithParm<Picker>(u"inner parm");
        seen->push_back("inner said " + Utf16ToUtf8(Message().StringParm.text()));
        CloseWithReturn(*this, u"outer:" + Message().StringParm.text());
        return 0L;
      });
    }
  };
  rt->QueueResponse(u"w_outer", [](Window& w) { Button(w, u"cb_ask").Click(); });
  rt->QueueResponse(u"w_picker", [](Window& w) {
    static_cast<Picker&>(w).sle->Type(u"2");
    Button(w, u"cb_ok").Click();
  });
  OpenWithParm<Outer>(u"outer parm", &seen);
  EXPECT_EQ(seen, (std::vector<std::string>{"inner said 2"}));
  EXPECT_EQ(Message().StringParm, Value::Text(u"outer:2"));
}

TEST(UiWindowTest, WindowClosedByItsOpenScriptGetsNoResize) {
  Log log;
  ScopedRuntime rt;
  class Quitter : public Window {
   public:
    explicit Quitter(Log* log) : Window(u"w_quit") {
      Note(*this, u"resize", log);
      On(u"open", [this](EventContext&) { return static_cast<long>(Close(*this)); });
    }
  };
  Ref<Quitter> w = Open<Quitter>(&log);
  EXPECT_FALSE(IsValid(w));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(rt->windows().empty());
}

TEST(UiControlTest, FocusAndTypingFollowTheControlsState) {
  ScopedRuntime rt;
  SingleLineEdit sle;
  int modified = 0;
  sle.On(u"modified", [&](EventContext&) { return static_cast<long>(++modified); });
  EXPECT_EQ(sle.Type(u"abc"), 1);
  EXPECT_EQ(sle.Text(), u"abc");
  sle.SetProperty(u"DisplayOnly", Value::Bool(true));
  EXPECT_EQ(sle.Type(u"x"), -1);
  EXPECT_EQ(sle.Text(), u"abc");
  EXPECT_EQ(modified, 1);

  EXPECT_EQ(sle.SetFocus(), 1);
  EXPECT_TRUE(rt->focus().Is(&sle));
  GroupBox gb;
  gb.SetVisible(false);
  EXPECT_EQ(gb.SetFocus(), -1);
  EXPECT_TRUE(rt->focus().Is(&sle));

  HProgressBar hpb;
  hpb.SetMaxPosition(12);
  hpb.SetPosition(12);
  EXPECT_EQ(hpb.Position(), 12);
  EXPECT_EQ(hpb.MaxPosition(), 12);
  EXPECT_EQ(hpb.MinPosition(), 0);
  // By name, the bar's own members, in any case.
  hpb.SetProperty(u"Position", Value::Long(5));
  hpb.SetProperty(u"MaxPosition", Value::Long(40));
  EXPECT_EQ(hpb.Position(), 5);
  EXPECT_EQ(hpb.MaxPosition(), 40);
  EXPECT_EQ(hpb.GetProperty(u"position"), Value::Long(5));
  EXPECT_EQ(hpb.GetProperty(u"MAXPOSITION"), Value::Long(40));
  EXPECT_EQ(hpb.GetProperty(u"minposition"), Value::Long(0));
  EXPECT_EQ(hpb.GetProperty(u"setstep"), Value::Long(10));
}

class Frame : public Window {
 public:
  Frame() : Window(u"w_main", WindowType::MDIHelp) {}
};
class Sheet : public Window {
 public:
  explicit Sheet(Log* log) : Window(u"w_sheet") { Note(*this, u"close", log); }
};

TEST(UiFrameTest, ActiveSheetFollowsOpeningActivationAndClosing) {
  Log log;  // before the runtime: windows still open close with it, scripts and all
  ScopedRuntime rt;
  Ref<Frame> frame = Open<Frame>();
  EXPECT_FALSE(IsValid(frame->GetActiveSheet()));

  Ref<Sheet> s1 = OpenSheet<Sheet>(*frame, &log);
  s1->set_name(u"s1");
  Ref<Sheet> s2 = OpenSheet<Sheet>(*frame, &log);
  s2->set_name(u"s2");
  EXPECT_TRUE(frame->GetActiveSheet().Is(s2.get()));
  EXPECT_TRUE(s1->ParentWindow().Is(frame.get()));
  EXPECT_EQ(s1->Activate(), 1);
  EXPECT_TRUE(frame->GetActiveSheet().Is(s1.get()));
  Close(*s1);
  EXPECT_TRUE(frame->GetActiveSheet().Is(s2.get()));
  // A window that is no frame has no sheets.
  EXPECT_FALSE(IsValid(s2->GetActiveSheet()));
  EXPECT_EQ(frame->Activate(), -1);

  Ref<Sheet> s3 = OpenSheet<Sheet>(*frame, &log);
  s3->set_name(u"s3");
  log.clear();
  Close(*frame);
  EXPECT_EQ(log, (Log{"s3.close", "s2.close"}));
  EXPECT_FALSE(IsValid(s2));
  EXPECT_FALSE(IsValid(s3));
}

TEST(UiWindowTest, OpenByClassName) {
  ScopedRuntime rt;
  rt->RegisterClass(u"w_frame", [] { return std::make_unique<Frame>(); });
  rt->RegisterClass(u"st_notawindow", [] { return std::make_unique<StaticText>(); });
  EXPECT_TRUE(IsValid(Open(u"W_FRAME")));
  EXPECT_FALSE(IsValid(Open(u"w_unknown")));
  EXPECT_FALSE(IsValid(Open(u"st_notawindow")));
  Ref<Window> w = OpenWithParm(u"w_frame", 12.5);
  EXPECT_TRUE(IsValid(w));
  EXPECT_EQ(Message().DoubleParm, 12.5);
  // Values of every kind land where the runtime puts them; a null text stays null.
  Parm(Value::Long(7)).StoreIn(Message());
  EXPECT_EQ(Message().DoubleParm, 7);
  Parm(Value::Null(pb::Kind::Long)).StoreIn(Message());
  EXPECT_EQ(Message().DoubleParm, 0);
  Parm(Value::Null()).StoreIn(Message());
  EXPECT_TRUE(Message().StringParm.is_null());
  Parm(w.get()).StoreIn(Message());
  EXPECT_TRUE(Message().PowerObjectParm.Is(w.get()));
  EXPECT_EQ(rt->windows().size(), 2u);
}

}  // namespace
}  // namespace pb::ui
