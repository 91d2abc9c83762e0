// Tests of the drill-down page: the page's kind, view, narrowed SELECT, fields, toolbar status,
// selection, and what happens when the page cannot be opened.
#include <gtest/gtest.h>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkwindow/test_checkwindow_db.h"
#include "quality/checkwindow/w_dorvex.h"

namespace quality {
namespace {

using pb::Value;

// Opens check items through wf_open, or through clicks on the list, and inspects the record page
// that results. A test calls Open, may overwrite fields of an item row in dw_head, and then opens
// that row; the page is reached through the global guo_tabpg_now. Expected statements are compared
// character by character, spaces included, so a change in how conditions are joined shows up here
// even if the database would accept it.
class DrillDownTest : public ::testing::Test {
 protected:
  // Called by each test rather than from SetUp because the user decides the rights, and so the
  // toolbar status. A failed ASSERT returns only from this function and leaves w null.
  void Open(std::int32_t user = testing::kUserAll) {
    ASSERT_EQ(testing::OpenFixtureDatabase(user), "");
    s = testing::OpenCheckWindow();
    ASSERT_NE(s.window, nullptr);
    w = s.window;
  }
  client::uo_tabpg_datawindow* Page() { return client::guo_tabpg_now.get(); }
  // Changes the row in the engine wf_open reads, so it must run before the wf_open call it is
  // meant to affect.
  void SetItem(long row, std::u16string_view col, std::u16string_view text) {
    w->dw_head->engine().SetItem(row, col, Value::Text(std::u16string(text)));
  }
  pb::ui::ScopedRuntime rt;
  testing::CheckWindowSession s;
  w_dorvex* w = nullptr;
};

// With no stored conditions the narrowing is just "( tc_thing.issave = 4 ", which explains the two
// spaces before the bracket. The view's own condition is kept as the second operand of the "and",
// while is_sql still holds the statement before narrowing.
TEST_F(DrillDownTest, ListPageIsNarrowedToTheFailingRecords) {
  Open();
  w->wf_open(1);
  client::uo_tabpg_datawindow* page = Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ClassName(), u"uo_tabpg_grid");
  EXPECT_EQ(page->dw_1->DataObject(), u"d_thing");
  EXPECT_EQ(page->is_sql, testing::kThingSelect);
  EXPECT_EQ(page->dw_1->engine().GetSQLSelect(),
            u"SELECT tc_thing.id, tc_thing.name, tc_thing.issave FROM tc_thing WHERE ( "
            u"tc_thing.issave = 4  ) and ( tc_thing.kind = 'a' ) ORDER BY tc_thing.id");
  EXPECT_EQ(page->ii_rowcount, 1);  // record 2; record 5 is of another kind
  EXPECT_EQ(page->ii_issingle, 1);
  EXPECT_EQ(page->Text(), u"事物");
  EXPECT_EQ(page->dw_1->Tag(), u"101");
  EXPECT_EQ(page->dw_1->Title(), u"事物");
  EXPECT_EQ(page->is_stringpara, u"thing");
  EXPECT_EQ(page->is_toolbarstatus, u"0010100100000");  // the user holds factor 5 on 101
  EXPECT_EQ(page->is_haverelation, u"0");
  EXPECT_TRUE(page->Visible());
  EXPECT_EQ(w->tab_1->PageCount(), 1);
  EXPECT_EQ(w->tab_1->SelectedTab(), 1);
  EXPECT_TRUE(rt->focus().Is(page->dw_1));
  EXPECT_TRUE(w->tab_1->redraw());
}

// Blankness is tested on a trimmed copy, but the text is spliced untrimmed: the outer spaces of
// querycondition survive as the extra spaces around it, and the blank save3condition adds no "or".
// The single quotes must come back undoubled once Modify has read the escaped statement.
TEST_F(DrillDownTest, StoredConditionsAreSplicedAsStoredAndQuotesEscapedOnce) {
  Open();
  SetItem(1, u"querycondition", u" (tc_thing.name = 'a1') ");
  SetItem(1, u"save1condition", u"(tc_thing.issave=1)");
  SetItem(1, u"save3condition", u"   ");
  w->wf_open(1);
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->dw_1->engine().GetSQLSelect(),
            u"SELECT tc_thing.id, tc_thing.name, tc_thing.issave FROM tc_thing WHERE ( "
            u"tc_thing.issave = 4  or  (tc_thing.name = 'a1')   or (tc_thing.issave=1)  ) and ( "
            u"tc_thing.kind = 'a' ) ORDER BY tc_thing.id");
  EXPECT_EQ(Page()->ii_rowcount, 3);  // records 1, 2 and 3
  EXPECT_EQ(Page()->is_sql, testing::kThingSelect);
}

