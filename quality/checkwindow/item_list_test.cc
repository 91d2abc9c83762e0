// Tests of the check-item list: the rights gate on clicks, keys and the end of a run, the
// selected-item handling before and after a run, and the note reset.
#include <gtest/gtest.h>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkwindow/test_checkwindow_db.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/frame/test_list_picks.h"

namespace quality {
namespace {

using pb::Value;

class ItemListTest : public ::testing::Test {
 protected:
  void Open(std::int32_t user = testing::kUserAll) {
    ASSERT_EQ(testing::OpenFixtureDatabase(user), "");
    s = testing::OpenCheckWindow();
    ASSERT_NE(s.window, nullptr);
    w = s.window;
    rt->message_boxes().Clear();
  }
  // Findings of 101 (errorcount 1, 3, null) and of 102, with notes.
  void AddFindings() {
    testing::AddFinding(*w, 101, u"a", 1, u"", u"", u"note a");
    testing::AddFinding(*w, 102, u"other", 9, u"", u"", u"note other");
    testing::AddFinding(*w, 101, u"b", 3, u"", u"", u"note b");
    testing::AddFinding(*w, 101, u"c", -1, u"", u"", u"");
  }
  const std::vector<pb::ui::MessageBoxRecord>& Boxes() { return rt->message_boxes().records(); }
  std::u16string Note() {
    const Value v = w->dw_note->engine().GetItemString(1, u"note");
    return v.is_null() ? u"<null>" : v.text();
  }
  long Current() { return w->dw_head->engine().GetRow(); }
  pb::ui::ScopedRuntime rt;
  testing::CheckWindowSession s;
  w_dorvex* w = nullptr;
};

TEST_F(ItemListTest, BeforeARunASelectionOnlyMakesTheItemCurrent) {
  Open();
  AddFindings();
  w->dw_note->engine().SetItem(1, u"note", Value::Text(u"old"));
  EXPECT_EQ(w->dw_head->Click(2), 0);
  EXPECT_EQ(Current(), 2);
  EXPECT_TRUE(w->dw_head->engine().IsSelected(2));
  EXPECT_EQ(w->dw_head->engine().GetSelectedRow(0), 2);
  EXPECT_EQ(w->dw_head->engine().GetSelectedRow(2), 0);
  EXPECT_EQ(w->il_menuid, 102);
  EXPECT_EQ(w->is_ename, u" thing ");  // as stored
  EXPECT_EQ(w->is_cname, u"事物表单");
  EXPECT_EQ(w->tab_1->PageCount(), 0);
  EXPECT_EQ(w->gb_3->Text(), u"不合格记录：");
  EXPECT_EQ(w->dw_detail->engine().RowCount(), 4);
  EXPECT_EQ(Note(), u"note a");  // emptied, then the first listed finding's note
  EXPECT_TRUE(Boxes().empty());
}

// Only the item picked last is highlighted, whichever way it was picked and whether or not a run
// has been made: an earlier pick must not stay selected beside it.
TEST_F(ItemListTest, OnlyTheLastPickedItemIsSelected) {
  enum How { kClick, kKey, kRunEnds };
  const struct {
    How how;
    long row;  // the item picked, or current when the run ends
  } steps[] = {
      {kClick, 2},   {kClick, 3}, {kClick, 1}, {kKey, 3}, {kClick, 2}, {kKey, 1},
      {kRunEnds, 1}, {kClick, 2}, {kClick, 3}, {kKey, 2}, {kClick, 1},
  };
  Open();
  AddFindings();
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    switch (steps[i].how) {
      case kClick: EXPECT_EQ(w->dw_head->Click(steps[i].row), 0); break;
      case kKey: w->dw_head->KeyTo(steps[i].row); break;
      case kRunEnds: w->sle_degree->SetText(u"75.00"); break;
    }
    ASSERT_EQ(Current(), steps[i].row);
    EXPECT_EQ(testing::SelectedRows(w->dw_head->engine()), std::vector<long>{steps[i].row});
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ItemListTest, ClickOutsideTheRowsDoesNothing) {
  Open(testing::kUserNone);
  w->dw_note->engine().SetItem(1, u"note", Value::Text(u"old"));
  EXPECT_EQ(w->dw_head->Click(0), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Note(), u"old");
}

TEST_F(ItemListTest, TheGateRefusesItemsWithoutTheRight) {
  Open(testing::kUserSome);
  ASSERT_EQ(Current(), 1);  // the first row copied in is current
  w->dw_head->Click(2);
  w->dw_head->Click(1);  // a click on the current row changes nothing
  ASSERT_EQ(Current(), 1);
  w->dw_note->engine().SetItem(1, u"note", Value::Text(u"old"));
  // 103: isshow 0 and only a content row: refused, once.
  EXPECT_EQ(w->dw_head->Click(3), 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].title, u"提示信息");
  EXPECT_EQ(Boxes()[0].text, u"您没有操作【隐藏事物】的权限!");
  EXPECT_EQ(Current(), 1);
  EXPECT_TRUE(w->dw_head->engine().IsSelected(1));
  EXPECT_FALSE(w->dw_head->engine().IsSelected(3));
  EXPECT_EQ(w->il_menuid, 101);
  EXPECT_EQ(Note(), u"");  // before a run there is no finding to show
  // 102: isshow 1, allowed by its content row.
  EXPECT_EQ(w->dw_head->Click(2), 0);
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(Boxes().size(), 1u);
  // The keyboard meets the same gate.
  w->dw_head->KeyTo(3);
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Current(), 2);
}

