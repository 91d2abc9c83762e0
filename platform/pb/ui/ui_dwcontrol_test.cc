// The DataWindow control: the engine's focus hooks as events with refusal, user clicks and
// keyboard moves, and the hooks that scripts forward to another control.
#include "platform/pb/ui/ui_dwcontrol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"

namespace pb::ui {
namespace {

using Log = std::vector<std::string>;

constexpr const char* kItems = R"X(datawindow d_items_ui
style grid
source external
column nameorder
  type long
column cname
  type char(20)
)X";

struct UiDwControlTest : ::testing::Test {
  UiDwControlTest() {
    EXPECT_EQ(Utf16ToUtf8(registry.RegisterText(kItems)), "");
    EXPECT_EQ(dw.SetDataObject(u"d_items_ui"), 1);
    for (int i = 1; i <= 3; ++i) {
      dw.engine().InsertRow(0);
      dw.engine().SetItem(i, u"nameorder", Value::Long(i * 10));
    }
    dw.set_name(u"dw_head");
    dw.On(u"rowfocuschanging", [this](EventContext& e) {
      log.push_back("changing " + std::to_string(e.long_arg(0)) + "->" +
                    std::to_string(e.long_arg(1)));
      return e.long_arg(1) == refused_row ? 1L : 0L;
    });
    dw.On(u"rowfocuschanged", [this](EventContext& e) {
      log.push_back("changed " + std::to_string(e.long_arg(0)));
      return 0L;
    });
  }
  Log log;
  ScopedRuntime rt;
  DwRegistry registry;
  DataWindowControl dw{u"datawindow", &registry};
  long refused_row = 2;
};

TEST_F(UiDwControlTest, RowChangesPassTheGateAndARefusalKeepsTheRow) {
  ASSERT_EQ(dw.engine().GetRow(), 1);
  EXPECT_EQ(dw.KeyTo(3), 1);
  EXPECT_EQ(dw.engine().GetRow(), 3);
  EXPECT_EQ(log, (Log{"changing 1->3", "changed 3"}));
  log.clear();
  dw.KeyTo(2);  // refused by the gate
  EXPECT_EQ(dw.engine().GetRow(), 3);
  EXPECT_EQ(log, (Log{"changing 3->2"}));
  // A click that the control lets through meets the same gate.
  log.clear();
  EXPECT_EQ(dw.Click(2), 0);
  EXPECT_EQ(dw.engine().GetRow(), 3);
  EXPECT_EQ(log, (Log{"changing 3->2"}));
  // And so does a script's own SetRow.
  log.clear();
  dw.engine().SetRow(2);
  EXPECT_EQ(dw.engine().GetRow(), 3);
  EXPECT_EQ(log, (Log{"changing 3->2"}));
}

TEST_F(UiDwControlTest, ClickAnsweredZeroMovesTheRowAndOneKeepsIt) {
  long answer = 0;
  std::vector<std::string> clicks;
  dw.On(u"clicked", [&](EventContext& e) {
    clicks.push_back(Utf16ToUtf8(StringOf(e.arg(0))) + "," + Utf16ToUtf8(StringOf(e.arg(1))) +
                     " row " + std::to_string(e.long_arg(2)) + " " +
                     Utf16ToUtf8(StringOf(e.arg(3))));
    return answer;
  });
  EXPECT_EQ(dw.Click(3, 5, 6, u"cname"), 0);
  EXPECT_EQ(dw.engine().GetRow(), 3);
  EXPECT_EQ(log, (Log{"changing 1->3", "changed 3"}));
  log.clear();
  answer = 1;
  EXPECT_EQ(dw.Click(1), 1);
  EXPECT_EQ(dw.engine().GetRow(), 3);
  EXPECT_TRUE(log.empty());
  answer = 0;
  EXPECT_EQ(dw.Click(0), 0);  // the header: no row change
  EXPECT_EQ(dw.Click(3), 0);  // the current row: no row change
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(clicks, (std::vector<std::string>{"5,6 row 3 cname", "0,0 row 1 datawindow",
                                              "0,0 row 0 datawindow", "0,0 row 3 datawindow"}));
}

// A script that calls the gate itself and moves the row on its own, as the check-item list's
// click does: the control's own move then finds the row current and raises nothing more.
TEST_F(UiDwControlTest, ClickScriptThatMovesTheRowItselfRaisesTheGateOnce) {
  dw.On(u"clicked", [this](EventContext& e) {
    const long row = e.long_arg(2);
    if (row <= 0) return 0L;
    if (dw.TriggerEvent(u"rowfocuschanging", {Value::Long(dw.engine().GetRow()), Value::Long(row)})
            .value_or(0) != 0) {
      return 1L;
    }
    dw.engine().ScrollToRow(row);
    return 0L;
  });
  dw.Click(3);
  EXPECT_EQ(log, (Log{"changing 1->3", "changing 1->3", "changed 3"}));
  log.clear();
  dw.Click(2);  // refused in the script's own call
  EXPECT_EQ(log, (Log{"changing 3->2"}));
  EXPECT_EQ(dw.engine().GetRow(), 3);
}

TEST_F(UiDwControlTest, ForwardedEventsReachAnotherControlWithTheirArguments) {
  DataWindowControl page_dw{u"datawindow", &registry};
  page_dw.set_name(u"dw_1");
  std::vector<std::string> got;
  for (auto ev : {u"clicked", u"doubleclicked", u"rbuttondown"}) {
    page_dw.On(ev, [&got, ev](EventContext& e) {
      got.push_back(Utf16ToUtf8(ev) + " " + std::to_string(e.long_arg(2)));
      return 0L;
    });
    dw.On(ev, [&page_dw, ev](EventContext& e) {
      page_dw.TriggerEvent(ev, EventArgs(e.args.begin(), e.args.end()));
      return 0L;
    });
  }
  dw.DoubleClick(2);
  dw.RButtonDown(0);
  dw.Click(0);
  EXPECT_EQ(got, (std::vector<std::string>{"doubleclicked 2", "rbuttondown 0", "clicked 0"}));
  // ue_rowcountchanged on a control without it: no fault.
  EXPECT_EQ(page_dw.TriggerEvent(u"ue_rowcountchanged"), std::nullopt);
}

// A list whose rows are replaced shows them from the top, wherever the person had scrolled and
// whichever row a keyboard move had brought into view; a change of single rows keeps the page.
TEST_F(UiDwControlTest, ReplacedRowsStartAtTheTop) {
  DataWindowControl other{u"datawindow", &registry};
  other.SetDataObject(u"d_items_ui");
  other.engine().InsertRow(0);
  struct Case {
    const char* what;
    std::function<void()> change;
    long first;  // FirstRowOnPage after it
  };
  const std::vector<Case> cases = {
      {"a new DataObject", [&] { dw.SetDataObject(u"d_items_ui"); }, 1},
      {"Reset", [&] { dw.engine().Reset(); }, 1},
      {"Filter",
       [&] {
         dw.engine().SetFilter(u"nameorder > 100");
         dw.engine().Filter();
       },
       1},
      {"Sort",
       [&] {
         dw.engine().SetSort(u"nameorder D");
         dw.engine().Sort();
       },
       1},
      {"the primary's rows of a ShareData filtered",
       [&] {
         dw.engine().ShareData(other.engine());
         other.ScrollTo(9);
         dw.engine().SetFilter(u"");
         dw.engine().Filter();
       },
       1},
      {"another row's value set", [&] { dw.engine().SetItem(3, u"nameorder", Value::Long(5)); },
       51},
      {"a row inserted", [&] { dw.engine().InsertRow(0); }, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dw.SetDataObject(u"d_items_ui");
    for (int i = 1; i <= 60; ++i) {
      dw.engine().InsertRow(0);
      dw.engine().SetItem(i, u"nameorder", Value::Long(i * 10));
    }
    dw.KeyTo(55);
    dw.ScrollTo(51);
    c.change();
    EXPECT_EQ(dw.FirstRowOnPage(), c.first);
    EXPECT_EQ(dw.RowToShow(), 0);
    EXPECT_EQ(other.FirstRowOnPage(), 1) << "the rows shared, or its own";
  }
}

TEST_F(UiDwControlTest, RedrawDataObjectAndTitleAreRecorded) {
  rt->recorder().Start();
  dw.SetRedraw(false);
  EXPECT_FALSE(dw.engine().redraw());
  dw.SetRedraw(true);
  dw.SetTitle(u"人口");
  EXPECT_EQ(dw.SetDataObject(u"d_missing"), -1);
  EXPECT_EQ(Utf16ToUtf8(rt->recorder().Transcript()),
            "dw_head.redraw=false\ndw_head.redraw=true\ndw_head.title=人口\n"
            "dw_head.dataobject=d_missing\n");
}

TEST_F(UiDwControlTest, DisabledOrInvisibleControlTakesNoUserInput) {
  dw.SetEnabled(false);
  EXPECT_EQ(dw.Click(3), -1);
  EXPECT_EQ(dw.KeyTo(3), -1);
  dw.SetEnabled(true);
  dw.SetVisible(false);
  EXPECT_EQ(dw.DoubleClick(3), -1);
  EXPECT_EQ(dw.engine().GetRow(), 1);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace pb::ui
