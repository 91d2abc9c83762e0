// The tab control: opening pages by class with a parameter, selection events and refusal,
// and what closing the selected or the last page selects.
#include "platform/pb/ui/ui_tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_window.h"

namespace pb::ui {
namespace {

using Log = std::vector<std::string>;

// A page class that builds itself from the opening parameter, as the client's record pages do.
class Page : public TabPage {
 public:
  explicit Page(Log* log) : TabPage(u"uo_page") {
    auto& st = controls().Add<StaticText>(u"st_view");
    st.On(u"constructor", [log](EventContext&) {
      log->push_back("control constructor");
      return 0L;
    });
    On(u"constructor", [this, log](EventContext&) {
      parm = pb::StringOf(Message().StringParm);
      log->push_back("page constructor " + Utf16ToUtf8(parm));
      return 0L;
    });
  }
  std::u16string parm;
};

// The client's tab class: its own selectionchanged handling, which a window extends.
class ClientTab : public Tab {
 public:
  explicit ClientTab(Log* log) : Tab(u"uo_tab") {
    On(u"selectionchanged", [log](EventContext& e) {
      log->push_back("uo_tab " + std::to_string(e.long_arg(0)) + "->" +
                     std::to_string(e.long_arg(1)));
      return 0L;
    });
  }
};

struct UiTabTest : ::testing::Test {
  UiTabTest() {
    rt->RegisterClass(u"uo_page", [this] { return std::make_unique<Page>(&log); });
    tab = &window.controls().Add<ClientTab>(u"tab_1", &log);
    tab->On(u"selectionchanging", [this](EventContext& e) {
      log.push_back("changing " + std::to_string(e.long_arg(0)) + "->" +
                    std::to_string(e.long_arg(1)));
      return refuse ? 1L : 0L;
    });
    tab->On(u"selectionchanged", [this](EventContext& e) {
      now = Ref<TabPage>(tab->Page(static_cast<int>(e.long_arg(1))));
      log.push_back("window " + std::to_string(e.long_arg(0)) + "->" +
                    std::to_string(e.long_arg(1)));
      return 0L;
    });
  }
  Ref<TabPage> OpenPage(std::u16string parm, int index = 0) {
    Ref<TabPage> p;
    EXPECT_EQ(tab->OpenTabWithParm(p, parm, u"uo_page", index), 1);
    return p;
  }

  Log log;
  ScopedRuntime rt;
  Window window{u"w_host"};
  ClientTab* tab = nullptr;
  bool refuse = false;
  Ref<TabPage> now;  // what the window's handler made current (the client's current page)
};

TEST_F(UiTabTest, OpeningBuildsThePageFromItsParmWithoutSelectingIt) {
  Ref<TabPage> p = OpenPage(u"d_person");
  ASSERT_TRUE(IsValid(p));
  EXPECT_EQ(log, (Log{"control constructor", "page constructor d_person"}));
  EXPECT_EQ(tab->SelectedTab(), 0);
  EXPECT_EQ(tab->PageCount(), 1);
  EXPECT_EQ(tab->Page(1), p.get());
  EXPECT_EQ(p->controls().At(1)->GetParentWindow(), &window);

  Ref<TabPage> none = p;
  EXPECT_EQ(tab->OpenTabWithParm(none, u"x", u"uo_missing", 0), -1);
  EXPECT_FALSE(IsValid(none));
  EXPECT_EQ(tab->PageCount(), 1);
}

TEST_F(UiTabTest, SelectingRaisesChangingThenAncestorThenWindow) {
  Ref<TabPage> a = OpenPage(u"a");
  Ref<TabPage> b = OpenPage(u"b");
  log.clear();
  EXPECT_EQ(tab->SelectTab(*b), 1);
  EXPECT_EQ(tab->SelectedTab(), 2);
  EXPECT_EQ(log, (Log{"changing 0->2", "uo_tab 0->2", "window 0->2"}));
  EXPECT_TRUE(now.Is(b.get()));

  log.clear();
  EXPECT_EQ(tab->SelectTab(2), 1);  // already selected: nothing
  EXPECT_TRUE(log.empty());

  refuse = true;
  EXPECT_EQ(tab->SelectTab(*a), -1);
  EXPECT_EQ(tab->SelectedTab(), 2);
  EXPECT_EQ(log, (Log{"changing 2->1"}));
  EXPECT_EQ(tab->SelectTab(3), -1);
  EXPECT_EQ(tab->SelectTab(0), -1);
}

// The drill-down cycle: close the selected page, open the next, select it. Every round must
// raise selectionchanged, so the current page is always the one just opened.
TEST_F(UiTabTest, CloseSelectedOpenSelectCycleAlwaysReselects) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (tab->SelectedTab() > 0) {
      Ref<TabPage> old(tab->Page(tab->SelectedTab()));
      EXPECT_EQ(tab->CloseTab(*tab->Page(tab->SelectedTab())), 1);
      EXPECT_FALSE(IsValid(old));
      EXPECT_FALSE(IsValid(now));
    }
    EXPECT_EQ(tab->SelectedTab(), 0);  // closing the last page selects nothing
    Ref<TabPage> p = OpenPage(u"page" + pb::StringOf(Value::Long(round)));
    log.clear();
    tab->SelectTab(*p);
    EXPECT_EQ(log, (Log{"changing 0->1", "uo_tab 0->1", "window 0->1"}));
    EXPECT_TRUE(now.Is(p.get()));
    EXPECT_EQ(tab->PageCount(), 1);
  }
}

