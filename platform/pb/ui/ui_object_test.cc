// Event chains, triggered and posted events, and weak references.
#include "platform/pb/ui/ui_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_control.h"
#include "platform/pb/ui/ui_window.h"

namespace pb::ui {
namespace {

// A class with its own script on "clicked", as the client's picture button has.
class Ancestor : public PictureButton {
 public:
  explicit Ancestor(std::vector<std::string>* log) : PictureButton(u"uo_button") {
    On(u"clicked", [log](EventContext&) {
      log->push_back("ancestor");
      return 7L;
    });
  }
};

TEST(UiEventTest, ChainRunsAncestorFirstAndPassesItsResult) {
  ScopedRuntime rt;
  std::vector<std::string> log;
  Ancestor b(&log);
  long seen = -1;
  b.On(u"Clicked", [&](EventContext& e) {  // names compare without regard to case
    log.push_back("descendant");
    seen = e.ancestor_return;
    return 3L;
  });
  EXPECT_EQ(b.TriggerEvent(u"clicked"), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"ancestor", "descendant"}));
  EXPECT_EQ(seen, 7);

  log.clear();
  b.Override(u"clicked", [&](EventContext&) {
    log.push_back("override");
    return 0L;
  });
  EXPECT_EQ(b.TriggerEvent(u"CLICKED"), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"override"}));
}

TEST(UiEventTest, MissingEventIsNoFault) {
  ScopedRuntime rt;
  StaticText st;
  EXPECT_FALSE(st.HasEvent(u"ue_refreshtab"));
  EXPECT_EQ(st.TriggerEvent(u"ue_refreshtab"), std::nullopt);
  EXPECT_EQ(st.PostEvent(u"ue_refreshtab"), -1);
  EXPECT_EQ(rt->posted_count(), 0u);
}

TEST(UiEventTest, ArgumentsBeyondThoseGivenReadAsNull) {
  ScopedRuntime rt;
  StaticText st;
  std::vector<long> got;
  bool third_null = false;
  st.On(u"ue_args", [&](EventContext& e) {
    got = {e.long_arg(0), e.long_arg(1)};
    third_null = e.arg(2).is_null();
    return e.long_arg(0) + e.long_arg(1);
  });
  EXPECT_EQ(st.TriggerEvent(u"ue_args", {Value::Long(4), Value::Text(u"5")}), 9);
  EXPECT_EQ(got, (std::vector<long>{4, 5}));
  EXPECT_TRUE(third_null);
}

// Posted events run after the current script, in the order posted; one posted while they run
// queues behind those already waiting; a triggered one runs inside the script at once.
TEST(UiEventTest, PostedEventsRunInOrderAfterTheScript) {
  ScopedRuntime rt;
  StaticText a, b;
  a.set_name(u"a");
  b.set_name(u"b");
  std::vector<std::string> log;
  a.On(u"ue_first", [&](EventContext&) {
    log.push_back("a.first");
    b.PostEvent(u"ue_late");
    return 0L;
  });
  a.On(u"ue_second", [&](EventContext& e) {
    log.push_back("a.second(" + std::to_string(e.long_arg(0)) + ")");
    return 0L;
  });
  b.On(u"ue_late", [&](EventContext&) {
    log.push_back("b.late");
    return 0L;
  });
  b.On(u"ue_now", [&](EventContext&) {
    log.push_back("b.now");
    return 0L;
  });
  a.On(u"clicked", [&](EventContext&) {
    log.push_back("click begins");
    EXPECT_EQ(a.PostEvent(u"ue_first"), 1);
    EXPECT_EQ(a.PostEvent(u"ue_second", {Value::Long(2)}), 1);
    b.TriggerEvent(u"ue_now");
    log.push_back("click ends");
    return 0L;
  });
  a.TriggerEvent(u"clicked");
  EXPECT_EQ(log, (std::vector<std::string>{"click begins", "b.now", "click ends"}));
  EXPECT_EQ(rt->RunPostedUntilIdle(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"click begins", "b.now", "click ends", "a.first",
                                           "a.second(2)", "b.late"}));
  EXPECT_EQ(rt->RunPostedUntilIdle(), 0);
}

TEST(UiEventTest, RunawayPostingStopsAtTheLimit) {
  ScopedRuntime rt;
  StaticText a;
  int runs = 0;
  a.On(u"ue_again", [&](EventContext&) {
    ++runs;
    a.PostEvent(u"ue_again");
    return 0L;
  });
  a.PostEvent(u"ue_again");
  EXPECT_EQ(rt->RunPostedUntilIdle(50), 50);
  EXPECT_EQ(runs, 50);
  EXPECT_EQ(rt->posted_count(), 1u);
}