// The tilde is the escape character in a Modify string. Left unescaped, the one before the closing
// quote would be read together with it and the statement would not come back intact.
TEST_F(DrillDownTest, ATildeInAStoredConditionCannotEndTheModifyEarly) {
  Open();
  SetItem(1, u"querycondition", u"(tc_thing.name <> 'a~')");
  w->wf_open(1);
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->dw_1->engine().GetSQLSelect(),
            u"SELECT tc_thing.id, tc_thing.name, tc_thing.issave FROM tc_thing WHERE ( "
            u"tc_thing.issave = 4  or (tc_thing.name <> 'a~')  ) and ( tc_thing.kind = "
            u"'a' ) ORDER BY tc_thing.id");
}

TEST_F(DrillDownTest, StatementsWithoutWhereOrWithASubqueryAndOnlyTheMigratedCondition) {
  Open();
  pb::DwRegistry& r = pb::DwRegistry::Global();
  const std::string columns =
      "update_table tc_thing\ncolumn id\n type long\n key yes\ncolumn issave\n type "
      "\"char(1)\"\n";
  for (const char* view :
       {"d_ordered\nsource select\nselect \"SELECT tc_thing.id, tc_thing.issave FROM tc_thing "
        "ORDER BY tc_thing.id\"\n",
        "d_grouped\nsource select\nselect \"SELECT tc_thing.id, tc_thing.issave FROM tc_thing "
        "GROUP BY tc_thing.id\"\n",
        "d_nested\nsource select\nselect \"SELECT tc_thing.id, tc_thing.issave FROM tc_thing "
        "WHERE tc_thing.id IN ( SELECT u.id FROM tc_thing u WHERE u.kind = 'a' )\"\n"}) {
    // An empty answer means the view was registered. Each text gets the same update table and
    // columns, so the cases differ only in their SELECT.
    ASSERT_EQ(r.RegisterText("datawindow " + std::string(view) + columns), u"");
  }
  const struct {
    std::u16string_view stem, statement;
    long rows;
  } cases[] = {
      {u"ordered",
       u"SELECT tc_thing.id, tc_thing.issave FROM tc_thing where ( tc_thing.issave = 4  or "
       u"(tc_thing.issave=3)  ) ORDER BY tc_thing.id",
       3},
      {u"grouped",
       u"SELECT tc_thing.id, tc_thing.issave FROM tc_thing where ( tc_thing.issave = 4  or "
       u"(tc_thing.issave=3)  ) GROUP BY tc_thing.id",
       3},
      // The last "where " is the subquery's: the condition lands inside it.
      {u"nested",
       u"SELECT tc_thing.id, tc_thing.issave FROM tc_thing WHERE tc_thing.id IN ( SELECT u.id "
       u"FROM tc_thing u WHERE ( tc_thing.issave = 4  or (tc_thing.issave=3)  ) and ( u.kind = "
       u"'a' ) ) ",
       2},
  };
  // Row 1 is reused with a new ename, and each wf_open closes the page of the case before. The
  // first two statements have no condition on kind, so record 5 counts and they find 3 rows; in
  // the nested one u.kind = 'a' excludes it, leaving 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(pb::Utf16ToUtf8(c.stem));
    SetItem(1, u"ename", c.stem);
    SetItem(1, u"save3condition", u"(tc_thing.issave=3)");
    w->wf_open(1);
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->dw_1->engine().GetSQLSelect(), c.statement);
    EXPECT_EQ(Page()->ii_rowcount, c.rows);
  }
}

// A stored condition that leaves the narrowed statement no query (here an open quote): the page
// refuses the Modify, and must then show none of the list view's records as failing.
TEST_F(DrillDownTest, ARefusedNarrowingRetrievesNothingAndTheCaptionSaysNone) {
  Open();
  SetItem(1, u"querycondition", u"(tc_thing.name = 'a1)");
  w->sle_degree->SetText(u"75.00");
  w->dw_head->Click(2);
  ASSERT_EQ(w->dw_head->Click(1), 0);
  client::uo_tabpg_datawindow* page = Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->dw_1->engine().GetSQLSelect(), testing::kThingSelect);
  // The count is -1 although the page still carries a valid SELECT: the failed Modify left the
  // whole list view in place, and retrieving it would present good records as failing.
  EXPECT_EQ(page->ii_rowcount, -1);
  EXPECT_EQ(page->dw_1->engine().RowCount(), 0);
  EXPECT_EQ(w->dw_content->engine().RowCount(), 0);
  // The caption turns the -1 into 0 rather than showing a negative count.
  EXPECT_EQ(w->gb_3->Text(), u"【事物】不合格记录：共0条");
  EXPECT_EQ(w->tab_1->SelectedTab(), 1);
}