TEST_F(UiTabTest, ClosingRenumbersOrSelectsTheNeighbour) {
  Ref<TabPage> a = OpenPage(u"a");
  Ref<TabPage> b = OpenPage(u"b");
  Ref<TabPage> c = OpenPage(u"c");
  Ref<TabPage> first = OpenPage(u"first", 1);  // inserted before page 1
  EXPECT_EQ(tab->IndexOf(*first), 1);
  tab->SelectTab(*b);  // index 3
  log.clear();

  EXPECT_EQ(tab->CloseTab(*a), 1);  // before the selected page: only renumbers
  EXPECT_EQ(tab->SelectedTab(), 2);
  EXPECT_TRUE(log.empty());

  EXPECT_EQ(tab->CloseTab(*b), 1);  // the selected page: the next takes its place
  EXPECT_EQ(tab->SelectedTab(), 2);
  EXPECT_EQ(log, (Log{"uo_tab 0->2", "window 0->2"}));
  EXPECT_TRUE(now.Is(c.get()));

  log.clear();
  EXPECT_EQ(tab->CloseTab(*c), 1);  // the selected and last page: the one before
  EXPECT_EQ(tab->SelectedTab(), 1);
  EXPECT_TRUE(now.Is(first.get()));

  Page stranger(&log);
  EXPECT_EQ(tab->CloseTab(stranger), -1);
}

TEST_F(UiTabTest, OpeningBeforeTheSelectedPageKeepsItSelected) {
  OpenPage(u"a");
  tab->SelectTab(1);
  Ref<TabPage> selected(tab->Page(1));
  log.clear();
  OpenPage(u"b", 1);
  EXPECT_EQ(tab->SelectedTab(), 2);
  EXPECT_EQ(tab->Page(2), selected.get());
  EXPECT_EQ(log, (Log{"control constructor", "page constructor b"}));
}

TEST_F(UiTabTest, SelectedTabPropertyZeroClearsWithoutEvents) {
  OpenPage(u"a");
  tab->SetSelectedTab(1);
  EXPECT_EQ(tab->SelectedTab(), 1);
  log.clear();
  tab->SetSelectedTab(0);
  EXPECT_EQ(tab->SelectedTab(), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(UiTabTest, PagesCloseWithTheirWindow) {
  auto p = std::make_unique<Window>(u"w_owner");
  auto& t = p->controls().Add<ClientTab>(u"tab_1", &log);
  Ref<Window> w(&OpenWindow(std::move(p)));
  Ref<TabPage> page;
  t.OpenTabWithParm(page, u"a", u"uo_page", 0);
  t.SelectTab(1);
  Close(*w);
  EXPECT_FALSE(IsValid(page));
}

}  // namespace
}  // namespace pb::ui
