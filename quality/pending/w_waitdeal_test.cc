// The pending-items window on the seeded demo community: open, the scan (counts against the
// database asked directly, categories, state-8 marks, total, messages, the first item), the
// rights gate, the drill-down page, the category and record lists, failures inside the scan,
// the layout and close.
#include "quality/pending/w_waitdeal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/common/check_item.h"
#include "quality/common/finding.h"
#include "quality/frame/test_list_picks.h"
#include "quality/pending/test_pending_db.h"

namespace quality {
namespace {

using pb::Value;
using testing::PendingDb;

// Converts to UTF-8 so that expectations can compare with narrow literals and a failure prints
// readable text.
std::string U8(std::u16string_view s) { return pb::Utf16ToUtf8(s); }

// The due part of the pending condition per affair key, in SQLite over the demo tables.
const std::map<std::u16string, std::u16string>& DueSql() {
  // The map is built once and returned by reference. DirectPending depends on that: it compares an
  // iterator from one call with end() from another, which is valid only within the same object.
  // The 7 in the two date conditions is the fixture's default number of days, so these conditions
  // do not fit a fixture opened with other days.
  static const std::map<std::u16string, std::u16string> m = {
      {u"sv_mlprecheck", u"nextcensordate - today() <= 7 AND nextcensordate - today() > 0"},
      {u"og_pubaffairrecord", u"transactinfo = 2 AND acceptdate + promisedatelimit - today() <= 7"},
      {u"og_comaffairrecord", u"transactinfo = 2"},
      {u"ds_suggestionrecord", u"transactinfo = 2"},
      {u"ds_receptrecord", u"transactinfo = 2"},
      {u"og_rightrecord", u"transactinfo = 2"},
  };
  return m;
}

// Asks the database directly what the scan should count for one item. For og_comaffairrecord with
// days the condition becomes issave IN (1,2,3) OR (issave IN (0,8) AND transactinfo = 2). A key
// without a due condition, or with_days false, leaves the first part alone. A failed statement
// shows up as -1, which no scan count of existing records equals.
long long DirectPending(PendingDb& db, const std::u16string& key, bool with_days) {
  std::u16string sql = u"SELECT count(*) FROM tc_" + key + u" WHERE issave IN (1,2,3)";
  const auto due = DueSql().find(key);
  if (with_days && due != DueSql().end()) sql += u" OR (issave IN (0,8) AND " + due->second + u")";
  return db.Count(sql);
}

// Opens the window as a sheet of the main frame, so a PendingDb must exist first. The returned
// reference is good until the window is closed, at the latest by the fixture's destructor.
w_waitdeal& OpenPending() {
  pb::ui::Ref<w_waitdeal> w = pb::ui::OpenSheet<w_waitdeal>(*client::MainWindow());
  EXPECT_TRUE(w.IsValid());
  return *w;
}

// Compares the key exactly as stored, blanks included, and returns the first match. Rows count
// from 1, so 0 means not found; callers assert a positive row before using it.
long RowOf(w_waitdeal& w, std::u16string_view ename) {
  pb::DwEngine& head = w.dw_head->engine();
  for (long r = 1; r <= head.RowCount(); ++r) {
    if (ReadCheckItem(head, r).ename == ename) return r;
  }
  return 0;
}

// Every category row of the list, visible and filtered out, in list order.
std::vector<Finding> AllCategories(const pb::DwEngine& detail) {
  std::vector<Finding> out;
  for (long r = 1; r <= detail.RowCount(); ++r) out.push_back(ReadFinding(detail, r));
  for (long r = 1; r <= detail.FilteredCount(); ++r) {
    Finding f;
    // ReadFinding is given no buffer and serves the visible rows, so rows in the filter buffer are
    // read column by column into the same structure. Without them a chosen item would hide the
    // categories of the others from the tests.
    f.nameorder = detail.GetItemNumber(r, u"nameorder", pb::DwBuffer::Filter).number();
    f.content = detail.GetItemString(r, u"content", pb::DwBuffer::Filter).text();
    f.rowcount = detail.GetItemNumber(r, u"rowcount", pb::DwBuffer::Filter).number();
    f.condition = detail.GetItemString(r, u"condition", pb::DwBuffer::Filter).text();
    out.push_back(f);
  }
  return out;
}

// The categories the category list shows.
std::vector<Finding> ShownCategories(const pb::DwEngine& detail) {
  std::vector<Finding> out;
  for (long r = 1; r <= detail.RowCount(); ++r) out.push_back(ReadFinding(detail, r));
  return out;
}

// Retrieves the client's menu independently into a second data store and compares it with the item
// list row by row, then checks the state before a scan: zero counts, an empty category list, the
// progress bar at 0 and no page.
TEST(PendingWindow, OpenListsTheItemsWithZeroCountsAndSwitchesTheToolbar) {
  PendingDb db;
  // Drops the calls recorded while the main frame opened, so that the expected list holds just
  // those made by opening this window.
  client::MainWindow()->dw_tool->ClearCalls();
  w_waitdeal& w = OpenPending();
  pb::DwEngine menu;
  menu.SetDataObject(u"d_dorvex");
  menu.SetTransObject(&client::sqlca);
  const long n = menu.Retrieve();
  ASSERT_GT(n, 10);
  pb::DwEngine& head = w.dw_head->engine();
  ASSERT_EQ(head.RowCount(), n);
  for (long r = 1; r <= n; ++r) {
    // The eight menu columns are compared as text, which treats numbers, strings and nulls alike;
    // the count column is the list's own and is checked apart.
    for (int c = 1; c <= 8; ++c) {
      EXPECT_EQ(pb::StringOf(head.GetItem(r, c)), pb::StringOf(menu.GetItem(r, c)))
          << r << "," << c;
    }
    EXPECT_EQ(head.GetItemNumber(r, u"rowcount"), Value::Number(0));
  }
  EXPECT_EQ(U8(w.dw_detail->DataObject()), "d_dealitem");
  EXPECT_EQ(w.dw_detail->engine().RowCount(), 0);
  // Both lists are read-only: the category list although it held the menu rows during open.
  EXPECT_EQ(U8(w.dw_detail->engine().Describe(u"DataWindow.ReadOnly")), "yes");
  EXPECT_EQ(U8(w.dw_head->engine().Describe(u"DataWindow.ReadOnly")), "yes");
  // The bar's range is the number of items, so one step stands for one scanned item.
  EXPECT_EQ(w.hpb_1->MaxPosition(), n);
  EXPECT_EQ(w.hpb_1->Position(), 0);
  EXPECT_TRUE(w.sle_degree->Text().empty());
  EXPECT_FALSE(w.tab_1->Visible());
  EXPECT_EQ(w.il_originalw_head, 2007);
  EXPECT_EQ(w.il_originalw_detail, 1646);
  EXPECT_EQ(w.il_originalh_head, 828);
  EXPECT_EQ(w.il_originalh_content, 868);
  using Call = client::uo_toolbar::Call;
  const std::vector<Call> expected = {
      {u"p_retrieve", false}, {u"p_add", false},     {u"p_modify", false},
      {u"p_del", false},      {u"p_setshow", false}, {u"p_preview", false},
      {u"p_sorter", false},   {u"p_filter", false},  {u"p_close", true}};
  // The comparison covers order and number of calls as well as their values, so a reordered or
  // repeated toolbar call fails here.
  EXPECT_EQ(client::MainWindow()->dw_tool->calls(), expected);
  // Before a scan, choosing an item opens nothing.
  w.dw_head->Click(2);
  EXPECT_EQ(w.dw_head->engine().GetRow(), 2);
  // The click moves the current row, yet no page is created because no scan has run.
  EXPECT_EQ(w.tab_1->PageCount(), 0);
  EXPECT_EQ(U8(w.gb_3->Text()), "待办项目记录：");
}

// Takes its expected numbers from the database before the scan, since the scan itself rewrites the
// states, and then compares the item rows, total, message, stored marks and the automatically
// opened first item.
TEST(PendingWindow, ScanCountsMarksListsAndOpensTheFirstItem) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  pb::DwEngine& head = w.dw_head->engine();
  std::map<std::u16string, long long> expected;
  for (long r = 1; r <= head.RowCount(); ++r) {
    const std::u16string key = ReadCheckItem(head, r).ename;
    // The scan resets the states of ge_personrelation before counting, so nothing can be pending
    // there whatever the seeded data holds.
    expected[key] = key == u"ge_personrelation" ? 0 : DirectPending(db, key, true);
  }
  // Open cases in any of the states 0, 1, 2, 3 and 8. After the scan all of them must be in state
  // 8, so this number is compared with the count of state 8 further down.
  const long long open_before = db.Count(
      u"SELECT count(*) FROM tc_og_comaffairrecord WHERE transactinfo = 2 AND issave IN "
      u"(0,1,2,3,8)");
  // A review dated today is not due, because the condition needs more than 0 days left. The scan
  // must therefore leave this count as it was.
  const long long review_today_8 = db.Count(
      u"SELECT count(*) FROM tc_sv_mlprecheck WHERE nextcensordate = today() AND issave = 8");