// The form view has no WHERE and is not narrowed, so all 5 records arrive, and is_sql stays empty.
// Position 4 of the status is set here by the item's stored status, not by the user's rights.
TEST_F(DrillDownTest, FormPageKeepsItsOwnSelectAndTrimsTheKey) {
  Open();
  w->wf_open(2);  // ename " thing ", issingle 1, status with "1" at position 4
  client::uo_tabpg_datawindow* page = Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ClassName(), u"uo_tabpg_form");
  EXPECT_EQ(page->dw_1->DataObject(), u"d_thing_f");
  EXPECT_EQ(page->dw_1->engine().GetSQLSelect(),
            u"SELECT tc_thing.id, tc_thing.name, tc_thing.issave FROM tc_thing");
  EXPECT_TRUE(page->is_sql.empty());
  EXPECT_EQ(page->ii_rowcount, 5);
  EXPECT_EQ(page->is_stringpara, u"thing");
  EXPECT_EQ(page->is_toolbarstatus, u"0011100100000");
}

// Only a non-null 0 selects a list page. Row 1 normally has that, so clearing the field is what
// switches it to a form.
TEST_F(DrillDownTest, EmptyIssingleOpensAFormPage) {
  Open();
  w->dw_head->engine().SetItem(1, u"issingle", Value::Null(pb::Kind::Number));
  w->wf_open(1);
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->ClassName(), u"uo_tabpg_form");
}

// The same row gave 0 at position 4 for the default user, so the 1 here comes from the missing
// factor alone.
TEST_F(DrillDownTest, PositionFourFollowsFactorFive) {
  Open(testing::kUserSome);  // code 4 on 101: may open, no factor 5
  w->wf_open(1);
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->is_toolbarstatus, u"0011100100000");
}

TEST_F(DrillDownTest, TheNextItemClosesThePreviousPage) {
  Open();
  w->wf_open(1);
  // A Ref rather than a raw pointer, since it can still be asked for validity after the page is
  // destroyed.
  pb::ui::Ref<client::uo_tabpg_datawindow> first = client::guo_tabpg_now;
  w->wf_open(2);
  EXPECT_FALSE(first.IsValid());
  EXPECT_EQ(w->tab_1->PageCount(), 1);
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->ClassName(), u"uo_tabpg_form");
}

// wf_open closes the old page before it looks for the new view, so a failure leaves no page at all
// instead of the previous item's. Redraw must be on again on this path too, or tab_1 would stay
// frozen.
TEST_F(DrillDownTest, UnknownViewOpensNothingAndSelectsNothing) {
  Open();
  w->wf_open(1);
  SetItem(2, u"ename", u"nosuch");
  w->wf_open(2);
  EXPECT_EQ(w->tab_1->PageCount(), 0);
  EXPECT_EQ(w->tab_1->SelectedTab(), 0);
  EXPECT_FALSE(client::guo_tabpg_now.IsValid());
  EXPECT_TRUE(w->tab_1->redraw());
}

// wf_open begins with wf_close, so closing with no page open is a normal case and must be
// harmless.
TEST_F(DrillDownTest, CloseWithoutSelectedPageChangesNothing) {
  Open();
  w->wf_close();
  EXPECT_EQ(w->tab_1->PageCount(), 0);
  w->wf_open(1);
  w->wf_close();
  EXPECT_EQ(w->tab_1->PageCount(), 0);
  EXPECT_FALSE(client::guo_tabpg_now.IsValid());
}

// Describe answers "?" for the absent update table, and that ends up as the prefix in "?.issave".
// Modify accepts the statement, unlike the open quote case, and it is the retrieval that fails,
// giving a negative count on a page that stays selected.
TEST_F(DrillDownTest, ViewWithoutUpdateTableStillOpensAPageWithAFailedCount) {
  Open();
  pb::DwRegistry::Global().RegisterText(
      "datawindow d_noupd\nsource select\nselect \"SELECT tc_thing.id FROM tc_thing\"\n"
      "column id\n type long\n");
  SetItem(1, u"ename", u"noupd");
  w->wf_open(1);
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->dw_1->engine().GetSQLSelect(),
            u"SELECT tc_thing.id FROM tc_thing where ( ?.issave = 4  ) ");
  EXPECT_LT(Page()->ii_rowcount, 0) << pb::Utf16ToUtf8(client::sqlca.SQLErrText);
  EXPECT_EQ(w->tab_1->SelectedTab(), 1);
}

}  // namespace
}  // namespace quality
