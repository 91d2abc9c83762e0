// Tests of the whole check run on a seeded demo community: the check button through the batch
// picker, the item counts and findings, the marks in the database, the statistics report, the
// rate and the stored score, the narrowing and the first item; then the bad inputs (a record
// view that cannot be set, counted or narrowed, a template that is no SQL, a failed save, a user
// without rights, a community without records).
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/client/ui/globals.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/checkrun/quality_score.h"
#include "quality/checkrun/test_checkrun_db.h"
#include "quality/checkwindow/w_selectpc.h"
#include "quality/common/check_item.h"
#include "quality/common/finding.h"

namespace quality {
namespace {

using pb::Value;
using testing::OpenCheckWindowSheet;
using testing::OpenDemoCopy;
using testing::RunCheck;
using testing::Scalar;

// Joins title and text with a bar, so one string comparison covers both. The boxes come in the
// order of the runtime's records and include everything since the last Clear(), so a test that
// runs twice clears in between.
std::vector<std::u16string> Titles(pb::ui::Runtime& rt) {
  std::vector<std::u16string> out;
  for (const auto& r : rt.message_boxes().records()) out.push_back(r.title + u"|" + r.text);
  return out;
}

// Matches a whole "title|text" entry. Where part of the text varies, a test searches the list
// itself, as the one on missing rights does with a prefix.
bool Has(const std::vector<std::u16string>& boxes, std::u16string_view box) {
  return std::find(boxes.begin(), boxes.end(), box) != boxes.end();
}

// The row of item `ename` in the unfiltered check-item list, 0 when none.
long ItemRow(w_dorvex& w, std::u16string_view ename) {
  // Callers take a filter off the list first, because the reads below name no buffer and rows
  // filtered away are addressed separately. An item that has been given another ename is no longer
  // found under its old one.
  pb::DwEngine& head = w.dw_head->engine();
  for (long r = 1; r <= head.RowCount() + head.FilteredCount(); ++r) {
    if (pb::StringOf(head.GetItemString(r, u"ename")) == ename) return r;
  }
  // Row numbers start at 1, so 0 can never be taken for a real item.
  return 0;
}

// Picks one item's findings by nameorder, the value that a finding shares with its row in the item
// list. It takes the filter off the detail list and does not put it back, so look at the state of
// that filter before calling this.
std::vector<Finding> FindingsOf(w_dorvex& w, double nameorder) {
  pb::DwEngine& detail = w.dw_detail->engine();
  detail.SetFilter(u"");
  detail.Filter();
  std::vector<Finding> out;
  for (long r = 1; r <= detail.RowCount(); ++r) {
    Finding f = ReadFinding(detail, r);
    if (f.nameorder == nameorder) out.push_back(f);
  }
  return out;
}

// Each test gets its own fixture object, and with it its own runtime and demo copy. Every test
// calls Open() first, as `w` is null until then.
class CheckRunTest : public ::testing::Test {
 protected:
  // Opens the demo copy for the given user, then the sheet on top of it. The boxes recorded so far
  // are dropped at the end, so that tests comparing the whole box list see just what their run
  // showed.
  void Open(int user = 1) {
    ASSERT_EQ(OpenDemoCopy(user), "");
    w = OpenCheckWindowSheet();
    ASSERT_NE(w, nullptr);
    rt->message_boxes().Clear();
  }
  // Takes off the narrowing that a run leaves on the item list. SetFilter() just sets the
  // expression; the rows come back with Filter().
  void Unfilter() {
    w->dw_head->engine().SetFilter(u"");
    w->dw_head->engine().Filter();
  }

  pb::ui::ScopedRuntime rt;
  // Plain pointer to the opened sheet; the fixture does not delete it.
  w_dorvex* w = nullptr;
};

TEST_F(CheckRunTest, FullRunCountsMarksReportsAndStoresTheRateShown) {
  Open();
  // The outer parentheses matter: the text is appended after "issave = 3 and", and AND binds
  // tighter than OR, so without them any person with an empty field would count, whatever the
  // state.
  const std::u16string required_empty =
      u"(personname is null or trim(personname) = '' or sex is null or trim(sex) = '' or idcard "
      u"is null or trim(idcard) = '' or birthdate is null)";
  // These two checks guard the test itself: the seed must hold migrated persons with empty
  // required fields and relations in a state other than 0. Otherwise the zero counts after the run
  // would prove nothing.
  ASSERT_GT(Scalar(u"select count(*) from tc_ge_personinfo where issave = 3 and " +
                   required_empty),
            0);
  ASSERT_GT(Scalar(u"select count(*) from tc_ge_personrelation where issave <> 0"), 0);

  RunCheck(*w, 1);
  EXPECT_EQ(w->il_pc, 1);
  EXPECT_FALSE(w->ib_notdo);
  EXPECT_EQ(Scalar(u"select count(*) from tc_ge_personrelation where issave <> 0"), 0);
  // The same query as before the run now has to find nothing: each migrated person with an empty
  // required field has left state 3.
  EXPECT_EQ(Scalar(u"select count(*) from tc_ge_personinfo where issave = 3 and " +
                   required_empty),
            0);

  // Every item was counted over its own table, and the rate is that of the item counts.
  Unfilter();
  pb::DwEngine& head = w->dw_head->engine();
  ASSERT_GT(head.RowCount(), 10);
  std::int64_t all = 0, error = 0;
  for (long r = 1; r <= head.RowCount(); ++r) {
    const CheckItem item = ReadCheckItem(head, r);
    SCOPED_TRACE(pb::Utf16ToUtf8(item.ename));
    // The ename is also the table name without its "tc_" prefix, so the item's count can be
    // compared with a plain count over the table.
    EXPECT_EQ(item.rowcount, Scalar(u"select count(*) from tc_" + item.ename));
    EXPECT_GE(item.errorcount, 0);
    // Records and errors are summed over all items before the rate is taken. A mean of the items'
    // own rates would give small tables too much weight.
    all += static_cast<std::int64_t>(item.rowcount);
    error += static_cast<std::int64_t>(item.errorcount);
    // The condition and count of temporarily saved records are compared just for items that have
    // records; nothing is asserted about these fields for an empty table.
    if (item.rowcount > 0) {
      EXPECT_EQ(item.save1condition, u"(tc_" + item.ename + u".issave=1)");
      EXPECT_EQ(item.issave1, Scalar(u"select count(*) from tc_" + item.ename + u" where issave=1"));
    }
  }
  const std::u16string rate = PassRate(error, all).ToString();
  EXPECT_EQ(w->sle_degree->Text(), rate);
  // Starts as a null decimal and is filled through the pointer in `targets`. The text comparison
  // further down therefore checks the value read from the database, not a default.
  Value score = Value::Null(pb::Kind::Decimal);
  Value* targets[] = {&score};
  const Value comm[] = {Value::Text(client::gs_commno)};
  ASSERT_EQ(client::sqlca.SelectInto(u"select GainScore from TS_DataQuality where CommNo = ?",
                                     comm, targets),
            0);
  EXPECT_EQ(pb::StringOf(score), rate);
  EXPECT_TRUE(Has(Titles(*rt), u"提示信息|数据合格率为" + rate + u"!"));

  // The person item: its marked and migrated persons and its template matches, with the rules'
  // findings blue and marked persons in state 4.
  const long person = ItemRow(*w, u"ge_personinfo");
  const CheckItem p = ReadCheckItem(head, person);
  // A lower bound and not an equality, because records matched by a template may add to the marked
  // and migrated ones.
  EXPECT_GE(p.errorcount, Scalar(u"select count(*) from tc_ge_personinfo where issave in (3, 4)"));
  EXPECT_FALSE(p.querycondition.value_or(u"").empty());
  // nameorder is optional in the item and is dereferenced here, so the person item must have one.
  // The call also clears the detail filter.
  const auto findings = FindingsOf(*w, *p.nameorder);
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings.front().content, u"不符合数据检查模板");
  EXPECT_EQ(findings.front().condition, u"");
  // Findings of the rules and of the required columns are looked for separately, so that one kind
  // cannot hide the absence of the other. Every finding of the item, whatever its kind, carries
  // the item's record count.
  bool saw_rule = false, saw_required = false;
  for (const Finding& f : findings) {
    EXPECT_EQ(f.isbright, 1);
    EXPECT_EQ(f.rowcount, p.rowcount);
    saw_rule = saw_rule || f.content == u"年龄与文化程度不符";
    saw_required = saw_required || f.content.ends_with(u"不能为空");
  }
  EXPECT_TRUE(saw_rule);
  EXPECT_TRUE(saw_required);