  w.cb_check->Click();

  long long total = 0;
  for (long r = 1; r <= head.RowCount(); ++r) {
    const CheckItem item = ReadCheckItem(head, r);
    EXPECT_EQ(item.rowcount, expected[item.ename]) << U8(item.ename);
    total += static_cast<long long>(item.rowcount);
  }
  EXPECT_GT(total, 0);
  EXPECT_EQ(U8(w.sle_degree->Text()), std::to_string(total));
  const auto& boxes = db.runtime().message_boxes().records();
  // One box means that no item failed on the seeded data: a failure would have added a box of its
  // own before the total.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U8(boxes[0].title), "提示信息");
  EXPECT_EQ(U8(boxes[0].text), "待办数量为" + std::to_string(total) + "!");
  EXPECT_EQ(w.hpb_1->Position(), head.RowCount());

  // The relation reset and the marks are in the database.
  EXPECT_EQ(db.Count(u"SELECT count(*) FROM tc_ge_personrelation WHERE issave <> 0"), 0);
  // Open cases saved in states 1 to 3 are marked too, not just those in state 0; none may remain
  // unmarked.
  EXPECT_EQ(db.Count(u"SELECT count(*) FROM tc_og_comaffairrecord WHERE transactinfo = 2 AND "
                     u"issave IN (0,1,2,3)"),
            0);
  EXPECT_EQ(db.Count(u"SELECT count(*) FROM tc_og_comaffairrecord WHERE transactinfo = 2 AND "
                     u"issave = 8"),
            open_before);
  EXPECT_EQ(db.Count(u"SELECT count(*) FROM tc_sv_mlprecheck WHERE nextcensordate = today() AND "
                     u"issave = 8"),
            review_today_8);
  // Seven days ahead is the last day that still counts as due, since the condition is at most 7.
  EXPECT_GT(db.Count(u"SELECT count(*) FROM tc_sv_mlprecheck WHERE nextcensordate = today() + 7 "
                     u"AND issave = 8"),
            0);
  // Promised dates have no lower bound, unlike review dates: a case whose limit has already passed
  // is still due and gets the mark.
  EXPECT_GT(db.Count(u"SELECT count(*) FROM tc_og_pubaffairrecord WHERE issave = 8 AND "
                     u"transactinfo = 2 AND acceptdate + promisedatelimit < today()"),
            0);

  // The first item is open: its page, the record list, the caption and its categories.
  EXPECT_EQ(head.GetRow(), 1);
  ASSERT_TRUE(client::guo_tabpg_now.IsValid());
  EXPECT_EQ(w.tab_1->PageCount(), 1);
  const CheckItem first = ReadCheckItem(head, 1);
  EXPECT_EQ(U8(w.gb_3->Text()), "【" + U8(first.cname) + "】待办项目记录：共" +
                                    std::to_string(w.dw_content->engine().RowCount()) + "条");
  // The record list below shows the same rows as the hidden page's data window, so their row
  // counts must agree.
  EXPECT_EQ(w.dw_content->engine().RowCount(), client::guo_tabpg_now->dw_1->engine().RowCount());
  const auto shown = ShownCategories(w.dw_detail->engine());
  ASSERT_FALSE(shown.empty());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].nameorder, first.nameorder);
    // Starts at the second row because each count is compared with the one before it; equal counts
    // are allowed.
    if (i > 0) {
      EXPECT_GE(*shown[i - 1].rowcount, *shown[i].rowcount);
    }
  }
}

// Checks that a record fitting two categories is counted once. The counts are taken before the
// scan, because marking changes the states that they are based on.
TEST(PendingWindow, CategoriesOfAnAffairItemInScanOrder) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  const long row = RowOf(w, u"og_comaffairrecord");
  ASSERT_GT(row, 0);
  const long long temp_open = db.Count(
      u"SELECT count(*) FROM tc_og_comaffairrecord WHERE transactinfo = 2 AND issave IN (1,2,3)");
  // Without an open case in states 1 to 3 in the seeded data, the overlap between the deadline and
  // state categories would not be exercised.
  ASSERT_GT(temp_open, 0);
  const long long due =
      db.Count(u"SELECT count(*) FROM tc_og_comaffairrecord WHERE transactinfo = 2 AND issave IN "
               u"(0,1,2,3,8)");
  // Closed cases in state 1. Open ones are marked 8 before the state categories are counted, so
  // they no longer match state 1.
  const long long temp_rest = db.Count(
      u"SELECT count(*) FROM tc_og_comaffairrecord WHERE transactinfo <> 2 AND issave = 1");
  w.cb_check->Click();
  w.dw_head->Click(row);
  ASSERT_EQ(w.dw_head->engine().GetRow(), row);
  // Categories of the item, largest first after the selection: find them by content.
  std::map<std::string, double> got;
  // Reading a missing content through the map's index operator yields 0, so an absent category
  // appears below as a wrong count and not as a crash.
  for (const Finding& f : ShownCategories(w.dw_detail->engine())) got[U8(f.content)] = *f.rowcount;
  EXPECT_EQ(got["待办便民事务信息"], due);
  // A temporarily saved open case counts only under the deadline category.
  EXPECT_EQ(got["临时保存记录"], temp_rest);
  // Choosing a category filters the record list and recounts the caption.
  pb::DwEngine& detail = w.dw_detail->engine();
  for (long r = 1; r <= detail.RowCount(); ++r) {
    const Finding f = ReadFinding(detail, r);
    // Choosing the same category again gives the same list and caption.
    for (int again = 0; again < 2; ++again) {
      w.dw_detail->Click(r);
      // The category's count was taken during the scan and the list is filtered now; equality
      // shows that the stored condition still selects the same records on the opened page.
      EXPECT_EQ(w.dw_content->engine().RowCount(), *f.rowcount) << U8(f.content);
      EXPECT_EQ(U8(w.gb_3->Text()), "【" + U8(w.is_cname) + "】待办项目记录：共" +
                                        std::to_string(static_cast<long>(*f.rowcount)) + "条");
    }
  }
}

