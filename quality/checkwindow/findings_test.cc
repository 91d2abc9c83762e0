// Tests of the findings list (replaying a finding behind the rights test, the note), the record
// list passing the user's actions on to the current page, and the page selection of tab_1.
#include <gtest/gtest.h>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkwindow/test_checkwindow_db.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/frame/test_list_picks.h"

namespace quality {
namespace {

using pb::Value;

// Yields records 2, 4 and 5 of the fixture, whose issave values are 4, 3 and 4. Its columns come
// in the order id, name, issave, the same as in d_thing and d_thing_f, so FitToView has nothing to
// rearrange for those views.
constexpr std::u16string_view kFailing =
    u"SELECT tc_thing.id, tc_thing.name, tc_thing.issave FROM tc_thing WHERE ( "
    u"tc_thing.issave = 4 or tc_thing.issave = 3 )";

// Each test calls Open first, since w is null until then. The runtime is declared before the
// session, so it is constructed before any window opens and destroyed after the session.
class FindingsTest : public ::testing::Test {
 protected:
  void Open(std::int32_t user = testing::kUserAll) {
    ASSERT_EQ(testing::OpenFixtureDatabase(user), "");
    s = testing::OpenCheckWindow();
    ASSERT_NE(s.window, nullptr);
    w = s.window;
    // A filled degree stands for a finished check run: from then on selecting an item in dw_head
    // opens its page, which the tests clicking dw_head below depend on.
    w->sle_degree->SetText(u"80.00");
    // dw_detail_clicked builds the gb_3 caption from this name, hence the 【事物】 in the expected
    // captions.
    w->is_cname = u"事物";
    // As after the selection of an item: the record list holds a record view.
    w->dw_content->SetDataObject(u"d_thing");
    // Tests count the boxes from zero, so whatever opening the window recorded is dropped.
    rt->message_boxes().Clear();
  }
  // A null note reads as "<null>", which keeps it apart from an empty text; AddFinding stores an
  // empty note as null.
  std::u16string Note() {
    const Value v = w->dw_note->engine().GetItemString(1, u"note");
    return v.is_null() ? u"<null>" : v.text();
  }
  pb::ui::ScopedRuntime rt;
  testing::CheckWindowSession s;
  w_dorvex* w = nullptr;
};

TEST_F(FindingsTest, AFindingClickReplaysItsRecords) {
  Open();
  // The order of the cases matters. The condition that does not compile follows one leaving 2
  // rows, so a filter left in force would show 2 instead of 0; the one-character condition follows
  // a case with 0 rows, so a filter that was not cleared would show 0 instead of 3.
  const struct {
    std::u16string_view condition;
    long rows;
  } cases[] = {
      {u"", 3},                 // records 2, 4, 5
      {u"issave='4'", 2},       // records 2, 5
      {u"nosuch='4'", 0},       // does not compile on the record list: not the last filter
      {u"x", 3},                // one character: no filter
      {u"isnull(today())", 0},  // the findings that list no records
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.condition.begin(), c.condition.end()));
    w->dw_detail->engine().Reset();
    // The finding's own error count is 1 in every case, while the caption expected below carries
    // c.rows: the click handler counts the rows left after filtering and ignores errorcount.
    const long row = testing::AddFinding(*w, 101, u"f", 1, kFailing, c.condition, u"the note");
    EXPECT_EQ(w->dw_detail->Click(row), 0);
    EXPECT_EQ(w->dw_content->engine().RowCount(), c.rows);
    EXPECT_EQ(w->gb_3->Text(),
              u"【事物】不合格记录：共" + pb::StringOf(Value::Long(c.rows)) + u"条");
    EXPECT_EQ(Note(), u"the note");
    EXPECT_TRUE(w->dw_detail->engine().IsSelected(row));
    EXPECT_EQ(w->dw_detail->engine().GetRow(), row);
    // The handler switches redrawing off while it retrieves and filters; it has to be on again
    // whichever way the condition was handled.
    EXPECT_TRUE(w->dw_content->redraw());
  }
}