  // The report: totals of the run and the counts of the whole tables.
  pb::DwEngine& report = w->dw_dorvexcount->engine();
  // The report repeats the run's own total of temporarily saved records, while rprname is counted
  // over the whole table.
  EXPECT_EQ(pb::LongOf(report.GetItemNumber(1, u"issave1")), w->il_issavecount);
  EXPECT_EQ(pb::LongOf(report.GetItemNumber(1, u"rprname")),
            Scalar(u"select count(*) from tc_ge_rpr where hostname is null or trim(hostname) = ''"));
  EXPECT_EQ(pb::StringOf(report.GetItemString(1, u"vote")), u"信息完整");

  // Narrowed to the items that need attention; the first is opened; the focus on the list.
  ASSERT_NE(rate, u"100");
  // At a rate of 100 the run leaves the list whole, so the checks below need a lower rate.
  // Unfilter() took the narrowing off above; it is set again here to see which item comes first in
  // the narrowed list.
  head.SetFilter(u"rowcount<>rowcount1 or  issave1<>0 or  issave3<>0");
  head.Filter();
  EXPECT_EQ(w->is_ename, pb::StringOf(head.GetItemString(1, u"ename")));
  // The bar moved one step per item, so its position equals the rows of both buffers together and
  // not just the listed ones.
  EXPECT_EQ(w->hpb_1->Position(), head.RowCount() + head.FilteredCount());
}

// One record of each of the twelve record types breaks every rule of its type (a five-year-old
// married person with education, speciality, political, military and occupation codes, a rented
// house without owner or telephone, amounts of 0 without goods): each rule's finding carries its
// message exactly, once, under the item of its record type.
TEST_F(CheckRunTest, EveryFixedRuleReportsItsOwnMessage) {
  // One entry per record type: the table key, the assignments that spoil one record, and the
  // messages expected for it. A new rule needs its message here, an assignment that breaks it, and
  // a higher total at the end of the test.
  const struct {
    std::u16string_view key;
    std::u16string_view breaks;  // the assignments that make the record break every rule
    std::vector<std::u16string_view> messages;
  } rules[] = {
      {u"ge_houseinfo", u"isrent = '1', personname = null, contactphone = null",
       {u"出租房屋的产权单位名称或房主姓名不能为空", u"出租房屋的联系电话不能为空"}},
      {u"ge_personinfo",
       u"birthdate = ?, marriagetype = '2', edulevel = '70', suit = '01', Polity = '03', "
       u"militarytype = '4', personkind = '37'",
       {u"年龄与婚姻状况不符", u"年龄与文化程度不符", u"年龄与特长不符", u"年龄与政治面貌不符",
        u"年龄与兵役状况不符", u"年龄与从业状况不符"}},
      {u"og_company", u"ispartyorg = '1', partycontactman = null",
       {u"建立党组织的单位，党组织工作联系人不能为空"}},
      {u"og_companyequip", u"usearea = 0", {u"使用面积不能为0"}},
      {u"ds_suggestionpath", u"principalcount = 0", {u"负责人数不能为0"}},
      {u"ds_candidater", u"formeridentity = '01', havevisadate = null",
       {u"持证人员持证时间不能为空"}},
      {u"pe_twonewpartyorg", u"orgmembernum = 0, partymembernum = 0",
       {u"组成人数不能为0", u"党员人数不能为0"}},
      {u"sv_mlpfamilyinfo", u"ministermoney = 0, ministerdate = 0",
       {u"低保救助（元）不能为0", u"低保救助时限（月）不能为0"}},
      {u"sv_mlpfamilymember",
       u"isprotect = '1', standardpropo = 0, ministermoney = 0, ministerdate = 0",
       {u"参加低保的家庭成员，低保金标准（元）不能为0", u"参加低保的家庭成员，低保救助（元）不能为0",
        u"参加低保的家庭成员，低保救助时限（月）不能为0"}},
      {u"sv_hchelprecord", u"givehelpmoney = 0, givehelpthing = null, servicecontent = null",
       {u"发放助残金、发放助残物品名称、服务内容不能同时为空（或0）"}},
      {u"sv_societytreatment", u"treatmentmoney = 0, treatmentthing = null",
       {u"优待金额、优待物品不能同时为空（或0）"}},
      {u"sv_eldtroubleelder", u"ministermoney = 0, ministerthing = null",
       {u"救助金额（元）、救助物品不能同时为空（或0）"}},
  };
  Open();
  for (const auto& rule : rules) {
    const std::u16string table = u"tc_" + std::u16string(rule.key);
    // The person's birthdate, where the assignments ask for one: five years old today.
    const Value born[] = {Value::FromDate(pb::Date::FromYmd(2021, 1, 1))};
    // The number of bound values must match the placeholders. Just the ge_personinfo entry has a
    // "?", so it gets a span of one value, and the other eleven get an empty span.
    const std::size_t hosts = rule.breaks.find(u'?') == std::u16string_view::npos ? 0 : 1;
    // Spoils exactly one record per table, the one with the lowest rowid. State 4 puts it among
    // the records a run retrieves, which are those in states 3 and 4.
    ASSERT_EQ(client::sqlca.Execute(u"update " + table + u" set " + std::u16string(rule.breaks) +
                                        u", issave = 4 where rowid = (select min(rowid) from " +
                                        table + u")",
                                    std::span<const Value>(born, hosts)),
              0)
        << pb::Utf16ToUtf8(client::sqlca.SQLErrText);
  }
  // Committed before the run, because a rollback inside the run would also take back changes that
  // are still open.
  client::sqlca.Commit();
  RunCheck(*w, 1);
  Unfilter();
  std::size_t checked = 0;
  for (const auto& rule : rules) {
    SCOPED_TRACE(pb::Utf16ToUtf8(rule.key));
    const long row = ItemRow(*w, rule.key);
    ASSERT_GT(row, 0);
    // The item's nameorder is read from the unfiltered list and then selects its findings; a
    // message filed under another item would be missed here and fail the count.
    const std::vector<Finding> findings =
        FindingsOf(*w, w->dw_head->engine().GetItemNumber(row, u"nameorder").AsDouble());
    for (std::u16string_view message : rule.messages) {
      // Compares the full text and expects exactly one finding, so both a missing rule and a rule
      // reported twice fail.
      EXPECT_EQ(std::count_if(findings.begin(), findings.end(),
                              [&](const Finding& f) { return f.content == message; }),
                1)
          << pb::Utf16ToUtf8(message);
      ++checked;
    }
  }
  // Makes sure that no message was dropped from the table unnoticed: 2 for ge_houseinfo, 6 for
  // ge_personinfo, 1 each for four types up to ds_candidater, 2 + 2 + 3 for the next three and 1
  // each for the last three, 2 + 6 + 4 + 7 + 3 = 22.
  EXPECT_EQ(checked, 22u);
}

TEST_F(CheckRunTest, CancelOrTitleBarCloseChangesNothing) {
  Open();
  const long long relations = Scalar(u"select count(*) from tc_ge_personrelation where issave <> 0");
  // A batch number that neither way out of the picker would set, so that finding 7 afterwards
  // proves it was left alone.
  w->il_pc = 7;
  // Answers are queued before the click, because the click opens the picker and takes its answer
  // before it returns.
  QueueBatchCancel();
  w->cb_check_clicked();
  rt->QueueResponse(u"w_selectpc", [](pb::ui::Window&) {});  // closed from its title bar
  w->cb_check_clicked();
  EXPECT_EQ(w->il_pc, 7);
  EXPECT_TRUE(w->sle_degree->Text().empty());
  EXPECT_EQ(w->dw_detail->engine().RowCount(), 0);
  EXPECT_EQ(Scalar(u"select count(*) from tc_ge_personrelation where issave <> 0"), relations);
  // ib_notdo is still true, while a completed run leaves it false; so neither click got as far as
  // checking.
  EXPECT_TRUE(w->ib_notdo);
}

TEST_F(CheckRunTest, SecondRunStartsAfreshWithoutTheAgeMarks) {
  Open();
  RunCheck(*w, 1);
  // Counts both buffers, since after a run the detail list is filtered to the opened item and
  // RowCount() alone would miss the rest.
  const long first = w->dw_detail->engine().RowCount() + w->dw_detail->engine().FilteredCount();
  const std::int32_t saved = w->il_issavecount;
  // A person saved formally in between is not marked again in this window.
  ASSERT_EQ(client::sqlca.Execute(u"update tc_ge_personinfo set issave = 0, edulevel = '70', "
                                  u"birthdate = (select birthdate from tc_ge_personinfo order by "
                                  u"birthdate desc limit 1) where personid = (select min(personid) "
                                  u"from tc_ge_personinfo where issave = 4)"),
            0);
  client::sqlca.Commit();
  // Counted after the update took the person out of state 4. The update gave that person the
  // latest birthdate and edulevel '70', a pair that can break the rule on age and education, so an
  // unchanged count after the second run shows that the marking was not repeated.
  const long long fours = Scalar(u"select count(*) from tc_ge_personinfo where issave = 4");
  RunCheck(*w, 1);
  EXPECT_EQ(Scalar(u"select count(*) from tc_ge_personinfo where issave = 4"), fours);
  // The total starts again at zero with each run; if it were carried over, the second run would
  // add to the first one's figure.
  EXPECT_EQ(w->il_issavecount, saved);
  const long second = w->dw_detail->engine().RowCount() + w->dw_detail->engine().FilteredCount();
  EXPECT_GT(second, 0);
  // The findings of the first run must be gone. If the second run appended to them, the total
  // would exceed the first.
  EXPECT_LE(second, first);
  EXPECT_EQ(pb::LongOf(w->dw_dorvexcount->engine().GetItemNumber(1, u"issave1")),
            w->il_issavecount);
}

TEST_F(CheckRunTest, ASecondRunTestsTheItemsTheFirstNarrowedAway) {
  Open();
  RunCheck(*w, 1);
  pb::DwEngine& head = w->dw_head->engine();
  // Without items filtered away the test would not show that a second run reaches them.
  ASSERT_GT(head.FilteredCount(), 0);
  // Listed: the items with failing records, or with temporarily saved or migrated ones.
  for (pb::DwBuffer buf : {pb::DwBuffer::Primary, pb::DwBuffer::Filter}) {
    // Each buffer numbers its rows from 1, so the loop needs the buffer's own count, and the reads
    // below must name the buffer.
    const long n = buf == pb::DwBuffer::Primary ? head.RowCount() : head.FilteredCount();
    for (long r = 1; r <= n; ++r) {
      const double rows = head.GetItemNumber(r, u"rowcount", buf).AsDouble();
      const double errors = head.GetItemNumber(r, u"errorcount", buf).AsDouble();
      const bool attention = (rows > 0 && errors != 0) ||
                             head.GetItemNumber(r, u"issave1", buf).AsDouble() != 0 ||
                             head.GetItemNumber(r, u"issave3", buf).AsDouble() != 0;
      EXPECT_EQ(attention, buf == pb::DwBuffer::Primary) << r;
    }
  }
  // Remembered before one relation is deleted. A second run that skipped the item would leave the
  // old count in its row, and the last check would then find `relations` instead of `relations -
  // 1`.
  const long long relations = Scalar(u"select count(*) from tc_ge_personrelation");
  ASSERT_EQ(client::sqlca.Execute(u"delete from tc_ge_personrelation where rowid = (select "
                                  u"min(rowid) from tc_ge_personrelation)"),
            0);
  client::sqlca.Commit();
  RunCheck(*w, 1);
  Unfilter();
  const long relation = ItemRow(*w, u"ge_personrelation");
  EXPECT_EQ(head.GetItemNumber(relation, u"rowcount").AsDouble(), relations - 1);
}

TEST_F(CheckRunTest, ItemsThatCannotBeCheckedEndWithTheirMessageAndStayOutOfTheRate) {
  Open();
  Unfilter();
  pb::DwEngine& head = w->dw_head->engine();
  const long building = ItemRow(*w, u"ge_building");
  const long house = ItemRow(*w, u"ge_houseinfo");
  const long equip = ItemRow(*w, u"og_companyequip");
  // No such view; a view without update table; a template that is no SQL.
  head.SetItem(building, u"ename", Value::Text(u"no_such_view"));
  head.SetItem(building, u"rowcount", Value::Number(1000000));
  head.SetItem(building, u"errorcount", Value::Number(1000000));
  head.SetItem(house, u"ename", Value::Text(u"fx_noupdate"));
  ASSERT_EQ(client::sqlca.Execute(u"insert into ts_changelessquery (orderno, queryname, "
                                  u"querycomment, tablename, querycondition, isshow, commno) "
                                  u"values (9001, 'bad', 'bad', 'd_og_companyequip', 'this is not "
                                  u"sql', 1, '1')"),
            0);
  client::sqlca.Commit();

  RunCheck(*w, 1);
  const auto boxes = Titles(*rt);
  EXPECT_TRUE(Has(boxes, u"settransobject|no_such_view"));
  EXPECT_TRUE(Has(boxes, u"?.issave|fx_noupdate"));
  EXPECT_TRUE(Has(boxes, u"wf_retrieve()< 0|og_companyequip"));
  Unfilter();
  EXPECT_EQ(head.GetItemNumber(building, u"rowcount").AsDouble(), 1000000);
  EXPECT_TRUE(FindingsOf(*w, head.GetItemNumber(building, u"nameorder").AsDouble()).empty());
  // A count that failed is no count: never a negative one, which passes for a share over 100%.
  EXPECT_TRUE(head.GetItemNumber(equip, u"errorcount").is_null());
  // The run names each item it could not count, with the database's words where it had some.
  ASSERT_EQ(w->uncounted.size(), 2u);
  EXPECT_EQ(w->uncounted[0].ename, u"no_such_view");
  EXPECT_EQ(w->uncounted[0].reason, u"its record view d_no_such_view_f cannot be used");
  EXPECT_EQ(w->uncounted[1].ename, u"og_companyequip");
  EXPECT_EQ(w->uncounted[1].reason, u"no such column: sql");
  // The failed count still goes through the rules and required columns.
  bool rule = false;
  for (const Finding& f : FindingsOf(*w, head.GetItemNumber(equip, u"nameorder").AsDouble())) {
    rule = rule || f.content == u"使用面积不能为0" || f.content.ends_with(u"不能为空");
  }
  EXPECT_TRUE(rule);

  std::int64_t all = 0, error = 0;
  for (long r = 1; r <= head.RowCount(); ++r) {
    if (r == building || r == equip) continue;
    all += static_cast<std::int64_t>(head.GetItemNumber(r, u"rowcount").AsDouble());
    error += static_cast<std::int64_t>(head.GetItemNumber(r, u"errorcount").AsDouble());
  }
  EXPECT_EQ(w->sle_degree->Text(), PassRate(error, all).ToString());
}

TEST_F(CheckRunTest, CountThatTheDatabaseRefusesEndsTheItem) {
  Open();
  // With the table gone the record count itself fails. That ends the item, so it must not have a
  // single finding.
  ASSERT_EQ(client::sqlca.Execute(u"drop table tc_ge_building"), 0);
  client::sqlca.Commit();
  RunCheck(*w, 1);
  EXPECT_TRUE(Has(Titles(*rt), u"wf_rowcount|ge_building"));
  Unfilter();
  const long building = ItemRow(*w, u"ge_building");
  EXPECT_TRUE(FindingsOf(*w, w->dw_head->engine().GetItemNumber(building, u"nameorder").AsDouble())
                  .empty());
}

TEST_F(CheckRunTest, FailedSaveIsRolledBackAndTheRunGoesOn) {
  Open();
  // Makes every update of this one table fail, so the run can retrieve and check its records but
  // cannot save their marks.
  ASSERT_EQ(client::sqlca.Execute(u"create trigger refuse before update on tc_og_companyequip "
                                  u"begin select raise(abort, 'refused'); end"),
            0);
  client::sqlca.Commit();
  const long long fours = Scalar(u"select count(*) from tc_og_companyequip where issave = 4");
  // Other clerks may save while a box waits for this one: no box finds a transaction open.
  int open_at_box = 0;
  // The hook runs for each box, including those of items that are saved without trouble. It just
  // counts, and the result is checked after the run.
  rt->message_boxes().SetHook([&](const pb::ui::MessageBoxRecord&) {
    if (client::sqlca.InTransaction()) ++open_at_box;
  });
  RunCheck(*w, 1);
  const auto boxes = Titles(*rt);
  EXPECT_GE(std::count(boxes.begin(), boxes.end(), u"警告信息|检查结果保存失败！"), 1);
  // The marks of the refused save were rolled back, so the table has as many records in state 4 as
  // before.
  EXPECT_EQ(Scalar(u"select count(*) from tc_og_companyequip where issave = 4"), fours);
  // A rate is shown even so: a failed save costs the item its marks but does not stop the run.
  EXPECT_FALSE(w->sle_degree->Text().empty());
  EXPECT_EQ(open_at_box, 0);
  EXPECT_FALSE(client::sqlca.InTransaction());
}

TEST_F(CheckRunTest, UserWithoutRightsSeesTheRefusalOnceAndTheFirstNote) {
  // User 4 is the one without rights; the other tests use the default user 1.
  Open(4);
  RunCheck(*w, 1);
  const auto boxes = Titles(*rt);
  // Compares the start of the text only, because what follows the opening bracket depends on the
  // item that was refused.
  const auto refusals = std::count_if(boxes.begin(), boxes.end(), [](const std::u16string& b) {
    return b.rfind(u"提示信息|您没有操作【", 0) == 0;
  });
  EXPECT_EQ(refusals, 1);
  // No page was opened, so the detail list keeps the findings of all items and the note shown is
  // that of its first row.
  EXPECT_FALSE(client::guo_tabpg_now.IsValid());
  EXPECT_GT(w->dw_detail->engine().RowCount(), 0);
  EXPECT_EQ(w->dw_detail->engine().FilteredCount(), 0);  // not narrowed to any item
  EXPECT_EQ(w->dw_note->engine().GetItemString(1, u"note"),
            w->dw_detail->engine().GetItemString(1, u"note"));
  EXPECT_TRUE(rt->focus().Is(w->dw_head));
}

TEST_F(CheckRunTest, CommunityWithoutRecordsLeavesTheRateEmptyAndTheListEmpty) {
  Open();
  pb::DwEngine& head = w->dw_head->engine();
  const long building = ItemRow(*w, u"ge_building");
  // Runs from the last row up, because deleting a row moves up those below it. The row `building`
  // keeps its number until the loop has passed it; after that the number is no longer compared.
  for (long r = head.RowCount(); r >= 1; --r) {
    if (r != building) head.DeleteRow(r);
  }
  ASSERT_EQ(client::sqlca.Execute(u"delete from tc_ge_building"), 0);
  client::sqlca.Commit();
  RunCheck(*w, 2);
  EXPECT_TRUE(Has(Titles(*rt), u"提示信息|本系统还没有录入数据!"));
  EXPECT_TRUE(w->sle_degree->Text().empty());
  // An item without records has no failing, temporarily saved or migrated ones, so the narrowing
  // drops even the last item.
  EXPECT_EQ(head.RowCount(), 0);
  const Finding f = ReadFinding(w->dw_detail->engine(), 1);
  EXPECT_EQ(f.content, u"没有数据");
  EXPECT_EQ(f.isbright, 0);
  // today() is never null, so this condition selects no record: opening the finding shows an empty
  // list.
  EXPECT_EQ(f.condition, u"isnull(today())");
  EXPECT_FALSE(f.errorcount.has_value());
  EXPECT_EQ(Scalar(u"select count(*) from TS_DataQuality"), 0);
}

// Registers a form view over tc_ge_building. `columns` is the view's column part.
void RegisterView(std::string_view name, std::string_view select, std::string_view columns,
                  bool update_table = true) {
  // Writes the view in the registry's text form. With `update_table` false the line is left out,
  // which gives a view whose state column cannot be derived from an update table. Registering goes
  // to the global registry, so names must not clash with other views.
  const std::u16string error = pb::DwRegistry::Global().RegisterText(
      "datawindow " + std::string(name) + "\nstyle freeform\nsource select\nselect \"" +
      std::string(select) + "\"\n" + (update_table ? "update_table tc_ge_building\n" : "") +
      std::string(columns));
  ASSERT_EQ(error, u"") << name;
}

// The key column shared by the test views. The column parts follow the order of the select list,
// so a view that selects something else first has to put its own column in front.
constexpr std::string_view kIdColumn =
    "column buildingid\n  type long\n  dbname \"tc_ge_building.buildingid\"\n  key yes\n"
    "  update yes\n";

TEST_F(CheckRunTest, RecordCountFromTheViewsLastFrom) {
  Open();
  // The record count takes the text from the last FROM of the select and counts over it. The views
  // below differ in where that FROM stands and how it is written; this first one has it in
  // capitals, with an ORDER BY behind.
  RegisterView("d_t_upper_f",
               "SELECT tc_ge_building.buildingid FROM tc_ge_building ORDER BY "
               "tc_ge_building.buildingid",
               kIdColumn);
  // Two FROMs: the one in the subselect comes first, so the last one, in mixed case, is that of
  // the outer select and gives the right count.
  RegisterView("d_t_subsel_f",
               "SELECT ( select count(*) from tc_ge_rpr ) , tc_ge_building.buildingid From "
               "tc_ge_building",
               std::string("column n\n  type long\n") + std::string(kIdColumn));
  // Here the last FROM lies inside the subselect. The text from there on ends with a closing
  // parenthesis that was never opened, so the database refuses the count.
  RegisterView("d_t_subcond_f",
               "SELECT tc_ge_building.buildingid FROM tc_ge_building WHERE "
               "tc_ge_building.buildingid IN ( SELECT b.buildingid from tc_ge_building b )",
               kIdColumn);
  RegisterView("d_t_union_f",
               "SELECT b.buildingid FROM tc_ge_building b UNION SELECT x.buildingid FROM "
               "tc_ge_building x WHERE x.buildingid <= 5",
               kIdColumn);
  RegisterView("d_t_distinct_f", "SELECT DISTINCT tc_ge_building.issave FROM tc_ge_building",
               "column issave\n  type long\n");
  RegisterView("d_t_tab_f", "SELECT tc_ge_building.buildingid FROM\ttc_ge_building", kIdColumn);
  RegisterView("d_t_nofrom_f", "SELECT 1", "column n\n  type long\n");
  const long long buildings = Scalar(u"select count(*) from tc_ge_building");
  ASSERT_GT(Scalar(u"select count(*) from tc_ge_building where buildingid <= 5"), 0);
  // A grouped view yields one count per group, and just the first row is read. The expected figure
  // is therefore the size of the first group, not the number of persons.
  const long long first_group = Scalar(
      u"select count(*) from tc_ge_personinfo group by rprid, issave limit 1");
  const struct {
    std::u16string_view view;
    long long count;  // -1: the count fails
  } cases[] = {{u"d_t_upper_f", buildings},
               {u"d_t_subsel_f", buildings},
               {u"d_t_subcond_f", -1},
               {u"d_fx_grouped_f", first_group},
               // Over the last member of a union only.
               {u"d_t_union_f", Scalar(u"select count(*) from tc_ge_building where buildingid <= 5")},
               // Duplicate rows of a DISTINCT view are counted.
               {u"d_t_distinct_f", buildings},
               // A FROM followed by a tab is not found; nor is any in a SELECT without one.
               {u"d_t_tab_f", -1},
               {u"d_t_nofrom_f", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(pb::Utf16ToUtf8(c.view));
    rt->message_boxes().Clear();
    // Neither a real count nor -1, so a call that left il_count alone would be noticed.
    w->il_count = 12345;
    w->is_ename = u"key";
    // The view is set before the transaction object, as in the other tests that fill id_content by
    // hand: changing the data object drops the transaction it had.
    ASSERT_EQ(w->id_content->SetDataObject(c.view), 1);
    w->id_content->SetTransObject(&client::sqlca);
    w->wf_rowcount();
    EXPECT_EQ(w->il_count, c.count);
    // The box has to appear exactly when the count fails, so this also checks that the successful
    // cases stay silent.
    EXPECT_EQ(Has(Titles(*rt), u"wf_rowcount|key"), c.count < 0);
  }
}

TEST_F(CheckRunTest, MarkedAndMigratedRecordsThroughAViewWithQuotedLiterals) {
  Open();
  w->is_ename = u"fx_quoted";
  // Set by hand because no run precedes the call. The retrieval must then return the records in
  // states 3 and 4 that meet the view's own conditions.
  w->ib_notdo = false;
  ASSERT_EQ(w->id_content->SetDataObject(u"d_fx_quoted_f"), 1);
  w->id_content->SetTransObject(&client::sqlca);
  EXPECT_EQ(w->wf_retrieve(),
            Scalar(u"select count(*) from tc_ge_personinfo where issave in (3, 4) and idcardtype "
                   u"= '01' and edulevel <> 'A0'"));
  // The tilde is the escape character of PowerBuilder strings. One left in the statement would
  // mean that the quotes of the literals had not been unescaped.
  EXPECT_EQ(w->id_content->GetSQLSelect().find(u"~"), std::u16string::npos);
}

// Keeps only the items of `keys` in the check-item list, in list order.
void KeepItems(w_dorvex& w, std::initializer_list<std::u16string_view> keys) {
  pb::DwEngine& head = w.dw_head->engine();
  // Goes backwards so that a deletion does not shift rows still to be visited. Only listed rows
  // are looked at, so call it before a run narrows the list. An empty `keys` removes every item.
  for (long r = head.RowCount(); r >= 1; --r) {
    const std::u16string ename = pb::StringOf(head.GetItemString(r, u"ename"));
    if (std::find(keys.begin(), keys.end(), ename) == keys.end()) head.DeleteRow(r);
  }
}

// The narrowing after a run keeps an item for any one of its three reasons and drops an item
// with none. Five items over disjoint records of one table: failing records only (kept for its
// error count alone), temporarily saved records only (for issave1 alone), migrated records
// only (error count and issave3), nothing to attend to (dropped), and a view whose condition
// compares with a capital letter, which the plain rewrite lowers: its migrated record is seen by
// issave3 alone.
TEST_F(CheckRunTest, TheNarrowingKeepsAnItemForEachReasonAloneAndDropsOneWithNone) {
  Open();
  ASSERT_EQ(client::sqlca.Execute(u"delete from tc_ge_building"), 0);
  // Id, name and state of each building. The items use disjoint pairs of ids, except the last,
  // which selects by name: record 9 has the capital 'B' in state 0 and record 10 the small 'b' in
  // state 3.
  for (std::u16string_view row : {u"1, 'x', 4", u"2, 'x', 0", u"3, 'x', 1", u"4, 'x', 0",
                                  u"5, 'x', 3", u"6, 'x', 0", u"7, 'x', 0", u"8, 'x', 0",
                                  u"9, 'B', 0", u"10, 'b', 3"}) {
    ASSERT_EQ(client::sqlca.Execute(u"insert into tc_ge_building (buildingid, buildingname, "
                                    u"issave) values (" + std::u16string(row) + u")"),
              0);
  }
  client::sqlca.Commit();
  const std::string columns =
      std::string(kIdColumn) +
      "column buildingname\n  type char(50)\n  dbname \"tc_ge_building.buildingname\"\n"
      "  update yes\n"
      "column issave\n  type char(1)\n  dbname \"tc_ge_building.issave\"\n  update yes\n";
  const std::string select =
      "SELECT tc_ge_building.buildingid, tc_ge_building.buildingname, tc_ge_building.issave "
      "FROM tc_ge_building WHERE ";
  const struct {
    std::u16string_view key;
    std::string where;
    bool listed;
  } items[] = {{u"t_fail", "tc_ge_building.buildingid IN (1, 2)", true},
               {u"t_temp", "tc_ge_building.buildingid IN (3, 4)", true},
               {u"t_migr", "tc_ge_building.buildingid IN (5, 6)", true},
               {u"t_none", "tc_ge_building.buildingid IN (7, 8)", false},
               {u"t_case", "tc_ge_building.buildingname = 'B'", true}};
  // Five existing items are borrowed for their rows and renamed below. Which one gets which test
  // view depends on position alone.
  KeepItems(*w, {u"ge_building", u"ge_houseinfo", u"ge_rpr", u"og_company", u"og_companyequip"});
  pb::DwEngine& head = w->dw_head->engine();
  ASSERT_EQ(head.RowCount(), 5);
  for (long r = 1; r <= 5; ++r) {
    const auto& item = items[r - 1];
    // An item finds its view as "d_" + ename + "_f", so the view name and the ename set in the row
    // must come from the same key.
    RegisterView("d_" + pb::Utf16ToUtf8(item.key) + "_f", select + item.where, columns);
    head.SetItem(r, u"ename", Value::Text(std::u16string(item.key)));
  }

  RunCheck(*w, 1);
  // At 100 nothing would be narrowed. Here 2 of the 9 counted records fail, ids 1 and 5, so the
  // rate is below 100.
  ASSERT_NE(w->sle_degree->Text(), u"100");
  std::vector<std::u16string> listed, dropped;
  for (long r = 1; r <= head.RowCount(); ++r) {
    listed.push_back(pb::StringOf(head.GetItemString(r, u"ename")));
  }
  for (long r = 1; r <= head.FilteredCount(); ++r) {
    dropped.push_back(pb::StringOf(head.GetItemString(r, u"ename", pb::DwBuffer::Filter)));
  }
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"t_fail", u"t_temp", u"t_migr", u"t_case"}));
  EXPECT_EQ(dropped, std::vector<std::u16string>{u"t_none"});

  Unfilter();
  const auto counts = [&](std::u16string_view key) {
    const CheckItem c = ReadCheckItem(head, ItemRow(*w, key));
    return std::vector<double>{c.rowcount, c.errorcount, c.issave1, c.issave3};
  };
  // rowcount, errorcount, issave1, issave3: each item stands for the reason it is meant to.
  EXPECT_EQ(counts(u"t_fail"), (std::vector<double>{2, 1, 0, 0}));
  // Record 3 is temporarily saved (state 1), which is no error: errorcount stays 0 and issave1
  // alone keeps the item.
  EXPECT_EQ(counts(u"t_temp"), (std::vector<double>{2, 0, 1, 0}));
  // Record 5 is migrated (state 3), and such a record counts twice: once as an error and once in
  // issave3.
  EXPECT_EQ(counts(u"t_migr"), (std::vector<double>{2, 1, 0, 1}));
  EXPECT_EQ(counts(u"t_none"), (std::vector<double>{2, 0, 0, 0}));
  // The retrieval looks for 'B' and finds record 9 in state 0, so there is no error. The lowered
  // condition looks for 'b' and finds record 10, which gives issave3 = 1.
  EXPECT_EQ(counts(u"t_case"), (std::vector<double>{1, 0, 0, 1}));
}