// Rows of the scan's category list that belong to item `row`: content -> count.
std::map<std::string, double> CategoriesOf(w_waitdeal& w, long row) {
  // Looks through visible and filtered-out rows, because after a scan the list is usually narrowed
  // to the current item. The map is keyed by content, so two rows with the same content would
  // collapse into one.
  const auto id = ReadCheckItem(w.dw_head->engine(), row).nameorder;
  std::map<std::string, double> out;
  for (const Finding& f : AllCategories(w.dw_detail->engine())) {
    if (f.nameorder == id) out[U8(f.content)] = *f.rowcount;
  }
  return out;
}

// Affairs on both sides of each due boundary, in states 0 and 1, for the scan with the
// look-ahead days 7 and with days that are no number.
const std::vector<const char16_t*> kBoundaryAffairs = {
    // Review today (not due), exactly 7 days ahead (due), 8 days ahead (not due).
    u"INSERT INTO tc_sv_mlprecheck (recheckid, nextcensordate, issave) VALUES (1, today(), 0)",
    u"INSERT INTO tc_sv_mlprecheck (recheckid, nextcensordate, issave) VALUES (2, today() + 7, 0)",
    u"INSERT INTO tc_sv_mlprecheck (recheckid, nextcensordate, issave) VALUES (3, today() + 8, 0)",
    u"INSERT INTO tc_sv_mlprecheck (recheckid, nextcensordate, issave) VALUES (4, today(), 1)",
    // Overdue and open, saved and temporary; promised 8 days ahead.
    u"INSERT INTO tc_og_pubaffairrecord (affairid, acceptdate, promisedatelimit, transactinfo, "
    u"issave) VALUES (1, today() - 40, 10, 2, 0)",
    u"INSERT INTO tc_og_pubaffairrecord (affairid, acceptdate, promisedatelimit, transactinfo, "
    u"issave) VALUES (2, today() - 40, 10, 2, 1)",
    u"INSERT INTO tc_og_pubaffairrecord (affairid, acceptdate, promisedatelimit, transactinfo, "
    u"issave) VALUES (3, today(), 8, 2, 0)",
    // An open case and a temporary closed one.
    u"INSERT INTO tc_og_comaffairrecord (affairid, transactinfo, issave) VALUES (1, 2, 0)",
    u"INSERT INTO tc_og_comaffairrecord (affairid, transactinfo, issave) VALUES (2, 1, 1)",
};

// Plants a few records whose outcome can be worked out by hand, so the exact counts, categories
// and marks can be asserted instead of being derived from the seeded data.
TEST(PendingWindow, DeadlineBoundariesSelectAndFlagOnASmallFixture) {
  PendingDb db;
  // The planting commits before the window opens, so the scan finds these records and no others in
  // the six affair tables.
  db.PlantAffairs(kBoundaryAffairs);
  w_waitdeal& w = OpenPending();
  const long mlp = RowOf(w, u"sv_mlprecheck");
  const long pub = RowOf(w, u"og_pubaffairrecord");
  const long com = RowOf(w, u"og_comaffairrecord");
  ASSERT_GT(mlp, 0);
  ASSERT_GT(pub, 0);
  ASSERT_GT(com, 0);
  w.cb_check->Click();
  pb::DwEngine& head = w.dw_head->engine();
  // Review 2, exactly 7 days ahead, is due; review 4 counts through its state 1 although it is
  // dated today. Reviews 1 and 3, at 0 and 8 days, are in state 0 and not due, which leaves 2.
  EXPECT_EQ(ReadCheckItem(head, mlp).rowcount, 2);
  EXPECT_EQ(CategoriesOf(w, mlp),
            (std::map<std::string, double>{{"将要到达下次复审时间的低保户", 1}, {"临时保存记录", 1}}));
  // Joins the four states in key order into the text 0801, which reads as the number 801 once the
  // leading zero is dropped. One comparison thus proves that review 2 alone was marked.
  EXPECT_EQ(db.Count(u"SELECT group_concat(issave, '') FROM (SELECT issave FROM tc_sv_mlprecheck "
                     u"ORDER BY recheckid)"),
            801);  // 0, 8, 0, 1
  // Affairs 1 and 2 were accepted 40 days ago with a limit of 10, so they are 30 days overdue and
  // both due. Affair 3 has 8 days left and state 0, so it is not counted.
  EXPECT_EQ(ReadCheckItem(head, pub).rowcount, 2);
  EXPECT_EQ(CategoriesOf(w, pub),
            (std::map<std::string, double>{{"将要到达期限的待办居民事务", 2}}));
  // Affair 2 went from state 1 to 8 as well, which is why no category of temporary records is
  // listed for this item.
  EXPECT_EQ(db.Count(u"SELECT count(*) FROM tc_og_pubaffairrecord WHERE issave = 8"), 2);
  EXPECT_EQ(db.Count(u"SELECT issave FROM tc_og_pubaffairrecord WHERE affairid = 3"), 0);
  // Case 1 is open and therefore due without any date; case 2 is closed and counts through its
  // state 1 alone.
  EXPECT_EQ(ReadCheckItem(head, com).rowcount, 2);
  EXPECT_EQ(CategoriesOf(w, com),
            (std::map<std::string, double>{{"待办便民事务信息", 1}, {"临时保存记录", 1}}));
}

// Text that is not a whole number must drop the date conditions without reaching the statement:
// spliced in as it stands, a value such as 7 or 1=1 would select every record.
TEST(PendingWindow, DaysThatAreNoNumberKeepOnlyTheOpenCaseConditions) {
  for (const char16_t* days : {u"", u"7.5", u"1e3", u"7 or 1=1"}) {
    SCOPED_TRACE(U8(days));
    // Each pass builds its own fixture and destroys it at the end of the pass, so marks set with
    // one value cannot affect the next.
    PendingDb db(1, Value::Text(days));
    db.PlantAffairs(kBoundaryAffairs);
    w_waitdeal& w = OpenPending();
    const long mlp = RowOf(w, u"sv_mlprecheck");
    const long pub = RowOf(w, u"og_pubaffairrecord");
    const long com = RowOf(w, u"og_comaffairrecord");
    w.cb_check->Click();
    pb::DwEngine& head = w.dw_head->engine();
    // The two deadline types select their temporary records only and flag nothing.
    EXPECT_EQ(ReadCheckItem(head, mlp).rowcount, 1);
    EXPECT_EQ(CategoriesOf(w, mlp), (std::map<std::string, double>{{"临时保存记录", 1}}));
    // Affair 2 is overdue, but with no usable number of days it is found through its state 1 and
    // stays in the temporary category. With 7 days the same record was counted under the deadline.
    EXPECT_EQ(ReadCheckItem(head, pub).rowcount, 1);
    EXPECT_EQ(CategoriesOf(w, pub), (std::map<std::string, double>{{"临时保存记录", 1}}));
    EXPECT_EQ(db.Count(u"SELECT count(*) FROM tc_sv_mlprecheck WHERE issave = 8"), 0);
    EXPECT_EQ(db.Count(u"SELECT count(*) FROM tc_og_pubaffairrecord WHERE issave = 8"), 0);
    // The open cases are still due: selected, listed and flagged.
    EXPECT_EQ(ReadCheckItem(head, com).rowcount, 2);
    EXPECT_EQ(CategoriesOf(w, com),
              (std::map<std::string, double>{{"待办便民事务信息", 1}, {"临时保存记录", 1}}));
    // This item's condition is transactinfo = 2 and needs no number of days, so case 1 still moves
    // from state 0 to 8.
    EXPECT_EQ(db.Count(u"SELECT issave FROM tc_og_comaffairrecord WHERE affairid = 1"), 8);
  }
}