// The second click lands on the row that is already current, so no row change takes part: the
// retrieval has to come from the click handler itself. Records 2 and 5 match at first; raising
// record 4 from 3 to 4 makes it three.
TEST_F(FindingsTest, ClickingTheSameFindingTwiceRetrievesAgain) {
  Open();
  testing::AddFinding(*w, 101, u"f", 2, kFailing, u"issave='4'", u"n");
  w->dw_detail->Click(1);
  ASSERT_EQ(w->dw_content->engine().RowCount(), 2);
  // A record changed in between shows: the second click read the database again.
  ASSERT_EQ(client::sqlca.Execute(u"update tc_thing set issave = 4 where id = 4"), 0);
  client::sqlca.Commit();
  w->dw_detail->Click(1);
  EXPECT_EQ(w->dw_content->engine().RowCount(), 3);
  EXPECT_EQ(w->gb_3->Text(), u"【事物】不合格记录：共3条");
  EXPECT_EQ(w->dw_detail->engine().GetRow(), 1);
}

TEST_F(FindingsTest, AFindingIsReadByColumnNameIntoAViewOfOtherColumns) {
  Open();
  // The two views differ in columns and order, so the SELECT gets wrapped: WITH
  // dorvex_finding("id", "name", "issave") AS (kFailing) SELECT NULL, "issave", "name", "id" FROM
  // dorvex_finding. Read by position without the wrapping, the id would land in kind and the name
  // in issave.
  pb::DwRegistry& r = pb::DwRegistry::Global();
  ASSERT_EQ(r.RegisterText(
                "datawindow d_mixed\nsource select\nselect \"SELECT tc_thing.kind, "
                "tc_thing.issave, tc_thing.name, tc_thing.id FROM tc_thing\"\n"
                "update_table tc_thing\ncolumn kind\n type \"char(1)\"\ncolumn issave\n type "
                "\"char(1)\"\ncolumn name\n type \"char(50)\"\ncolumn id\n type long\n key yes\n"),
            u"");
  ASSERT_EQ(r.RegisterText("datawindow d_mixed_f\nsource select\nselect \"SELECT tc_thing.id, "
                           "tc_thing.name, tc_thing.issave FROM tc_thing\"\ncolumn id\n type "
                           "long\ncolumn name\n type \"char(50)\"\ncolumn issave\n type "
                           "\"char(1)\"\n"),
            u"");
  // The blanks are deliberate: the handler trims the name before building d_mixed_f, and without
  // the trim the form view would not be found and the SELECT would be used as it is.
  w->is_ename = u" mixed ";
  w->dw_content->SetDataObject(u"d_mixed");
  testing::AddFinding(*w, 101, u"f", 2, kFailing, u"issave='4'", u"n");
  EXPECT_EQ(w->dw_detail->Click(1), 0);
  const pb::DwEngine& c = w->dw_content->engine();
  // The filter issave='4' works on the rearranged column and drops record 4, whose value is 3,
  // leaving records 2 and 5.
  ASSERT_EQ(c.RowCount(), 2);
  EXPECT_EQ(c.GetItemNumber(1, u"id"), Value::Number(2));
  EXPECT_EQ(c.GetItemString(1, u"name"), Value::Text(u"a2"));
  EXPECT_EQ(c.GetItemString(2, u"name"), Value::Text(u"b5"));
  EXPECT_TRUE(c.GetItemString(1, u"kind").is_null());  // not in the form view
}

TEST_F(FindingsTest, AFindingWithoutSelectKeepsTheRecordListsSelect) {
  Open();
  testing::AddFinding(*w, 101, u"f", 1, kFailing, u"", u"n");
  // AddFinding turns the empty SELECT into null, which makes the handler skip SetSQLSelect. The
  // condition is false for every row, so the retrieval still runs but the filter empties the list.
  testing::AddFinding(*w, 101, u"没有数据", 0, u"", u"isnull(today())", u"");
  w->dw_detail->Click(1);
  ASSERT_EQ(w->dw_content->engine().RowCount(), 3);
  w->dw_detail->Click(2);
  // Equality with the first finding's text shows two things: the null SELECT replaced nothing, and
  // a SELECT whose columns already fit is passed through unwrapped.
  EXPECT_EQ(w->dw_content->engine().GetSQLSelect(), kFailing);
  EXPECT_EQ(w->dw_content->engine().RowCount(), 0);
  EXPECT_EQ(w->gb_3->Text(), u"【事物】不合格记录：共0条");
  EXPECT_EQ(Note(), u"<null>");
}

// Row 0 makes the handler return before the rights test, so the caption is still the one without
// an item name and the record list has never been retrieved.
TEST_F(FindingsTest, ClickOutsideTheFindingsChangesNothing) {
  Open();
  testing::AddFinding(*w, 101, u"f", 1, kFailing, u"", u"n");
  w->dw_note->engine().SetItem(1, u"note", Value::Text(u"old"));
  EXPECT_EQ(w->dw_detail->Click(0), 0);
  EXPECT_EQ(w->dw_content->engine().RowCount(), 0);
  EXPECT_EQ(Note(), u"old");
  EXPECT_EQ(w->gb_3->Text(), u"不合格记录：");
}