TEST_F(ItemListTest, AUserWithoutRightsIsRefusedEveryItem) {
  Open(testing::kUserNone);
  for (long r = 1; r <= 3; ++r) EXPECT_EQ(w->dw_head->Click(r), 1);
  EXPECT_EQ(Boxes().size(), 3u);
}

TEST_F(ItemListTest, AfterARunASelectionOpensTheItemsPage) {
  Open();
  AddFindings();
  w->dw_head->Click(2);
  w->sle_degree->SetText(u"75.00");
  EXPECT_EQ(w->dw_head->Click(1), 0);
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(w->dw_content->DataObject(), u"d_thing");
  EXPECT_EQ(w->dw_content->engine().RowCount(), 1);
  EXPECT_EQ(w->dw_content->engine().GetItemNumber(1, u"id"), Value::Number(2));
  EXPECT_EQ(w->dw_content->engine().Describe(u"DataWindow.ReadOnly"), u"yes");
  EXPECT_TRUE(w->dw_content->redraw());
  EXPECT_EQ(w->gb_3->Text(), u"【事物】不合格记录：共1条");
  // The findings of 101 only, the largest failing count first, the null count last.
  const pb::DwEngine& d = w->dw_detail->engine();
  ASSERT_EQ(d.RowCount(), 3);
  EXPECT_EQ(d.GetItemString(1, u"content"), Value::Text(u"b"));
  EXPECT_EQ(d.GetItemString(2, u"content"), Value::Text(u"a"));
  EXPECT_EQ(d.GetItemString(3, u"content"), Value::Text(u"c"));
  EXPECT_EQ(Note(), u"note b");

  // Shared rows: a change of the page's row shows in the record list.
  page->dw_1->engine().SetItem(1, u"name", Value::Text(u"changed"));
  EXPECT_EQ(w->dw_content->engine().GetItemString(1, u"name"), Value::Text(u"changed"));

  // The item already current: the gate is asked, no new page, the note refreshed.
  pb::ui::Ref<client::uo_tabpg_datawindow> before = client::guo_tabpg_now;
  w->dw_note->engine().SetItem(1, u"note", Value::Text(u"old"));
  EXPECT_EQ(w->dw_head->Click(1), 0);
  EXPECT_TRUE(before.IsValid());
  EXPECT_EQ(Note(), u"note b");
}