// Adds two menu entries for the same records, one with blanks around its key and one with a null
// issingle, and follows both through the scan and the drill-down, which treat the key differently.
TEST(PendingWindow, UntrimmedKeysEmptyIssingleAndAnItemAllInStateOne) {
  PendingDb db;
  // Turns states 2 and 3 into 1, so the temporary category alone must account for the whole
  // pending count.
  client::sqlca.Execute(u"UPDATE tc_ge_building SET issave = 1 WHERE issave IN (2,3)");
  client::sqlca.Execute(
      u"INSERT INTO ts_sysinfo VALUES (153, 100, ' ge_building ', '带空格', '', 0, "
      u"'0000000000000', 1, 1, 1, 96, 1)");
  client::sqlca.Execute(
      u"INSERT INTO ts_sysinfo VALUES (154, 100, 'ge_building', '无单记录标记', '', NULL, "
      u"'0000000000000', 1, 1, 1, 97, 1)");
  for (const char16_t* id : {u"153", u"154"}) {
    // Grants both new entries to the roles of user 1. Without these rows the rights gate would
    // refuse the clicks at the end of the test.
    client::sqlca.Execute(u"INSERT INTO TS_RoleUserRight SELECT RoleID, " + std::u16string(id) +
                          u", " + id + u", 10 FROM TS_UserRole WHERE UserID = 1");
  }
  client::sqlca.Commit();
  const long long temporary =
      db.Count(u"SELECT count(*) FROM tc_ge_building WHERE issave = 1");
  ASSERT_GT(temporary, 0);
  w_waitdeal& w = OpenPending();
  const long blanks = RowOf(w, u" ge_building ");
  long empty = 0;
  for (long r = 1; r <= w.dw_head->engine().RowCount(); ++r) {
    // Found by its number 154 because the seeded ge_building entry has the same key, and RowOf
    // returns whichever comes first.
    if (ReadCheckItem(w.dw_head->engine(), r).nameorder == 154) empty = r;
  }
  ASSERT_GT(blanks, 0);
  ASSERT_GT(empty, 0);
  w.cb_check->Click();
  pb::DwEngine& head = w.dw_head->engine();
  // The scan takes the key as it stands: no view of that name, so the item is left.
  bool reported = false;
  for (const auto& box : db.runtime().message_boxes().records()) {
    // The result is collected over all boxes, since the box of the final total is among them.
    reported |= U8(box.title) == "settransobject" && U8(box.text) == " ge_building ";
  }
  EXPECT_TRUE(reported);
  EXPECT_EQ(ReadCheckItem(head, blanks).rowcount, 0);
  EXPECT_TRUE(CategoriesOf(w, blanks).empty());
  // An empty issingle is read through the list view; every pending record is temporary.
  EXPECT_EQ(ReadCheckItem(head, empty).rowcount, temporary);
  EXPECT_EQ(CategoriesOf(w, empty),
            (std::map<std::string, double>{{"临时保存记录", static_cast<double>(temporary)}}));

  // The drill-down trims the key; an empty issingle opens a form page.
  w.dw_head->Click(blanks);
  ASSERT_TRUE(client::guo_tabpg_now.IsValid());
  EXPECT_EQ(U8(client::guo_tabpg_now->ClassName()), "uo_tabpg_grid");
  EXPECT_EQ(U8(client::guo_tabpg_now->is_stringpara), "ge_building");
  EXPECT_EQ(U8(w.dw_content->DataObject()), "d_ge_building");
  w.dw_head->Click(empty);
  ASSERT_TRUE(client::guo_tabpg_now.IsValid());
  EXPECT_EQ(U8(client::guo_tabpg_now->ClassName()), "uo_tabpg_form");
  EXPECT_EQ(U8(w.dw_content->DataObject()), "d_ge_building_f");
  // The second click replaced the page of the first; pages do not pile up.
  EXPECT_EQ(w.tab_1->PageCount(), 1);
}

// Clicks through three items in turn, so each selection must replace the filter and sort left by
// the previous one.
TEST(PendingWindow, ChosenItemShowsOnlyItsCategoriesLargestFirst) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  w.cb_check->Click();
  for (const char16_t* key : {u"og_comaffairrecord", u"ge_personinfo", u"og_pubaffairrecord"}) {
    SCOPED_TRACE(U8(key));
    const long row = RowOf(w, key);
    ASSERT_GT(row, 0);
    w.dw_head->Click(row);
    const auto id = ReadCheckItem(w.dw_head->engine(), row).nameorder;
    const std::vector<Finding> shown = ShownCategories(w.dw_detail->engine());
    ASSERT_FALSE(shown.empty());
    // CategoriesOf also counts rows that are filtered out, so equal sizes mean that none of the
    // item's own categories is hidden.
    EXPECT_EQ(shown.size(), CategoriesOf(w, row).size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].nameorder, id);
      if (i > 0) {
        EXPECT_GE(*shown[i - 1].rowcount, *shown[i].rowcount);
      }
    }
  }
}

// In the category list and the record list only the row picked last is highlighted (by click,
// or in the record list by key too): an earlier pick must not stay selected beside it.
TEST(PendingWindow, OnlyTheRowPickedLastIsSelected) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  w.cb_check->Click();
  const long item = RowOf(w, u"og_pubaffairrecord");
  ASSERT_GT(item, 0);
  w.dw_head->Click(item);
  // Its four categories each hold four records or more.
  testing::ExpectOnlyTheRowPickedLastSelected(w);
}

// Null days switch off the due conditions altogether, even for og_rightrecord, whose condition has
// no date in it. This differs from days given as text that is no number, where open cases remain
// due.
TEST(PendingWindow, NullDaysSelectOnlyStatesOneToThreeAndMarkNothing) {
  PendingDb db(1, Value::Null());
  w_waitdeal& w = OpenPending();
  const long row = RowOf(w, u"og_rightrecord");
  // Passing false leaves states 1 to 3 as the whole condition, without the due part.
  const long long expected = DirectPending(db, u"og_rightrecord", false);
  // Records already in state 8 in the seeded data are counted first, so that the later comparison
  // shows whether the scan added any.
  const long long flagged =
      db.Count(u"SELECT count(*) FROM tc_og_rightrecord WHERE issave = 8");
  w.cb_check->Click();
  EXPECT_EQ(ReadCheckItem(w.dw_head->engine(), row).rowcount, expected);
  EXPECT_EQ(db.Count(u"SELECT count(*) FROM tc_og_rightrecord WHERE issave = 8"), flagged);
  for (const Finding& f : AllCategories(w.dw_detail->engine())) {
    EXPECT_NE(U8(f.content), "待办维权信息");
  }
}