// Item 103 has isshow 0, and role 2 holds only a right row without RelaID for it, which is not
// enough to open it. The click returns 1 and must leave the record list, its SELECT and the note
// as they were.
TEST_F(FindingsTest, AFindingOfARefusedItemIsNotReplayed) {
  Open(testing::kUserSome);
  testing::AddFinding(*w, 103, u"f", 1, kFailing, u"", u"n");
  w->dw_note->engine().SetItem(1, u"note", Value::Text(u"old"));
  EXPECT_EQ(w->dw_detail->Click(1), 1);
  ASSERT_EQ(rt->message_boxes().records().size(), 1u);
  EXPECT_EQ(rt->message_boxes().records()[0].title, u"提示信息");
  EXPECT_EQ(rt->message_boxes().records()[0].text, u"您没有操作【隐藏事物】的权限!");
  EXPECT_EQ(w->dw_content->engine().RowCount(), 0);
  EXPECT_EQ(w->dw_content->engine().GetSQLSelect(), testing::kThingSelect);
  EXPECT_EQ(Note(), u"old");
  // The item list's narrowing may have filtered the item out: it is still found.
  w->dw_head->engine().SetFilter(u"nameorder<>103");
  // Filtering moves item 103 from the primary to the filter buffer. FindItem searches both, so the
  // second message can still name the item.
  w->dw_head->engine().Filter();
  EXPECT_EQ(w->dw_detail->Click(1), 1);
  EXPECT_EQ(rt->message_boxes().records().back().text, u"您没有操作【隐藏事物】的权限!");
}

// Moving by key raises rowfocuschanged without clicked, so only the note follows: no retrieval, no
// highlight. Going to row 2 and back makes both moves real row changes.
TEST_F(FindingsTest, MovingThroughTheFindingsShowsTheirNotesOnly) {
  Open();
  testing::AddFinding(*w, 101, u"f", 1, kFailing, u"", u"first");
  testing::AddFinding(*w, 101, u"g", 1, kFailing, u"", u"");
  w->dw_detail->KeyTo(2);
  EXPECT_EQ(Note(), u"<null>");
  w->dw_detail->KeyTo(1);
  EXPECT_EQ(Note(), u"first");
  EXPECT_FALSE(w->dw_detail->engine().IsSelected(1));
  EXPECT_EQ(w->dw_content->engine().RowCount(), 0);
}

// One event as the page's dw_1 received it; the fields after the name follow the argument order
// dw_content_passon sends: x, y, row, dwo.
struct PassedOn {
  std::u16string event;
  long x, y, row;
  std::u16string dwo;
};

TEST_F(FindingsTest, TheRecordListPassesTheUsersActionsToThePage) {
  Open();
  w->dw_head->Click(2);  // the form page: five records
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  ASSERT_NE(page, nullptr);
  std::vector<PassedOn> got;
  for (std::u16string_view e : {u"clicked", u"doubleclicked", u"rbuttondown"}) {
    // The event name is captured by value because the loop variable is gone by the time the
    // handler runs; got outlives the clicks made below, so a reference is enough.
    page->dw_1->On(e, [&got, e](pb::ui::EventContext& c) -> long {
      got.push_back({std::u16string(e), c.long_arg(0), c.long_arg(1), c.long_arg(2),
                     c.arg(3).is_null() ? u"" : c.arg(3).text()});
      return 0;
    });
  }
  // The click scrolls the record list to row 3, and that row change scrolls the page's dw_1 along
  // before the click itself is passed on.
  w->dw_content->Click(3, 11, 12, u"name");
  EXPECT_EQ(w->dw_content->engine().GetRow(), 3);
  EXPECT_EQ(page->dw_1->engine().GetRow(), 3);
  // A form view: the row is not highlighted.
  EXPECT_FALSE(w->dw_content->engine().IsSelected(3));
  // A click outside the rows moves neither list but is still passed on, with row 0.
  w->dw_content->Click(0, 1, 2, u"header");
  EXPECT_EQ(w->dw_content->engine().GetRow(), 3);
  w->dw_content->DoubleClick(4, 5, 6, u"id");
  w->dw_content->RButtonDown(2, 7, 8, u"datawindow");
  // Two clicks, one double click and one right click, recorded in the order they were made.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].event, u"clicked");
  EXPECT_EQ(got[0].row, 3);
  EXPECT_EQ(got[0].x, 11);
  EXPECT_EQ(got[0].dwo, u"name");
  EXPECT_EQ(got[1].row, 0);
  EXPECT_EQ(got[2].event, u"doubleclicked");
  EXPECT_EQ(got[2].row, 4);
  EXPECT_EQ(got[3].event, u"rbuttondown");
  EXPECT_EQ(got[3].y, 8);
}