TEST_F(CheckRunTest, StateColumnOfTwoTableViewsAndOfViewsWithoutOne) {
  Open();
  // Neither an update table nor an issave column, so there is nothing to take the state column
  // from. The template added below would match every record if the item got as far as being
  // checked.
  RegisterView("d_t_nostate_f",
               "SELECT tc_ge_building.buildingid, tc_ge_building.buildingname FROM "
               "tc_ge_building",
               std::string(kIdColumn) + "column buildingname\n  type char(50)\n  tag \"1\"\n",
               false);
  ASSERT_EQ(client::sqlca.Execute(u"insert into ts_changelessquery (orderno, queryname, "
                                  u"querycomment, tablename, querycondition, isshow, commno) "
                                  u"values (9002, 'all', 'all', 'd_t_nostate', '1=1', 1, '1')"),
            0);
  client::sqlca.Commit();
  // Taken before the run, as the run changes the states. If the seed has no such person, the check
  // after the run is skipped.
  const long long empty_names_before = Scalar(
      u"select count(*) from tc_ge_personinfo p, tc_ge_rpr r where p.rprid = r.rprid and "
      u"p.issave = 3 and (p.personname is null or trim(p.personname) = '')");
  pb::DwEngine& head = w->dw_head->engine();
  // The list order puts ge_building in row 1 and ge_rpr in row 2; the two renames below rely on
  // that.
  KeepItems(*w, {u"ge_building", u"ge_rpr"});
  head.SetItem(1, u"ename", Value::Text(u"t_nostate"));
  head.SetItem(2, u"ename", Value::Text(u"fx_twotable"));
  RunCheck(*w, 1);
  const auto boxes = Titles(*rt);
  EXPECT_TRUE(Has(boxes, u"?_issave|t_nostate"));
  // With two tables in the select, the column name carries the table name in front. The value is
  // that of the item checked last.
  EXPECT_EQ(w->is_issave, u"tc_ge_personinfo_issave");
  if (empty_names_before > 0) {
    EXPECT_EQ(Scalar(u"select count(*) from tc_ge_personinfo p, tc_ge_rpr r where p.rprid = "
                     u"r.rprid and p.issave = 3 and (p.personname is null or trim(p.personname) "
                     u"= '')"),
              0);
  }
  // The item without a state column moved no progress step; the two-table one did.
  EXPECT_EQ(w->hpb_1->Position(), 2);
}