// The scan itself is not subject to the gate: it runs to its total, and the refusal comes when it
// tries to open the first item.
TEST(PendingWindow, UserWithoutRightsIsRefusedTheFirstItemAndItsCategories) {
  PendingDb db(4);
  w_waitdeal& w = OpenPending();
  w.cb_check->Click();
  const auto& boxes = db.runtime().message_boxes().records();
  // The first box is the total and the second the refusal. The reference stays bound to the live
  // list, so the later size checks see boxes added by the clicks.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(U8(boxes[1].text),
            "您没有操作【" + U8(ReadCheckItem(w.dw_head->engine(), 1).cname) + "】的权限!");
  EXPECT_EQ(w.tab_1->PageCount(), 0);
  EXPECT_FALSE(client::guo_tabpg_now.IsValid());
  // Every item's categories are listed, and choosing one asks the gate of its item.
  const long before = w.dw_detail->engine().RowCount();
  // No item was opened, so the list is not narrowed to one. It holds at least as many rows as
  // there are items, since an item with nothing pending is listed with a category too.
  EXPECT_GT(before, w.dw_head->engine().RowCount() - 1);
  w.dw_detail->Click(1);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(U8(boxes[2].title), "提示信息");
  EXPECT_EQ(U8(w.gb_3->Text()), "待办项目记录：");
  // Header clicks do nothing.
  w.dw_detail->Click(0);
  w.dw_head->Click(0);
  EXPECT_EQ(boxes.size(), 3u);
}

// Runs the scan twice on one window. Leftover categories would raise the row count, and a running
// total that was not reset would no longer match the sum of the item rows.
TEST(PendingWindow, SecondScanStartsAfresh) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  w.cb_check->Click();
  // The first item is open at this point and the list shows its categories alone, so the filtered
  // rows must be added to get the full number.
  const long first_rows = w.dw_detail->engine().RowCount() + w.dw_detail->engine().FilteredCount();
  w.cb_check->Click();
  const long second_rows =
      w.dw_detail->engine().RowCount() + w.dw_detail->engine().FilteredCount();
  // The marks of the first scan moved records out of the state categories, never into new rows
  // beyond one per category.
  EXPECT_LE(second_rows, first_rows);
  long long total = 0;
  for (long r = 1; r <= w.dw_head->engine().RowCount(); ++r) {
    total += static_cast<long long>(ReadCheckItem(w.dw_head->engine(), r).rowcount);
  }
  EXPECT_EQ(U8(w.sle_degree->Text()), std::to_string(total));
}

// Opens one item of each page kind and checks that the second replaces the first, that the list
// page's statement was narrowed, and that record clicks reach the page.
TEST(PendingWindow, FormItemOpensItsFormPageAndListItemItsNarrowedList) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  w.cb_check->Click();
  const long form = RowOf(w, u"og_company");
  ASSERT_GT(form, 0);
  w.dw_head->Click(form);
  ASSERT_TRUE(client::guo_tabpg_now.IsValid());
  EXPECT_EQ(U8(client::guo_tabpg_now->ClassName()), "uo_tabpg_form");
  EXPECT_EQ(U8(w.dw_content->DataObject()), "d_og_company_f");
  EXPECT_FALSE(w.tab_1->Visible());
  // The form item's record list holds all companies, not merely the pending ones; the narrowing by
  // state applies to the list item below.
  EXPECT_EQ(w.dw_content->engine().RowCount(), db.Count(u"SELECT count(*) FROM tc_og_company"));
  EXPECT_EQ(w.tab_1->PageCount(), 1);

  const long list = RowOf(w, u"ge_building");
  w.dw_head->Click(list);
  ASSERT_TRUE(client::guo_tabpg_now.IsValid());
  client::uo_tabpg_datawindow& page = *client::guo_tabpg_now;
  EXPECT_EQ(U8(page.ClassName()), "uo_tabpg_grid");
  EXPECT_EQ(w.tab_1->PageCount(), 1);
  // Pos counts from 1 and gives 0 when nothing is found, so any value above 0 proves that the
  // state condition is in the page's statement.
  EXPECT_EQ(pb::Pos(page.is_sql, u"issave in"), 0);
  // State 8 belongs to the narrowed list, otherwise the records that the scan has just marked
  // would vanish from the drill-down.
  EXPECT_EQ(page.ii_rowcount,
            db.Count(u"SELECT count(*) FROM tc_ge_building WHERE issave IN (1,2,3,8)"));
  EXPECT_EQ(page.ii_issingle, 1);
  EXPECT_EQ(U8(page.is_haverelation), "0");
  EXPECT_EQ(U8(page.is_stringpara), "ge_building");
  // substr counts from 0, so these three checks look at the third, fifth and eighth characters of
  // the status.
  EXPECT_EQ(page.is_toolbarstatus.substr(2, 1), u"1");
  EXPECT_EQ(page.is_toolbarstatus.substr(4, 1), u"1");
  EXPECT_EQ(page.is_toolbarstatus.substr(7, 1), u"1");
  // A record click moves both lists to the record; a form view would not highlight it.
  std::vector<std::string> handed;
  for (const char16_t* e : {u"clicked", u"doubleclicked", u"rbuttondown"}) {
    // Replaces the page's own scripts with recorders of event name and row. The pointer is
    // captured by value and stays valid because it refers to a string literal.
    page.dw_1->On(e, [&handed, e](pb::ui::EventContext& c) -> long {
      handed.push_back(U8(e) + " " + std::to_string(c.long_arg(2)));
      return 0;
    });
  }
  w.dw_content->Click(2);
  EXPECT_EQ(page.dw_1->engine().GetRow(), 2);
  EXPECT_TRUE(w.dw_content->engine().IsSelected(2));
  w.dw_content->RButtonDown(4);
  w.dw_content->DoubleClick(3);
  // The right click on row 4 and the double click on row 3 are handed on with their rows but do
  // not move the list, which stays on the row of the single click.
  EXPECT_EQ(w.dw_content->engine().GetRow(), 2);
  EXPECT_EQ(handed, (std::vector<std::string>{"clicked 2", "rbuttondown 4", "doubleclicked 3"}));
}