TEST_F(FindingsTest, AListViewHighlightsTheRecordRow) {
  Open();
  // With this condition the item's page lists two records, so the highlight has a row to move to.
  w->dw_head->engine().SetItem(1, u"querycondition", Value::Text(u"(tc_thing.issave=0)"));
  // Row 1 is already current, and clicking the current item opens no page, so the selection leaves
  // it first.
  w->dw_head->KeyTo(2);
  w->dw_head->Click(1);
  ASSERT_EQ(w->dw_content->engine().RowCount(), 2);
  w->dw_content->KeyTo(2);
  EXPECT_TRUE(w->dw_content->engine().IsSelected(2));
  EXPECT_FALSE(w->dw_content->engine().IsSelected(1));
  EXPECT_EQ(client::guo_tabpg_now->dw_1->engine().GetRow(), 2);
}

// In the findings list and the record list only the row picked last is highlighted (by click, or
// in the record list by key too): an earlier pick must not stay selected beside it.
TEST_F(FindingsTest, OnlyTheRowPickedLastIsSelected) {
  Open();
  for (int i = 0; i < 3; ++i) testing::AddFinding(*w, 101, u"f", 1, kFailing, u"", u"n");
  testing::ExpectOnlyTheRowPickedLastSelected(*w);
}

TEST_F(FindingsTest, ARowChangeOfTheRecordListToRowZeroDoesNothing) {
  Open();
  w->dw_head->engine().SetItem(1, u"querycondition", Value::Text(u"(tc_thing.issave=0)"));
  w->dw_head->KeyTo(2);
  w->dw_head->Click(1);
  ASSERT_EQ(w->dw_content->engine().RowCount(), 2);
  w->dw_content->KeyTo(2);
  // Calls the handler directly with row 0. Without its early return, SelectRow(0, false) would
  // clear the highlight on row 2.
  w->dw_content_rowfocuschanged(0);
  EXPECT_TRUE(w->dw_content->engine().IsSelected(2));
  EXPECT_EQ(client::guo_tabpg_now->dw_1->engine().GetRow(), 2);
}

// No item was selected, so there is no current page. The handlers then skip the page's part only:
// the record list still moves to the clicked row and highlights it.
TEST_F(FindingsTest, WithoutACurrentPageNothingIsPassedOn) {
  Open();
  testing::AddFinding(*w, 101, u"f", 1, kFailing, u"", u"n");
  w->dw_detail->Click(1);
  ASSERT_FALSE(client::guo_tabpg_now.IsValid());
  EXPECT_EQ(w->dw_content->Click(2), 0);
  EXPECT_EQ(w->dw_content->engine().GetRow(), 2);
  EXPECT_TRUE(w->dw_content->engine().IsSelected(2));
  EXPECT_EQ(w->dw_content->DoubleClick(1), 0);
}

TEST_F(FindingsTest, SelectingAPageMakesItCurrentBeforeItsEvents) {
  Open();
  rt->recorder().Start();
  w->wf_open(1);
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  ASSERT_NE(page, nullptr);
  const auto counted = rt->recorder().Of(u"dw_1", u"ue_rowcountchanged");
  ASSERT_EQ(counted.size(), 1u);  // the page's own ue_rowcountchanged ran
  EXPECT_EQ(counted[0].value, Value::Long(1));
  // The class's own handling logged the selection before the window's ran.
  const auto logged = rt->recorder().Of(u"tab_1", u"selectionchanged");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].value, Value::Long(1));

  // Current page and focus are both cleared, so that finding them set again can only be the work
  // of the handler called below.
  client::guo_tabpg_now = {};
  rt->set_focus(nullptr);
  bool current_at_event = false;
  // The state is sampled inside the event, because checking after the call could not tell whether
  // page and focus were set before the event or after it.
  page->dw_1->On(u"ue_rowcountchanged", [&](pb::ui::EventContext&) -> long {
    current_at_event = client::guo_tabpg_now.get() == page && rt->focus().Is(page->dw_1);
    return 0;
  });
  w->tab_1_selectionchanged(0, 1);
  EXPECT_TRUE(current_at_event);
}

}  // namespace
}  // namespace quality