TEST_F(CheckRunTest, AViewWithAnIssaveColumnButNoUpdateTableUsesTheColumn) {
  Open();
  ASSERT_EQ(client::sqlca.Execute(u"insert into ts_changelessquery (orderno, queryname, "
                                  u"querycomment, tablename, querycondition, isshow, commno) "
                                  u"values (9003, 'all', 'all', 'd_fx_noupdate', "
                                  u"'tc_ge_building.buildingid > 0', 1, '1')"),
            0);
  client::sqlca.Commit();
  KeepItems(*w, {u"ge_building"});
  w->dw_head->engine().SetItem(1, u"ename", Value::Text(u"fx_noupdate"));
  RunCheck(*w, 1);
  const auto boxes = Titles(*rt);
  // The lookup by update table fails and says so. The fallback to the view's own issave column
  // succeeds, so the second message, "?_issave", must not appear.
  EXPECT_TRUE(Has(boxes, u"?.issave|fx_noupdate"));
  EXPECT_FALSE(Has(boxes, u"?_issave|fx_noupdate"));
  EXPECT_FALSE(Has(boxes, u"警告信息|检查结果保存失败！"));
  EXPECT_EQ(w->is_issave, u"issave");
  EXPECT_GT(w->dw_head->engine().GetItemNumber(1, u"errorcount").AsDouble(), 0);
  EXPECT_EQ(w->hpb_1->Position(), 1);
}