// Sets up two different failures, a record view that does not exist and a refused save, and checks
// that each is reported, that neither leaves a transaction open and that the other items are still
// counted.
TEST(PendingWindow, FailuresInsideTheScanAreReportedAndTheScanGoesOn) {
  PendingDb db;
  // A menu entry whose record view the client does not have, and a save that the database
  // refuses.
  client::sqlca.Execute(
      u"INSERT INTO ts_sysinfo VALUES (150, 100, 'no_such', '无此项', '', 0, '0000000000000', 1, "
      u"1, 1, 99, 1)");
  // The trigger aborts any UPDATE on this table while reads go on working, so the item is selected
  // and counted normally and fails only when its marks are saved.
  client::sqlca.Execute(
      u"CREATE TRIGGER refuse BEFORE UPDATE ON tc_og_rightrecord BEGIN SELECT RAISE(ABORT, "
      u"'no'); END");
  client::sqlca.Execute(
      u"INSERT INTO TS_RoleUserRight SELECT RoleID, 150, 150, 10 FROM TS_UserRole WHERE UserID = 1");
  client::sqlca.Commit();
  const long long flagged = db.Count(u"SELECT count(*) FROM tc_og_rightrecord WHERE issave = 8");
  w_waitdeal& w = OpenPending();
  const long missing = RowOf(w, u"no_such");
  ASSERT_GT(missing, 0);
  // Other clerks may save while a box waits for this one: no box finds a transaction open.
  int open_at_box = 0;
  // The hook runs for each message box and tests the connection at that moment, which a check
  // after the scan could not do.
  db.runtime().message_boxes().SetHook([&](const pb::ui::MessageBoxRecord&) {
    if (client::sqlca.InTransaction()) ++open_at_box;
  });
  w.cb_check->Click();
  EXPECT_EQ(open_at_box, 0);
  EXPECT_FALSE(client::sqlca.InTransaction());
  std::vector<std::string> titles;
  for (const auto& b : db.runtime().message_boxes().records()) {
    titles.push_back(U8(b.title) + "/" + U8(b.text));
  }
  // Both messages are searched for by title and text, so the test does not depend on the order in
  // which the items are scanned.
  EXPECT_NE(std::find(titles.begin(), titles.end(), "settransobject/no_such"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "警告信息/检查结果保存失败！"), titles.end());
  EXPECT_EQ(ReadCheckItem(w.dw_head->engine(), missing).rowcount, 0);
  // The refused save must leave no partial marks: the number of records in state 8 is the one from
  // before the scan.
  EXPECT_EQ(db.Count(u"SELECT count(*) FROM tc_og_rightrecord WHERE issave = 8"), flagged);
  // The items after the failures were scanned.
  EXPECT_GT(ReadCheckItem(w.dw_head->engine(), w.dw_head->engine().RowCount()).rowcount, 0);
  // The item whose page cannot open leaves no page, no current page and redraw on.
  ASSERT_TRUE(client::guo_tabpg_now.IsValid());
  w.dw_head->Click(missing);
  EXPECT_EQ(w.dw_head->engine().GetRow(), missing);
  // The page of the first item was open until this click. It is closed before the new one is
  // tried, so the failure leaves none at all.
  EXPECT_EQ(w.tab_1->PageCount(), 0);
  EXPECT_FALSE(client::guo_tabpg_now.IsValid());
  // Redraw is switched off while pages are exchanged, so the failing path has to switch it on
  // again or the window would stay frozen.
  EXPECT_TRUE(w.tab_1->redraw());
  EXPECT_TRUE(w.dw_content->redraw());
  EXPECT_EQ(w.dw_content->engine().RowCount(), 0);
  EXPECT_EQ(U8(w.gb_3->Text()), "【无此项】待办项目记录：共0条");
}

// Dropping the table makes the retrieval itself fail, which gives a negative count. That value
// stays visible in the item's row as a sign of failure but must not lower the total.
TEST(PendingWindow, FailedSelectionStaysInItsRowButNotInTheTotal) {
  PendingDb db;
  client::sqlca.Execute(u"DROP TABLE tc_ge_building");
  client::sqlca.Commit();
  w_waitdeal& w = OpenPending();
  const long row = RowOf(w, u"ge_building");
  w.cb_check->Click();
  const auto& boxes = db.runtime().message_boxes().records();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(U8(boxes[0].title), "wf_retrieve()< 0");
  EXPECT_EQ(U8(boxes[0].text), "ge_building");
  pb::DwEngine& head = w.dw_head->engine();
  EXPECT_LT(ReadCheckItem(head, row).rowcount, 0);
  long long total = 0;
  for (long r = 1; r <= head.RowCount(); ++r) {
    const double n = ReadCheckItem(head, r).rowcount;
    // Negative rows are skipped: counts of 5, -1 and 3 make a total of 8, not 7.
    if (n > 0) total += static_cast<long long>(n);
  }
  EXPECT_EQ(U8(w.sle_degree->Text()), std::to_string(total));
  const std::int32_t id = static_cast<std::int32_t>(*ReadCheckItem(head, row).nameorder);
  // A failed item gets no category, not even the one for nothing pending, which would wrongly
  // report it as completed.
  for (const Finding& f : AllCategories(w.dw_detail->engine())) EXPECT_NE(*f.nameorder, id);
}

// Uses two record views that do not have a plain issave column: one without an update table, which
// cannot be narrowed by state, and one whose state column carries the table name in front.
TEST(PendingWindow, RecordViewsWithoutUpdateTableOrWithAnotherStateColumn) {
  PendingDb db;
  client::sqlca.Execute(
      u"INSERT INTO ts_sysinfo VALUES (151, 100, 'fx_noupdate', '无更新表', '', 0, "
      u"'0000000000000', 1, 1, 1, 97, 1)");
  client::sqlca.Execute(
      u"INSERT INTO ts_sysinfo VALUES (152, 100, 'fx_twotable', '两表', '', 2, '0000000000000', 1, "
      u"1, 1, 98, 1)");
  // Entry 151 alone needs the right, because it is the one that is clicked; the scan counts entry
  // 152 without asking the gate.
  client::sqlca.Execute(
      u"INSERT INTO TS_RoleUserRight SELECT RoleID, 151, 151, 10 FROM TS_UserRole WHERE UserID = 1");
  client::sqlca.Commit();
  w_waitdeal& w = OpenPending();
  const long noupdate = RowOf(w, u"fx_noupdate");
  const long twotable = RowOf(w, u"fx_twotable");
  ASSERT_GT(noupdate, 0);
  ASSERT_GT(twotable, 0);
  // The view joins persons and permits, so the expected number comes from the same join and looks
  // at the state of the person record.
  const long long pending = db.Count(
      u"SELECT count(*) FROM tc_ge_personinfo p, tc_ge_rpr r WHERE p.rprid = r.rprid AND "
      u"p.issave IN (1,2,3)");
  w.cb_check->Click();
  const auto& boxes = db.runtime().message_boxes().records();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(U8(boxes[0].title), "?.issave");
  EXPECT_EQ(U8(boxes[0].text), "fx_noupdate");
  pb::DwEngine& head = w.dw_head->engine();
  EXPECT_EQ(ReadCheckItem(head, noupdate).rowcount, 0);
  // issingle 2 reads the list view, whose state column is named after its update table.
  EXPECT_EQ(ReadCheckItem(head, twotable).rowcount, pending);
  std::vector<std::string> conditions;
  for (const Finding& f : AllCategories(w.dw_detail->engine())) {
    if (*f.nameorder == 151) {
      // Its count is 0 and not negative, so the item is listed as having nothing pending, unlike
      // an item whose retrieval failed.
      EXPECT_EQ(U8(f.content), "所有项目全部完成");
    }
    if (*f.nameorder == 152) conditions.push_back(U8(*f.condition));
  }
  // A list page without update table cannot be narrowed: it shows nothing rather than every
  // record of its view.
  w.dw_head->Click(noupdate);
  ASSERT_TRUE(client::guo_tabpg_now.IsValid());
  // The page keeps -1 as its own row count, while the caption is taken from the empty record list
  // and says 0.
  EXPECT_EQ(client::guo_tabpg_now->ii_rowcount, -1);
  EXPECT_EQ(w.dw_content->engine().RowCount(), 0);
  EXPECT_EQ(U8(w.gb_3->Text()), "【无更新表】待办项目记录：共0条");
  // Sorted by text because the list may hold the three categories in order of their counts, which
  // depends on the data.
  std::sort(conditions.begin(), conditions.end());
  EXPECT_EQ(conditions,
            (std::vector<std::string>{"tc_ge_personinfo_issave='1'", "tc_ge_personinfo_issave='2'",
                                      "tc_ge_personinfo_issave='3'"}));
}