class Plain : public Window {
 public:
  Plain() : Window(u"w_plain") {}
};

TEST(UiRefTest, ReferencesTurnInvalidWhenTheObjectGoes) {
  ScopedRuntime rt;
  Ref<Window> none;
  EXPECT_FALSE(IsValid(none));
  EXPECT_EQ(none.get(), nullptr);

  Ref<Plain> w = Open<Plain>();
  auto& st = w->controls().Add<StaticText>(u"st_1");
  Ref<Control> c(&st);
  Ref<Object> as_object = w;
  ASSERT_TRUE(IsValid(w));
  EXPECT_TRUE(c.As<StaticText>().IsValid());
  EXPECT_FALSE(c.As<GroupBox>().IsValid());

  int posted_runs = 0;
  st.On(u"ue_x", [&](EventContext&) { return ++posted_runs; });
  st.PostEvent(u"ue_x");
  Close(*w);
  EXPECT_FALSE(IsValid(w));
  EXPECT_FALSE(IsValid(c));
  EXPECT_FALSE(IsValid(as_object));
  // An event posted to an object that is gone is dropped, and the object has no events now.
  EXPECT_EQ(rt->RunPostedUntilIdle(), 0);
  EXPECT_EQ(posted_runs, 0);
}

// Random posts, triggers and closes (scripts closing their own or other windows, posting to
// objects that go away before their turn) against a model of who is alive: a posted event runs
// exactly when its object is still alive at its turn. The sanitizer build checks that nothing
// touches freed memory on the way.
TEST(UiEventTest, RandomPostsAndClosesMatchAModel) {
  constexpr int kWindows = 12;
  std::vector<int> runs(kWindows, 0), expected(kWindows, 0);
  std::vector<bool> alive(kWindows, true);
  std::vector<Ref<Window>> windows;
  ScopedRuntime rt;
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // What each posted tick will do when it runs: close window `close` (or nothing, -1).
  std::vector<std::pair<int, int>> queue;  // (target, close)
  for (int i = 0; i < kWindows; ++i) {
    Ref<Plain> w = Open<Plain>();
    auto& st = w->controls().Add<StaticText>(u"st");
    st.On(u"ue_tick", [&, i](EventContext& e) {
      ++runs[static_cast<std::size_t>(i)];
      const int close = static_cast<int>(e.long_arg(0));
      if (close >= 0 && IsValid(windows[static_cast<std::size_t>(close)])) {
        Close(*windows[static_cast<std::size_t>(close)]);
      }
      if (next(3) == 0) {  // sometimes post again from inside the script
        const int t = static_cast<int>(next(kWindows));
        const int c = next(4) == 0 ? static_cast<int>(next(kWindows)) : -1;
        if (Control* target = windows[static_cast<std::size_t>(t)].IsValid()
                                  ? windows[static_cast<std::size_t>(t)]->controls().At(1)
                                  : nullptr) {
          target->PostEvent(u"ue_tick", {Value::Long(c)});
          queue.emplace_back(t, c);
        }
      }
      return 0L;
    });
    windows.push_back(w);
  }
  for (int round = 0; round < 40; ++round) {
    const int t = static_cast<int>(next(kWindows));
    const int c = next(5) == 0 ? static_cast<int>(next(kWindows)) : -1;
    if (IsValid(windows[static_cast<std::size_t>(t)])) {
      windows[static_cast<std::size_t>(t)]->controls().At(1)->PostEvent(u"ue_tick",
                                                                       {Value::Long(c)});
      queue.emplace_back(t, c);
    }
    if (next(4) == 0) {
      // Drain and replay the model in the same order.
      rt->RunPostedUntilIdle();
      for (std::size_t k = 0; k < queue.size(); ++k) {
        auto [target, close] = queue[k];
        if (!alive[static_cast<std::size_t>(target)]) continue;
        ++expected[static_cast<std::size_t>(target)];
        if (close >= 0) alive[static_cast<std::size_t>(close)] = false;
      }
      queue.clear();
      ASSERT_EQ(runs, expected) << "round " << round;
      for (int i = 0; i < kWindows; ++i) {
        ASSERT_EQ(IsValid(windows[static_cast<std::size_t>(i)]),
                  alive[static_cast<std::size_t>(i)]);
      }
    }
  }
  // The run exercised what it is for: events ran, windows closed, some stayed.
  int total = 0, open = 0;
  for (int i = 0; i < kWindows; ++i) {
    total += runs[static_cast<std::size_t>(i)];
    open += alive[static_cast<std::size_t>(i)] ? 1 : 0;
  }
  EXPECT_GT(total, 20);
  EXPECT_GT(open, 0);
  EXPECT_LT(open, kWindows);
}

}  // namespace
}  // namespace pb::ui