TEST_F(CheckRunTest, RequiredColumnsByTagWithTheirHeaderTexts) {
  Open();
  // The constants fill c_a to c_e in order. c_a (''), c_b (' ') and c_c (NULL) are empty and
  // tagged "1" or "9", so they are reported. c_d is 0, which is a value, and the tag "1 " of c_e
  // is not "1". The header is trimmed on the left and cut at its first colon: "  楼名 :  " gives "楼名
  // ", "a:b:" gives "a", and ":" gives an empty name.
  RegisterView(
      "d_t_headers_f",
      "SELECT tc_ge_building.buildingid, '', ' ', NULL, 0, NULL, tc_ge_building.issave FROM "
      "tc_ge_building",
      std::string(kIdColumn) +
          "column c_a\n  type char(10)\n  tag \"1\"\n  header \"  楼名 :  \"\n"
          "column c_b\n  type char(10)\n  tag \"9\"\n  header \"a:b:\"\n"
          "column c_c\n  type number\n  tag \"1\"\n  header \":\"\n"
          "column c_d\n  type number\n  tag \"1\"\n  header \"层数：\"\n"
          "column c_e\n  type char(10)\n  tag \"1 \"\n  header \"x\"\n"
          "column issave\n  type char(1)\n  dbname \"tc_ge_building.issave\"\n  update yes\n");
  KeepItems(*w, {u"ge_building"});
  w->dw_head->engine().SetItem(1, u"ename", Value::Text(u"t_headers"));
  // Counted before the run, while migrated records are still in state 3. The constants are the
  // same in every row, so each reported column must be empty in all of these records.
  const long long under_test = Scalar(u"select count(*) from tc_ge_building where issave in (3, 4)");
  ASSERT_GT(under_test, 0);
  RunCheck(*w, 1);
  std::vector<std::u16string> contents;
  for (const Finding& f : FindingsOf(*w, w->il_menuid)) {
    if (f.content.ends_with(u"不能为空")) {
      contents.push_back(f.content);
      EXPECT_EQ(f.errorcount, under_test);
    }
  }
  // Both lists are sorted so that the comparison checks which messages exist and how often, but
  // not their order.
  std::sort(contents.begin(), contents.end());
  std::vector<std::u16string> want = {u"a不能为空", u"不能为空", u"楼名 不能为空"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(contents, want);
  EXPECT_EQ(Scalar(u"select count(*) from tc_ge_building where issave = 3"), 0);
}

TEST_F(CheckRunTest, EmptyMenuEndsNormallyWithTheNoDataMessage) {
  Open();
  pb::DwEngine& head = w->dw_head->engine();
  while (head.RowCount() > 0) head.DeleteRow(1);
  // Put at the start so that the later check shows the run moved the bar by no step.
  w->hpb_1->SetPosition(0);
  RunCheck(*w, 1);
  // Compares the whole box list: the message appears once and nothing else does.
  EXPECT_EQ(Titles(*rt), std::vector<std::u16string>{u"提示信息|本系统还没有录入数据!"});
  EXPECT_EQ(w->dw_detail->engine().RowCount(), 0);
  EXPECT_EQ(w->hpb_1->Position(), 0);
  EXPECT_EQ(w->il_now, 0);
  EXPECT_TRUE(w->sle_degree->Text().empty());
}

TEST_F(CheckRunTest, FilterTheEngineCannotTakeCountsNothing) {
  Open();
  w->id_content->SetDataObject(u"d_ge_building_f");
  w->id_content->SetTransObject(&client::sqlca);
  ASSERT_GT(w->id_content->Retrieve(), 0);
  // A condition that holds for each record must count them all, which shows that filtering works
  // on this view before the conditions that cannot be applied are tried.
  ASSERT_EQ(w->wf_check_filter(u"issave = '0' or issave <> '0'", u"all"), w->id_content->RowCount());
  // Taken after the successful filter, so any finding added by the two failing ones would change
  // the count.
  const long findings = w->dw_detail->engine().RowCount();
  EXPECT_EQ(w->wf_check_filter(u"no_such_column = 1", u"m"), 0);
  EXPECT_EQ(w->wf_check_filter(u"(((", u"m"), 0);
  EXPECT_EQ(w->dw_detail->engine().RowCount(), findings);
}

TEST_F(CheckRunTest, RateOfHundredKeepsTheListWholeAndARunWithoutRecordsKeepsTheRate) {
  Open();
  // A run leaves no relation in a state other than 0, so with this item alone nothing fails and
  // the rate is 100.
  KeepItems(*w, {u"ge_personrelation"});
  RunCheck(*w, 1);
  ASSERT_EQ(w->sle_degree->Text(), u"100");
  pb::DwEngine& head = w->dw_head->engine();
  EXPECT_EQ(head.RowCount(), 1);
  EXPECT_EQ(head.FilteredCount(), 0);
  // The first item was offered to the gate and opened.
  EXPECT_EQ(w->is_ename, u"ge_personrelation");
  EXPECT_TRUE(client::guo_tabpg_now.IsValid());
  EXPECT_TRUE(Has(Titles(*rt), u"提示信息|数据合格率为100!"));
  EXPECT_EQ(Scalar(u"select GainScore from TS_DataQuality"), 100);

  // No records at all after that run: the rate stays, so the list is not narrowed either.
  ASSERT_EQ(client::sqlca.Execute(u"delete from tc_ge_personrelation"), 0);
  client::sqlca.Commit();
  // Drops the first run's boxes, so that the exact comparison below sees the second run alone.
  rt->message_boxes().Clear();
  RunCheck(*w, 1);
  EXPECT_EQ(Titles(*rt), std::vector<std::u16string>{u"提示信息|本系统还没有录入数据!"});
  EXPECT_EQ(w->sle_degree->Text(), u"100");
  EXPECT_EQ(head.RowCount(), 1);
}

TEST_F(CheckRunTest, AnAnswerThatIsNoNumberIsBatchZeroAndABlankOneIsNone) {
  Open();
  // Closes the picker with a text that has no number in it. The run still starts, and il_pc
  // becomes 0 instead of keeping its 7.
  rt->QueueResponse(u"w_selectpc", [](pb::ui::Window& win) {
    pb::ui::CloseWithReturn(win, pb::ui::Parm(u"abc"));
  });
  w->il_pc = 7;
  w->cb_check_clicked();
  EXPECT_EQ(w->il_pc, 0);
  EXPECT_FALSE(w->sle_degree->Text().empty());
  const std::u16string rate = w->sle_degree->Text();
  const long listed = w->dw_head->engine().RowCount();
  const long findings = w->dw_detail->engine().RowCount() + w->dw_detail->engine().FilteredCount();
  // The list must be narrowed at this point; otherwise the later check could not tell an untouched
  // list from one that was reset.
  ASSERT_LT(listed, w->dw_head->engine().RowCount() + w->dw_head->engine().FilteredCount());

  // Blanks only after a narrowing run: no SQL, and the list, the findings, the rate and the
  // batch stay as the run left them.
  ASSERT_EQ(client::sqlca.Execute(u"update tc_ge_personrelation set issave = 1 where rowid = "
                                  u"(select min(rowid) from tc_ge_personrelation)"),
            0);
  client::sqlca.Commit();
  rt->QueueResponse(u"w_selectpc", [](pb::ui::Window& win) {
    pb::ui::CloseWithReturn(win, pb::ui::Parm(u"   "));
  });
  w->il_pc = 7;
  w->cb_check_clicked();
  EXPECT_EQ(w->il_pc, 7);
  EXPECT_EQ(w->sle_degree->Text(), rate);
  EXPECT_EQ(w->dw_head->engine().RowCount(), listed);
  EXPECT_EQ(w->dw_detail->engine().RowCount() + w->dw_detail->engine().FilteredCount(), findings);
  // The relation put into state 1 is still in it. A run would have set it back to 0, so the blank
  // answer reached no statement.
  EXPECT_EQ(Scalar(u"select count(*) from tc_ge_personrelation where issave <> 0"), 1);
}

// Every item with records fails (its view cannot be set, or a template is no SQL), the others
// have none: the run knows no rate, so it neither claims that nothing was entered nor shows,
// keeps or stores one; the items' own boxes said what failed.
TEST_F(CheckRunTest, ARunThatCouldCountNoItemShowsAndStoresNoRate) {
  Open();
  // Three items, each for one case: ge_personrelation will get a bad template, og_companyequip a
  // missing view, and ge_building has its records deleted.
  KeepItems(*w, {u"ge_personrelation", u"ge_building", u"og_companyequip"});
  ASSERT_EQ(client::sqlca.Execute(u"delete from tc_ge_building"), 0);
  client::sqlca.Commit();
  // A good run first, so that there is a rate on the screen and a stored score which the failing
  // run could wrongly keep or overwrite.
  RunCheck(*w, 1);
  const std::u16string rate = w->sle_degree->Text();
  ASSERT_FALSE(rate.empty());
  EXPECT_FALSE(w->ib_uncounted);
  // Multiplied by 100 because Scalar() returns a whole number; two decimals of the score are
  // thereby compared as well.
  const long long score = Scalar(u"select GainScore * 100 from TS_DataQuality");

  pb::DwEngine& head = w->dw_head->engine();
  Unfilter();
  head.SetItem(ItemRow(*w, u"og_companyequip"), u"ename", Value::Text(u"no_such_view"));
  ASSERT_EQ(client::sqlca.Execute(u"insert into ts_changelessquery (orderno, queryname, "
                                  u"querycomment, tablename, querycondition, isshow, commno) "
                                  u"values (9001, 'bad', 'bad', 'd_ge_personrelation', 'this is "
                                  u"not sql', 1, '1')"),
            0);
  client::sqlca.Commit();
  rt->message_boxes().Clear();
  RunCheck(*w, 1);
  const auto boxes = Titles(*rt);
  EXPECT_TRUE(Has(boxes, u"settransobject|no_such_view"));
  EXPECT_TRUE(Has(boxes, u"wf_retrieve()< 0|ge_personrelation"));
  // Neither closing message may appear: records do exist, so "no data" would be untrue, and there
  // is no rate to announce.
  for (const std::u16string& b : boxes) {
    EXPECT_EQ(b.find(u"本系统还没有录入数据"), std::u16string::npos);
    EXPECT_EQ(b.find(u"数据合格率为"), std::u16string::npos);
  }
  EXPECT_TRUE(w->ib_uncounted);
  EXPECT_TRUE(w->sle_degree->Text().empty());
  // Still the single row of the first run with the same score, so the failing run neither added
  // nor changed one.
  EXPECT_EQ(Scalar(u"select count(*) from TS_DataQuality"), 1);
  EXPECT_EQ(Scalar(u"select GainScore * 100 from TS_DataQuality"), score);

  // The next run that counts an item shows and stores a rate again.
  ASSERT_EQ(client::sqlca.Execute(u"delete from ts_changelessquery where orderno = 9001"), 0);
  client::sqlca.Commit();
  rt->message_boxes().Clear();
  RunCheck(*w, 1);
  // The flag describes the latest run and is cleared again once an item could be counted.
  EXPECT_FALSE(w->ib_uncounted);
  ASSERT_FALSE(w->sle_degree->Text().empty());
  EXPECT_TRUE(Has(Titles(*rt), u"提示信息|数据合格率为" + w->sle_degree->Text() + u"!"));
}

TEST_F(CheckRunTest, ARefusedScoreIsRolledBackAndTheRateStillShown) {
  Open();
  // Refuses inserts only, which is enough here: the demo copy starts without a score, so the first
  // run has to insert one.
  ASSERT_EQ(client::sqlca.Execute(u"create trigger refuse_score before insert on TS_DataQuality "
                                  u"begin select raise(abort, 'refused'); end"),
            0);
  client::sqlca.Commit();
  RunCheck(*w, 1);
  ASSERT_FALSE(w->sle_degree->Text().empty());
  EXPECT_TRUE(Has(Titles(*rt), u"提示信息|数据合格率为" + w->sle_degree->Text() + u"!"));
  EXPECT_EQ(Scalar(u"select count(*) from TS_DataQuality"), 0);
}

TEST_F(CheckRunTest, ReportFiguresDoNotDependOnTheBatchAndFailedCountsReadZero) {
  Open();
  pb::DwEngine& report = w->dw_dorvexcount->engine();
  // Joins seven report columns into one string, so that the reports of two runs can be compared at
  // once. The totals issave1 and issave2 are left out and checked separately.
  auto figures = [&] {
    std::u16string out;
    for (std::u16string_view c : {u"rprname", u"idcard1", u"idcard2", u"personname", u"sex",
                                  u"vote", u"idcard3"}) {
      out += pb::StringOf(report.GetItem(1, c)) + u";";
    }
    return out;
  };
  // Without items the report holds nothing that comes from the item checks, which leaves the
  // counts over the whole tables.
  KeepItems(*w, {});
  RunCheck(*w, 1);
  const std::u16string first = figures();
  RunCheck(*w, 2);
  EXPECT_EQ(figures(), first);
  // No item: no temporarily saved or migrated record.
  EXPECT_EQ(report.GetItemNumber(1, u"issave1").AsDouble(), 0);
  EXPECT_EQ(report.GetItemNumber(1, u"issave2").AsDouble(), 0);

  // Two of the report's sources are removed. Their figures must fall to 0 and "不完整" instead of
  // keeping those of the last run, while the count of persons without a sex still has to be right.
  ASSERT_EQ(client::sqlca.Execute(u"drop table tc_ds_voterecord"), 0);
  ASSERT_EQ(client::sqlca.Execute(u"drop table tc_ge_rpr"), 0);
  client::sqlca.Commit();
  RunCheck(*w, 1);
  EXPECT_EQ(report.GetItemNumber(1, u"rprname").AsDouble(), 0);
  EXPECT_EQ(report.GetItemString(1, u"vote"), Value::Text(u"不完整"));
  EXPECT_EQ(report.GetItemNumber(1, u"sex").AsDouble(),
            Scalar(u"select count(*) from tc_ge_personinfo where sex is null or trim(sex) = ''"));
}

TEST_F(CheckRunTest, ReportCountsOfIdentityCardsNamesAndSexes) {
  Open();
  KeepItems(*w, {});
  // All seeded persons are replaced, so each expected figure can be traced to the rows inserted
  // below.
  ASSERT_EQ(client::sqlca.Execute(u"delete from tc_ge_personinfo"), 0);
  // id, name, sex, idcardtype, idcard
  ASSERT_EQ(client::sqlca.Execute(
                u"insert into tc_ge_personinfo (personid, personname, sex, idcardtype, idcard) "
                u"values (1, 'a', '1', '01', '11010119900101123X'),"  // allowed: nothing
                u" (2, 'b', '1', '01', '1101011990****123x'),"         // idcard1 only
                u" (3, '  ', '1', '01', NULL),"                        // idcard2, personname
                u" (4, 'd', ' ', '01', ''),"                           // idcard2, sex
                u" (5, 'e', '2', '01', '   '),"                        // idcard2 and idcard3
                u" (6, NULL, NULL, '02', '1101 01-中'),"               // idcard3 once, name, sex
                u" (7, 'g', '2', '02', NULL)"),                        // nothing
            0);
  client::sqlca.Commit();
  RunCheck(*w, 1);
  pb::DwEngine& report = w->dw_dorvexcount->engine();
  // By person id: idcard1 counts 2; idcard2 counts 3, 4 and 5; idcard3 counts 5 and 6; personname
  // counts 3 and 6; sex counts 4 and 6. An empty card number counts in idcard2 for idcardtype '01'
  // but not for '02', which is why person 7 appears nowhere.
  const std::pair<std::u16string_view, double> want[] = {
      {u"idcard1", 1}, {u"idcard2", 3}, {u"idcard3", 2}, {u"personname", 2}, {u"sex", 2}};
  for (const auto& [column, count] : want) {
    SCOPED_TRACE(pb::Utf16ToUtf8(column));
    EXPECT_EQ(report.GetItemNumber(1, column).AsDouble(), count);
  }
}

}  // namespace
}  // namespace quality