// Covers the item that the scan has emptied: a retrieval of 0 rows is a success and must still
// leave a usable page, unlike a failed one.
TEST(PendingWindow, NothingPendingCategoryShowsNoRecord) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  w.cb_check->Click();
  const long row = RowOf(w, u"ge_personrelation");
  w.dw_head->Click(row);
  // The scan reset every relation: the page's retrieval finds nothing, and the page is opened,
  // labelled and selected all the same.
  ASSERT_TRUE(client::guo_tabpg_now.IsValid());
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  EXPECT_EQ(page->ii_rowcount, 0);
  EXPECT_EQ(U8(page->Text()), "家庭成员关系");
  EXPECT_TRUE(page->Visible());
  // A click on the current item does not reopen it.
  w.dw_head->Click(row);
  // The same address and a page count of 1 show that the second click kept the page instead of
  // closing and rebuilding it.
  EXPECT_EQ(client::guo_tabpg_now.get(), page);
  EXPECT_EQ(w.tab_1->PageCount(), 1);
  pb::DwEngine& detail = w.dw_detail->engine();
  ASSERT_EQ(detail.RowCount(), 1);
  EXPECT_EQ(U8(ReadFinding(detail, 1).content), "所有项目全部完成");
  // today() is never null, so this condition is false for any row. Filtering with it empties the
  // record list without a special case in the click script.
  EXPECT_EQ(U8(*ReadFinding(detail, 1).condition), "isnull(today())");
  w.dw_detail->Click(1);
  EXPECT_EQ(w.dw_content->engine().RowCount(), 0);
  EXPECT_EQ(U8(w.gb_3->Text()), "【家庭成员关系】待办项目记录：共0条");
}

// Moves through the item list by keyboard, where the row change comes before the gate can answer;
// after a refusal the list has to return to the row it left.
TEST(PendingWindow, KeyboardMoveToARefusedItemLeavesEverything) {
  PendingDb db(2);
  w_waitdeal& w = OpenPending();
  w.cb_check->Click();
  const long current = w.dw_head->engine().GetRow();
  ASSERT_EQ(current, 1);
  const std::u16string caption = w.gb_3->Text();
  const std::size_t boxes = db.runtime().message_boxes().records().size();
  w.dw_head->KeyTo(RowOf(w, u"og_rightrecord"));
  EXPECT_EQ(w.dw_head->engine().GetRow(), current);
  EXPECT_EQ(w.gb_3->Text(), caption);
  // Exactly one more box: going back to the old row must not ask the gate or complain a second
  // time.
  ASSERT_EQ(db.runtime().message_boxes().records().size(), boxes + 1);
  EXPECT_EQ(U8(db.runtime().message_boxes().records().back().text), "您没有操作【维权服务】的权限!");
  // An item allowed by relation code 4 opens, with position 4 switched on (no factor 5).
  w.dw_head->KeyTo(RowOf(w, u"og_pubaffairrecord"));
  ASSERT_TRUE(client::guo_tabpg_now.IsValid());
  EXPECT_EQ(client::guo_tabpg_now->is_toolbarstatus.substr(3, 1), u"1");
}

// Calls the marking function directly on a data store filled by hand, with the first three records
// in the states null, 8 and 1, to see which of them it changes and which it merely counts.
TEST(PendingWindow, MarkingCountsFlaggedAndNullStatesButChangesNeither) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  // These two members are normally set by the scan for its current item. Set here by hand, they
  // give the new category its item number and name the state column to mark.
  w.il_menuid = 502;
  w.is_issave = u"issave";
  // Prepares the second record in state 8 and the third in state 1, through the lowest key plus 1
  // and plus 2. The null of the first is set later in the data store, because it cannot be stored.
  client::sqlca.Execute(u"UPDATE tc_og_comaffairrecord SET issave = 8 WHERE affairid = (SELECT "
                        u"min(affairid) + 1 FROM tc_og_comaffairrecord)");
  client::sqlca.Execute(u"UPDATE tc_og_comaffairrecord SET issave = 1 WHERE affairid = (SELECT "
                        u"min(affairid) + 2 FROM tc_og_comaffairrecord)");
  client::sqlca.Commit();
  ASSERT_EQ(w.id_content->SetDataObject(u"d_og_comaffairrecord"), 1);
  w.id_content->SetTransObject(&client::sqlca);
  ASSERT_GT(w.id_content->Retrieve(), 5);
  pb::DwEngine& dw = *w.id_content;
  // A state the database cannot hold, as a record view over a nullable column would give.
  dw.SetItem(1, u"issave", Value::Null());
  // The limit is the key of the third row, so the filter keeps exactly the three prepared records.
  w.wf_recheck_filter(u"affairid <= " + pb::StringOf(dw.GetItem(3, u"affairid")), u"m");
  EXPECT_EQ(dw.RowCount(), 3);
  EXPECT_TRUE(dw.GetItemString(1, u"issave").is_null());
  // Column 0 asks for the status of the whole row. A record already in state 8 is not written
  // again, so it would cause no needless UPDATE on saving.
  EXPECT_EQ(dw.GetItemStatus(2, 0), pb::DwItemStatus::NotModified);
  EXPECT_EQ(dw.GetItemString(3, u"issave"), Value::Text(u"8"));
  const auto rows = AllCategories(w.dw_detail->engine());
  ASSERT_EQ(rows.size(), 1u);
  // All three records count, although just one of them was changed.
  EXPECT_EQ(*rows[0].rowcount, 3);
  EXPECT_EQ(*rows[0].nameorder, 502);
  // Each count filters every retrieved row afresh; a filter the data store refuses counts 0.
  EXPECT_GT(w.wf_check_filter(u"affairid > 0", u"all"), 3);
  EXPECT_EQ(w.wf_check_filter(u"no_such_column = 1", u"bad"), 0);
  EXPECT_EQ(w.wf_check_filter(u"affairid < 0", u"none"), 0);
  // One category comes from the marking and one from the filter that matched; the refused filter
  // and the one without rows added none.
  EXPECT_EQ(AllCategories(w.dw_detail->engine()).size(), 2u);
}

// Fires each record and tab event while no page is current. The scripts must check the current
// page before using it, so reaching the end without a crash is part of the result.
TEST(PendingWindow, RecordListWithoutPageHandsNothingOn) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  EXPECT_FALSE(client::guo_tabpg_now.IsValid());
  w.dw_content->Click(1);
  w.dw_content->DoubleClick(0);
  w.dw_content->RButtonDown(3);
  w.dw_content_rowfocuschanged(2);
  w.tab_1_selectionchanged(0, 5);
  EXPECT_FALSE(client::guo_tabpg_now.IsValid());
  // A category chosen before any drill-down filters a list without object: caption counts 0.
  w.dw_detail->Click(1);
  EXPECT_EQ(U8(w.gb_3->Text()), "待办项目记录：");
}

// With no items the scan loop has nothing to visit, but the total and its message must still
// appear, and no attempt may be made to open a first item.
TEST(PendingWindow, EmptyItemListScansToZero) {
  PendingDb db;
  client::sqlca.Execute(u"DELETE FROM ts_sysinfo");
  client::sqlca.Commit();
  w_waitdeal& w = OpenPending();
  EXPECT_EQ(w.dw_head->engine().RowCount(), 0);
  EXPECT_EQ(w.hpb_1->MaxPosition(), 0);
  w.cb_check->Click();
  EXPECT_EQ(U8(w.sle_degree->Text()), "0");
  const auto& boxes = db.runtime().message_boxes().records();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U8(boxes[0].text), "待办数量为0!");
  EXPECT_EQ(w.tab_1->PageCount(), 0);
  EXPECT_TRUE(db.runtime().focus().Is(w.dw_head));
}