TEST_F(ItemListTest, AfterARunARefusedClickKeepsThePreviousItemWithItsPage) {
  Open(testing::kUserSome);
  AddFindings();
  w->sle_degree->SetText(u"75.00");
  w->dw_head->Click(2);
  ASSERT_EQ(Current(), 2);
  pb::ui::Ref<client::uo_tabpg_datawindow> page = client::guo_tabpg_now;
  ASSERT_TRUE(page.IsValid());
  const std::u16string caption = w->gb_3->Text();
  const long records = w->dw_content->engine().RowCount();
  w->dw_note->engine().SetItem(1, u"note", Value::Text(u"old"));
  EXPECT_EQ(w->dw_head->Click(3), 1);
  EXPECT_EQ(Current(), 2);
  EXPECT_TRUE(page.IsValid());
  EXPECT_EQ(client::guo_tabpg_now.get(), page.get());
  EXPECT_EQ(w->gb_3->Text(), caption);
  EXPECT_EQ(w->dw_content->engine().RowCount(), records);
  // The findings view of item 102 stays, and the note is that of its first finding.
  ASSERT_EQ(w->dw_detail->engine().RowCount(), 1);
  EXPECT_EQ(w->dw_detail->engine().GetItemString(1, u"content"), Value::Text(u"other"));
  EXPECT_EQ(Note(), u"note other");
}

TEST_F(ItemListTest, FindingsWithEqualCountsKeepTheirOrder) {
  Open();
  testing::AddFinding(*w, 101, u"first", 2, u"", u"", u"");
  testing::AddFinding(*w, 101, u"top", 5, u"", u"", u"");
  testing::AddFinding(*w, 101, u"second", 2, u"", u"", u"");
  testing::AddFinding(*w, 101, u"third", 2, u"", u"", u"");
  w->dw_head->Click(2);
  w->sle_degree->SetText(u"75.00");
  w->dw_head->Click(1);
  const pb::DwEngine& d = w->dw_detail->engine();
  ASSERT_EQ(d.RowCount(), 4);
  std::u16string order;
  for (long r = 1; r <= 4; ++r) order += d.GetItemString(r, u"content").text() + u" ";
  EXPECT_EQ(order, u"top first second third ");
}

TEST_F(ItemListTest, AnItemWithoutRecordsIsCaptionedWithZero) {
  Open();
  w->sle_degree->SetText(u"75.00");
  pb::DwRegistry::Global().RegisterText(
      "datawindow d_empty\nsource select\nselect \"SELECT tc_thing.id, tc_thing.name, "
      "tc_thing.issave FROM tc_thing WHERE tc_thing.kind = 'none'\"\nupdate_table tc_thing\n"
      "column id\n type long\ncolumn name\n type \"char(50)\"\ncolumn issave\n type \"char(1)\"\n");
  w->dw_head->engine().SetItem(3, u"ename", Value::Text(u"empty"));
  w->dw_head->Click(3);
  EXPECT_EQ(w->gb_3->Text(), u"【隐藏事物】不合格记录：共0条");
}

TEST_F(ItemListTest, TheRunsFinalSelectionOpensThePageOnce) {
  Open();
  w->dw_head->Click(2);
  w->sle_degree->SetText(u"75.00");
  int opened = 0;
  w->tab_1->On(u"selectionchanged", [&](pb::ui::EventContext&) -> long {
    ++opened;
    return 0;
  });
  // As the check run ends: the gate with the current row and 1, then the handling of row 1.
  ASSERT_EQ(w->dw_head->TriggerEvent(u"rowfocuschanging", {Value::Long(2), Value::Long(1)}),
            0);
  w->dw_head->TriggerEvent(u"rowfocuschanged", {Value::Long(1)});
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(w->tab_1->PageCount(), 1);
  EXPECT_EQ(w->il_menuid, 101);
}

TEST_F(ItemListTest, UnknownViewLeavesTheRecordListEmpty) {
  Open();
  w->dw_head->Click(2);
  w->sle_degree->SetText(u"75.00");
  w->dw_head->Click(1);
  ASSERT_EQ(w->dw_content->engine().RowCount(), 1);
  w->dw_head->engine().SetItem(2, u"ename", Value::Text(u"nosuch"));
  w->dw_head->Click(2);
  EXPECT_EQ(w->dw_content->engine().RowCount(), 0);
  EXPECT_EQ(w->gb_3->Text(), u"【事物表单】不合格记录：共0条");
  EXPECT_TRUE(w->dw_content->redraw());
}

TEST_F(ItemListTest, NoCellCanBeEdited) {
  Open();
  EXPECT_EQ(w->dw_head->Type(1, u"cname", u"x"), -1);
  EXPECT_EQ(w->dw_head->engine().GetItemString(1, u"cname"), Value::Text(u"事物"));
}

}  // namespace
}  // namespace quality