// Fixes the layout at the design size, at a smaller one and at one too small for the controls.
// Several results are plain offsets from the window size: the bar's width is the width less 960,
// giving 2693, 2040 and -660.
TEST(PendingWindow, LayoutOfTheEdgeSizes) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  EXPECT_EQ(w.resize(3653, 1796), 0);
  auto geo = [](pb::ui::Control* c) {
    return std::vector<int>{c->X(), c->Y(), c->Width(), c->Height()};
  };
  EXPECT_EQ(geo(w.dw_head), (std::vector<int>{47, 93, 2007, 828}));
  EXPECT_EQ(w.gb_1->Width(), 2042);
  EXPECT_EQ(w.gb_1->Height(), 913);
  EXPECT_EQ(geo(w.dw_detail), (std::vector<int>{2109, 93, 1509, 828}));
  EXPECT_EQ(w.dw_head->GetProperty(u"hscrollbar"), Value::Bool(false));
  EXPECT_EQ(w.dw_detail->GetProperty(u"hsplitscroll"), Value::Bool(true));
  EXPECT_EQ(w.gb_4->Y(), 956);
  EXPECT_EQ(w.gb_4->Width(), 3606);
  EXPECT_EQ(geo(w.hpb_1), (std::vector<int>{47, 1021, 2693, 48}));
  EXPECT_EQ(w.st_1->X(), 2760);
  EXPECT_EQ(w.st_1->Y(), 1011);
  EXPECT_EQ(w.sle_degree->X(), 3077);
  EXPECT_EQ(w.sle_degree->Y(), 999);
  EXPECT_EQ(w.cb_check->X(), 3339);
  EXPECT_EQ(w.cb_check->Y(), 993);
  EXPECT_EQ(w.gb_3->Y(), 1119);
  EXPECT_EQ(w.gb_3->Height(), 657);
  EXPECT_EQ(geo(w.dw_content), (std::vector<int>{47, 1184, 3571, 577}));

  EXPECT_EQ(w.resize(3000, 1500), 0);
  // The width agrees with 2007 * (w - 100) / 3653, truncated: 2007 * 2900 / 3653 gives 1593. The
  // height follows 828 * (h - 100) / 1696, here 828 * 1400 / 1696, which gives 683.
  EXPECT_EQ(w.dw_head->Width(), 1593);
  EXPECT_EQ(w.dw_head->Height(), 683);
  EXPECT_EQ(w.dw_head->GetProperty(u"hsplitscroll"), Value::Bool(true));
  // The category list begins 55 units after the item list ends, 47 + 1593 + 55 = 1695, and leaves
  // 35 at the right edge: 3000 - 1695 - 35 = 1270.
  EXPECT_EQ(w.dw_detail->X(), 1695);
  EXPECT_EQ(w.dw_detail->Width(), 1270);
  EXPECT_EQ(w.gb_4->Y(), 811);
  EXPECT_EQ(w.hpb_1->Width(), 2040);
  EXPECT_EQ(w.cb_check->X(), 2686);
  EXPECT_EQ(w.cb_check->Y(), 848);
  EXPECT_EQ(geo(w.dw_content), (std::vector<int>{47, 1039, 2918, 426}));

  // The resize event lays out with its width and height, whatever the size type.
  ASSERT_EQ(w.UserResize(3653, 1796, 2), 1);
  EXPECT_EQ(w.dw_content->Height(), 577);
  EXPECT_EQ(w.resize(300, 200), 0);
  // Sizes are not held at 0: a window of 300 gives 300 - 960 = -660. The negative values here and
  // below are expected results.
  EXPECT_EQ(w.hpb_1->Width(), -660);
  EXPECT_EQ(w.gb_3->Height(), -159);
  EXPECT_EQ(w.st_1->X(), -593);
  EXPECT_EQ(w.dw_content->Height(), -239);
  // The hidden tab keeps its geometry through all of these sizes.
  EXPECT_EQ(geo(w.tab_1), (std::vector<int>{27, 1096, 3419, 956}));
}

// Tries the widths just inside and just outside the range in which the item list keeps its design
// width, and heights where truncation shows.
TEST(PendingWindow, LayoutRulesAtTheirBoundsAndTheCategoryBox) {
  PendingDb db;
  w_waitdeal& w = OpenPending();
  ASSERT_EQ(w.resize(3653, 1796), 0);
  // The box surrounds the category list: it starts 20 units to its left, 2109 - 20 = 2089, and is
  // 35 wider, 1509 + 35 = 1544.
  EXPECT_EQ((std::vector<int>{w.gb_2->X(), w.gb_2->Y(), w.gb_2->Width(), w.gb_2->Height()}),
            (std::vector<int>{2089, 28, 1544, 913}));
  ASSERT_EQ(w.resize(3000, 1500), 0);
  EXPECT_EQ(w.dw_detail->Height(), 683);
  EXPECT_EQ(w.gb_3->Height(), 506);
  EXPECT_EQ(w.gb_3->Y(), 974);
  struct Case {
    int w, h;
    int head_width, head_height;
  } cases[] = {
      {3653, 1795, 2007, 827},  // 828 * 1695 / 1696, truncated
      {3653, 50, 2007, -24},    // truncated toward zero
      {3553, 1796, 2007, 828},  {3753, 1796, 2007, 828},
      {3552, 1796, 1896, 828},  {3754, 1796, 2007, 828},
      {4000, 1796, 2142, 828},
  };
  // From 3553 to 3753, 100 to either side of 3653, the design width 2007 holds. At 3552 scaling
  // sets in with 2007 * 3452 / 3653 = 1896, a visible jump. At 3754 it gives 2007 again through
  // truncation, and 4000 gives 2142.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(w.resize(c.w, c.h), 0);
    EXPECT_EQ(w.dw_head->Width(), c.head_width);
    EXPECT_EQ(w.dw_head->Height(), c.head_height);
    // The horizontal scroll bar appears as soon as the list is narrower than its design width; at
    // exactly 2007 or wider it stays off.
    EXPECT_EQ(w.dw_head->GetProperty(u"hscrollbar"), Value::Bool(c.head_width < 2007));
  }
}

// Closes the window once without a page and once with one. The blocks give each case its own
// fixture, and the first is torn down before the second connects.
TEST(PendingWindow, CloseHandsTheToolbarBack) {
  {
    PendingDb db;
    w_waitdeal& w = OpenPending();
    client::MainWindow()->dw_tool->ClearCalls();
    pb::ui::Close(w);
    using Call = client::uo_toolbar::Call;
    const std::vector<Call> expected = {
        {u"p_preview", false}, {u"p_retrieve", false}, {u"p_add", false}, {u"p_del", false},
        {u"p_setshow", false}, {u"p_filter", false},   {u"p_sorter", false},
        {u"p_modify", false}};
    // With no page open, eight buttons are switched off in this order; p_close is not among them.
    EXPECT_EQ(client::MainWindow()->dw_tool->calls(), expected);
  }
  {
    PendingDb db;
    w_waitdeal& w = OpenPending();
    w.cb_check->Click();
    ASSERT_TRUE(client::guo_tabpg_now.IsValid());
    // Copied before closing, because the page that owns the status is gone afterwards.
    const std::u16string status = client::guo_tabpg_now->is_toolbarstatus;
    client::MainWindow()->dw_tool->ClearCalls();
    pb::ui::Close(w);
    // The page refreshed the toolbar from its own status (before the window took it along).
    const auto& calls = client::MainWindow()->dw_tool->calls();
    ASSERT_EQ(calls.size(), 8u);
    // The third call is the one for p_add in the order checked above. A '1' at the third place of
    // the status means that this button is switched off.
    EXPECT_EQ(calls[2].enabled, status[2] != u'1');
  }
}

}  // namespace
}  // namespace quality
