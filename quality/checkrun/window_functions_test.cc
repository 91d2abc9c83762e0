// Tests of the check run's window functions one at a time, on a small table of records whose
// states and values each case sets: the filters and marks over the records under test, the
// template check's condition and note, the counts of temporarily saved and migrated records,
// the loop's own findings per kind of item, the person age marks' key test and the fixed rules'
// key. The seeded demo community around it supplies the client's tables and views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/client/ui/globals.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/checkrun/test_checkrun_db.h"
#include "quality/common/check_item.h"
#include "quality/common/finding.h"

namespace quality {
namespace {

using pb::Value;
using testing::Scalar;

// tc_t_rec: records with a name, an age and a state. d_t_rec_f is its form view (name
// required, header "名称:"), d_t_rec the list view the templates name.
constexpr std::string_view kRecColumns =
    "column id\n  type long\n  dbname \"tc_t_rec.id\"\n  key yes\n  update yes\n"
    "column name\n  type char(20)\n  dbname \"tc_t_rec.name\"\n  tag \"1\"\n"
    "  header \"名称:\"\n  update yes\n"
    "column age\n  type number\n  dbname \"tc_t_rec.age\"\n"
    "column issave\n  type char(1)\n  dbname \"tc_t_rec.issave\"\n  update yes\n";
constexpr std::u16string_view kRecSelect =
    u"SELECT tc_t_rec.id, tc_t_rec.name, tc_t_rec.age, tc_t_rec.issave FROM tc_t_rec WHERE "
    u"tc_t_rec.id > 0 ORDER BY tc_t_rec.id";

void Register(std::string_view name, std::u16string_view select, std::string_view update_table,
              std::string_view columns) {
  const std::u16string error = pb::DwRegistry::Global().RegisterText(
      "datawindow " + std::string(name) + "\nstyle freeform\nsource select\nselect \"" +
      pb::Utf16ToUtf8(select) + "\"\n" +
      (update_table.empty() ? "" : "update_table " + std::string(update_table) + "\n") +
      std::string(columns));
  ASSERT_EQ(error, u"") << name;
}

struct Rec {
  int id;
  const char16_t* name;  // nullptr: null
  int age;
  int issave;
};

class WindowFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::OpenDemoCopy(1), "");
    w = testing::OpenCheckWindowSheet();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Exec(u"create table tc_t_rec (id integer primary key, name text, age integer, "
                   u"issave integer)"),
              0);
    Register("d_t_rec_f", kRecSelect, "tc_t_rec", kRecColumns);
    Register("d_t_rec", kRecSelect, "tc_t_rec", kRecColumns);
    rt->message_boxes().Clear();
  }

  int Exec(const std::u16string& sql) {
    const int rc = client::sqlca.Execute(sql);
    client::sqlca.Commit();
    return rc;
  }
  void Insert(std::initializer_list<Rec> recs) {
    for (const Rec& r : recs) {
      const Value host[] = {Value::Long(r.id),
                            r.name ? Value::Text(r.name) : Value::Null(pb::Kind::Text),
                            Value::Long(r.age), Value::Long(r.issave)};
      ASSERT_EQ(client::sqlca.Execute(u"insert into tc_t_rec values (?, ?, ?, ?)", host), 0);
    }
    client::sqlca.Commit();
  }
  void Template(int orderno, std::u16string_view condition, const char16_t* comment, int batch,
                std::u16string_view commno = u"1", std::u16string_view table = u"d_t_rec") {
    const Value host[] = {Value::Long(orderno),
                          comment ? Value::Text(comment) : Value::Null(pb::Kind::Text),
                          Value::Text(std::u16string(table)),
                          condition.data() ? Value::Text(std::u16string(condition))
                                           : Value::Null(pb::Kind::Text),
                          Value::Long(batch), Value::Text(std::u16string(commno))};
    ASSERT_EQ(client::sqlca.Execute(u"insert into ts_changelessquery (orderno, queryname, "
                                    u"querycomment, tablename, querycondition, isshow, commno) "
                                    u"values (?, 'q', ?, ?, ?, ?, ?)",
                                    host),
              0);
    client::sqlca.Commit();
  }
  // The check-item list reduced to one item, the record type t_rec, as item 777.
  void OnlyTheRecItem() {
    pb::DwEngine& head = w->dw_head->engine();
    while (head.RowCount() > 1) head.DeleteRow(2);
    head.SetItem(1, u"ename", Value::Text(u"t_rec"));
    head.SetItem(1, u"nameorder", Value::Number(777));
  }
  // As the loop leaves the item before its functions run: form view, count, records in state
  // 4 or 3.
  long UnderTest() {
    w->is_ename = u"t_rec";
    w->il_menuid = 777;
    w->il_now = 1;
    w->id_content->SetDataObject(u"d_t_rec_f");
    w->id_content->SetTransObject(&client::sqlca);
    w->wf_rowcount();
    w->is_issave = u"issave";
    return w->wf_retrieve();
  }
  // The loop alone over the one item, as the run calls it.
  void Walk(int batch) {
    w->il_pc = batch;
    w->il_now = 0;
    w->il_issavecount = 0;
    w->il_issavecount1 = 0;
    w->dw_detail->engine().Reset();
    w->wf_check();
  }
  std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> out;
    for (const auto& r : rt->message_boxes().records()) out.push_back(r.title + u"|" + r.text);
    return out;
  }
  // A finding of another item already in the list.
  long AddFinding(std::u16string_view content, double errorcount) {
    pb::DwEngine& d = w->dw_detail->engine();
    const long row = d.InsertRow(0);
    d.SetItem(row, u"nameorder", Value::Number(1));
    d.SetItem(row, u"content", Value::Text(std::u16string(content)));
    d.SetItem(row, u"errorcount", Value::Number(errorcount));
    return row;
  }
  Finding FindingAt(long row) { return ReadFinding(w->dw_detail->engine(), row); }
  long Findings() { return w->dw_detail->engine().RowCount(); }
  std::u16string State(long row) { return pb::StringOf(w->id_content->GetItemString(row, u"issave")); }

  pb::ui::ScopedRuntime rt;
  w_dorvex* w = nullptr;
};

// 40 records, 10 under test (ids 1 to 5 migrated, 6 to 10 failed); ids 4, 5 and 6 have no name,
// ids 5 and 9 are over 60.
TEST_F(WindowFunctionsTest, AMatchingFilterAppendsOneFindingAndMarksOnlyItsRecords) {
  for (int id = 1; id <= 40; ++id) {
    const int issave = id <= 5 ? 3 : id <= 10 ? 4 : 0;
    const char16_t* name = (id >= 4 && id <= 6) || id > 30 ? nullptr : u"n";
    Insert({{id, name, id == 5 || id == 9 ? 70 : 30, issave}});
  }
  ASSERT_EQ(UnderTest(), 10);
  ASSERT_EQ(w->il_count, 40);
  AddFinding(u"earlier", 1);
  w->dw_detail->engine().SetItem(1, u"isbright", Value::Number(0));

  // No match: no finding, nothing marked, the earlier finding keeps its colour.
  w->wf_recheck_filter(u"age > 100", u"none", true);
  EXPECT_EQ(Findings(), 1);
  EXPECT_EQ(FindingAt(1).isbright, 0);
  EXPECT_EQ(w->id_content->ModifiedCount(), 0);

  w->wf_recheck_filter(u"isnull(name)", u"名称不能为空", true);
  ASSERT_EQ(Findings(), 2);
  const Finding f = FindingAt(2);
  EXPECT_EQ(f.nameorder, 777);
  EXPECT_EQ(f.content, u"名称不能为空");
  EXPECT_EQ(f.errorcount, 3);
  EXPECT_EQ(f.rowcount, 40);
  EXPECT_EQ(f.isbright, 1);
  EXPECT_EQ(f.condition, u"isnull(name)");
  EXPECT_EQ(f.tablesql, w->id_content->GetSQLSelect());
  EXPECT_FALSE(f.note.has_value());
  EXPECT_EQ(w->dw_detail->engine().GetDisplayText(2, u"compute_2"), u"7.50%");
  // Only the three are visible; the migrated ones are now failed, the failed one untouched.
  ASSERT_EQ(w->id_content->RowCount(), 3);
  EXPECT_EQ(State(1) + State(2) + State(3), u"444");
  EXPECT_EQ(w->id_content->GetItemStatus(1, 0), pb::DwItemStatus::DataModified);
  EXPECT_EQ(w->id_content->GetItemStatus(3, 0), pb::DwItemStatus::NotModified);

  // The next filter sees every record under test again, also those the first one hid; id 5
  // matches both and is counted in both but marked once.
  w->wf_recheck_filter(u"age > 60", u"年龄", true);
  ASSERT_EQ(Findings(), 3);
  EXPECT_EQ(FindingAt(3).errorcount, 2);
  EXPECT_EQ(w->id_content->ModifiedCount(), 2);  // ids 4 and 5; id 9 was failed already

  // Replaying the finding: its condition over its statement gives the records counted.
  pb::DwEngine replay;
  replay.SetDataObject(u"d_t_rec_f");
  replay.SetSQLSelect(*f.tablesql);
  replay.SetTransObject(&client::sqlca);
  ASSERT_EQ(replay.Retrieve(), 10);
  replay.SetFilter(*f.condition);
  replay.Filter();
  EXPECT_EQ(replay.RowCount(), 3);

  // Without ab_must: the new finding alone turns black and nothing more is marked.
  w->wf_recheck_filter(u"age < 40", u"black", false);
  ASSERT_EQ(Findings(), 4);
  EXPECT_EQ(FindingAt(4).isbright, 0);
  EXPECT_EQ(FindingAt(3).isbright, 1);
  EXPECT_EQ(w->id_content->ModifiedCount(), 2);
}

TEST_F(WindowFunctionsTest, AFindingOfAnItemWithoutRecordsShowsZeroPercent) {
  AddFinding(u"f", 0);
  w->dw_detail->engine().SetItem(1, u"rowcount", Value::Number(0));
  EXPECT_EQ(w->dw_detail->engine().GetDisplayText(1, u"compute_2"), u"0.00%");
}

TEST_F(WindowFunctionsTest, TheTemplateCheckJoinsTheBatchsConditionsAndComments) {
  Insert({{1, u"a", 70, 0}, {2, u"b", 30, 0}, {3, u"c", 65, 1}, {4, u"d", 20, 4}});
  UnderTest();
  pb::DwEngine& head = w->dw_head->engine();
  const std::u16string head_of = u"SELECT tc_t_rec.id, tc_t_rec.name, tc_t_rec.age, tc_t_rec.issave "
                                 u"FROM tc_t_rec WHERE (  tc_t_rec.id > 0 ) and ";
  const std::u16string tail = u" ORDER BY tc_t_rec.id";

  // A batch without templates for the record type, or with empty conditions only: nothing.
  Template(1, u"", u"ignored", 71);
  Template(2, std::u16string_view(), u"ignored too", 71);
  Template(3, u"tc_t_rec.age > 0", u"other type", 71, u"1", u"d_other");
  head.SetItem(1, u"querycondition", Value::Text(u"stale"));
  w->il_pc = 71;
  EXPECT_EQ(w->wf_modelretrieve(), 0);
  EXPECT_EQ(head.GetItemString(1, u"querycondition"), Value::Text(u""));
  EXPECT_EQ(Findings(), 0);

  // One template.
  Template(4, u"tc_t_rec.age > 60", u"老人", 72);
  w->il_pc = 72;
  EXPECT_EQ(w->wf_modelretrieve(), 2);
  EXPECT_EQ(head.GetItemString(1, u"querycondition"), Value::Text(u" (  (tc_t_rec.age > 60)  ) "));
  ASSERT_EQ(Findings(), 1);
  Finding f = FindingAt(1);
  EXPECT_EQ(f.content, u"不符合数据检查模板");
  EXPECT_EQ(f.errorcount, 2);
  EXPECT_EQ(f.rowcount, 4);
  EXPECT_EQ(f.condition, u"");
  EXPECT_EQ(f.isbright, 1);
  EXPECT_EQ(f.note, u"老人\r\n");
  EXPECT_EQ(f.tablesql, head_of + u" (  (tc_t_rec.age > 60)  ) " + tail);

  // Two contributing templates of two communities, in the order of retrieval; a null comment
  // adds no line, an empty one an empty line; a third without condition is skipped.
  Template(5, u"tc_t_rec.name = 'b'", nullptr, 73, u"1");
  Template(6, u"", u"skipped", 73, u"2");
  Template(7, u"tc_t_rec.age < 25", u"", 73, u"2");
  Template(8, u"tc_t_rec.id = 1", u"第三", 73, u"3");
  w->dw_detail->engine().Reset();
  w->il_pc = 73;
  EXPECT_EQ(w->wf_modelretrieve(), 3);
  const std::u16string three =
      u" (      (tc_t_rec.name = 'b')  or(tc_t_rec.age < 25)  or(tc_t_rec.id = 1)  ) ";
  EXPECT_EQ(head.GetItemString(1, u"querycondition"), Value::Text(three));
  f = FindingAt(1);
  EXPECT_EQ(f.note, u"\r\n第三\r\n");
  EXPECT_EQ(f.tablesql, head_of + three + tail);

  // A count of 0: no finding, but the condition stays recorded.
  Template(9, u"tc_t_rec.age > 100", u"none", 74);
  w->dw_detail->engine().Reset();
  w->il_pc = 74;
  EXPECT_EQ(w->wf_modelretrieve(), 0);
  EXPECT_EQ(head.GetItemString(1, u"querycondition"), Value::Text(u" (  (tc_t_rec.age > 100)  ) "));
  EXPECT_EQ(Findings(), 0);

  // A condition the database refuses: a negative count, no finding, the condition recorded.
  Template(10, u"no_such_column = 1", u"bad", 75);
  w->il_pc = 75;
  EXPECT_LT(w->wf_modelretrieve(), 0);
  EXPECT_EQ(head.GetItemString(1, u"querycondition"), Value::Text(u" (  (no_such_column = 1)  ) "));
  EXPECT_EQ(Findings(), 0);
}

TEST_F(WindowFunctionsTest, StateCountsWriteTheirOwnColumnsAndKeepQuotesAsTheyAre) {
  // The plain form's first worked example, as the count of temporarily saved records runs it.
  ASSERT_EQ(Exec(u"create table T (a text, x text, issave integer)"), 0);
  ASSERT_EQ(Exec(u"insert into T values ('r1', 'a', 1), ('r2', 'A', 1), ('r3', 'a', 0)"), 0);
  Register("d_t_plain_f", u"SELECT a FROM T WHERE T.x = 'A' ORDER BY a", "T",
           "column a\n  type char(10)\n  dbname \"T.a\"\n");
  pb::DwEngine& head = w->dw_head->engine();
  w->il_now = 1;
  w->il_menuid = 777;
  w->il_count = 3;
  w->id_content->SetDataObject(u"d_t_plain_f");
  head.SetItem(1, u"issave3", Value::Number(99));
  EXPECT_EQ(w->wf_issave1(), 1);
  EXPECT_EQ(head.GetItemString(1, u"save1condition"), Value::Text(u"(T.issave=1)"));
  EXPECT_EQ(head.GetItemNumber(1, u"issave1").AsDouble(), 1);
  EXPECT_EQ(head.GetItemNumber(1, u"issave3").AsDouble(), 99);
  ASSERT_EQ(Findings(), 1);
  const Finding f = FindingAt(1);
  EXPECT_EQ(f.content, u"临时保存记录数");
  EXPECT_EQ(f.note, u"临时保存记录数");
  EXPECT_EQ(f.condition, u"");
  EXPECT_EQ(f.errorcount, 1);
  EXPECT_EQ(f.rowcount, 3);
  EXPECT_EQ(f.tablesql, u"SELECT a FROM T WHERE (  t.x = 'a' ) and (T.issave=1) ORDER BY a");

  // No migrated record: 0, no finding, the condition written all the same; the columns of the
  // temporarily saved count stay.
  EXPECT_EQ(w->wf_save3(), 0);
  EXPECT_EQ(head.GetItemString(1, u"save3condition"), Value::Text(u"(T.issave=3)"));
  EXPECT_EQ(head.GetItemNumber(1, u"issave3").AsDouble(), 0);
  EXPECT_EQ(head.GetItemNumber(1, u"issave1").AsDouble(), 1);
  EXPECT_EQ(Findings(), 1);

  // A retrieval that fails: -1 stored and returned, no finding.
  ASSERT_EQ(Exec(u"drop table T"), 0);
  EXPECT_EQ(w->wf_issave1(), -1);
  EXPECT_EQ(head.GetItemNumber(1, u"issave1").AsDouble(), -1);
  EXPECT_EQ(Findings(), 1);
}

TEST_F(WindowFunctionsTest, TheLoopsOwnFindingsPerKindOfItem) {
  OnlyTheRecItem();
  pb::DwEngine& head = w->dw_head->engine();

  // Already at the end of the list: nothing happens.
  w->il_now = 1;
  w->wf_check();
  EXPECT_EQ(Findings(), 0);
  EXPECT_EQ(head.GetItemNumber(1, u"rowcount").AsDouble(), 0);

  // Without records: "没有数据" in black without counts; the item's other columns and the
  // totals are left as they were; the progress bar moves to the item.
  head.SetItem(1, u"querycondition", Value::Text(u"q"));
  head.SetItem(1, u"save1condition", Value::Text(u"s1"));
  head.SetItem(1, u"issave1", Value::Number(5));
  head.SetItem(1, u"errorcount", Value::Number(9));
  w->hpb_1->SetPosition(0);
  Walk(1);
  EXPECT_EQ(head.GetItemNumber(1, u"rowcount").AsDouble(), 0);
  EXPECT_EQ(head.GetItemNumber(1, u"errorcount").AsDouble(), 0);
  EXPECT_EQ(head.GetItemString(1, u"querycondition"), Value::Text(u"q"));
  EXPECT_EQ(head.GetItemString(1, u"save1condition"), Value::Text(u"s1"));
  EXPECT_EQ(head.GetItemNumber(1, u"issave1").AsDouble(), 5);
  EXPECT_EQ(w->il_issavecount, 0);
  EXPECT_EQ(w->hpb_1->Position(), 1);
  ASSERT_EQ(Findings(), 1);
  Finding f = FindingAt(1);
  EXPECT_EQ(f.content, u"没有数据");
  EXPECT_EQ(f.isbright, 0);
  EXPECT_EQ(f.condition, u"isnull(today())");
  EXPECT_FALSE(f.errorcount.has_value());
  EXPECT_FALSE(f.rowcount.has_value());
  EXPECT_FALSE(f.tablesql.has_value());

  // Formally saved and temporarily saved records only, no template: the temporarily saved
  // finding and "所有正式保存数据全部合格" in blue with 0 of all records; no rule ran.
  Insert({{1, nullptr, 30, 0}, {2, u"b", 30, 1}, {3, u"c", 30, 0}});
  Walk(1);
  EXPECT_EQ(head.GetItemNumber(1, u"errorcount").AsDouble(), 0);
  EXPECT_EQ(w->il_issavecount, 1);
  ASSERT_EQ(Findings(), 2);
  EXPECT_EQ(FindingAt(1).content, u"临时保存记录数");
  f = FindingAt(2);
  EXPECT_EQ(f.content, u"所有正式保存数据全部合格");
  EXPECT_EQ(f.isbright, 1);
  EXPECT_EQ(f.errorcount, 0);
  EXPECT_EQ(f.rowcount, 3);
  EXPECT_EQ(f.condition, u"isnull(today())");

  // Migrated records only: they are the error count and the migrated total, get their finding
  // and go through the rules and required columns, which mark them failed.
  ASSERT_EQ(Exec(u"update tc_t_rec set issave = 3 where id = 1"), 0);
  Walk(1);
  EXPECT_EQ(head.GetItemNumber(1, u"errorcount").AsDouble(), 1);
  EXPECT_EQ(w->il_issavecount1, 1);
  ASSERT_EQ(Findings(), 3);
  EXPECT_EQ(FindingAt(2).content, u"迁移后没有修改记录数");
  EXPECT_EQ(FindingAt(3).content, u"名称不能为空");
  EXPECT_EQ(Scalar(u"select issave from tc_t_rec where id = 1"), 4);

  // A failed record that also matches a template counts twice.
  Template(1, u"tc_t_rec.name is null", u"无名", 79);
  Walk(79);
  EXPECT_EQ(head.GetItemNumber(1, u"errorcount").AsDouble(), 2);
  EXPECT_EQ(FindingAt(1).content, u"不符合数据检查模板");
}

TEST_F(WindowFunctionsTest, RequiredColumnsTagsTypesAndHeadersAndAMissingStateColumn) {
  Insert({{1, u"n", 30, 3}});
  Register("d_t_req_f",
           u"SELECT tc_t_rec.id, NULL, NULL, NULL, NULL, NULL, NULL, NULL, tc_t_rec.issave FROM "
           u"tc_t_rec",
           "tc_t_rec",
           "column id\n  type long\n  dbname \"tc_t_rec.id\"\n  key yes\n  update yes\n"
           "column r_wide\n  type char(10)\n  tag \"9\"\n  header \"层数：\"\n"
           "column r_none\n  type number\n  tag \"1\"\n"
           "column r_date\n  type date\n  tag \"1\"\n  header \"日期\"\n"
           "column n_two\n  type char(10)\n  tag \"2\"\n  header \"x\"\n"
           "column n_ten\n  type char(10)\n  tag \"10\"\n  header \"x\"\n"
           "column n_lead\n  type char(10)\n  tag \" 1\"\n  header \"x\"\n"
           "column n_untagged\n  type char(10)\n  header \"x\"\n"
           "column issave\n  type char(1)\n  dbname \"tc_t_rec.issave\"\n  update yes\n");
  Register("d_t_nocol_f", u"SELECT tc_t_rec.id, tc_t_rec.name FROM tc_t_rec", "tc_t_rec",
           "column id\n  type long\n  dbname \"tc_t_rec.id\"\n  key yes\n"
           "column name\n  type char(20)\n  tag \"1\"\n");
  pb::DwEngine& head = w->dw_head->engine();
  OnlyTheRecItem();
  head.InsertRow(0);
  head.SetItem(2, u"ename", Value::Text(u"t_nocol"));
  head.SetItem(2, u"nameorder", Value::Number(778));
  head.SetItem(1, u"ename", Value::Text(u"t_req"));
  Walk(80);

  std::vector<std::u16string> contents;
  for (long r = 1; r <= Findings(); ++r) {
    const Finding f = FindingAt(r);
    if (f.nameorder == 777 && f.content.ends_with(u"不能为空")) contents.push_back(f.content);
  }
  // Only the columns tagged exactly "1" or "9", in column order; a full-width colon stays, a
  // column without header text reads "!".
  EXPECT_EQ(contents, (std::vector<std::u16string>{u"层数：不能为空", u"!不能为空", u"日期不能为空"}));
  // The second item: the update table's name + "_issave" tried, the item ended without moving
  // the progress bar past the first item.
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"tc_t_rec_issave|t_nocol"});
  EXPECT_EQ(w->is_issave, u"tc_t_rec_issave");
  EXPECT_EQ(w->hpb_1->Position(), 1);
  EXPECT_EQ(head.GetItemNumber(2, u"errorcount").AsDouble(), 1);
}

// The worked examples of the marked-and-migrated count, through wf_retrieve: the data store
// holds each rewritten statement (its quotes back as they were) and the database takes it.
TEST_F(WindowFunctionsTest, MarkedAndMigratedCountOfTheWorkedExamples) {
  ASSERT_EQ(Exec(u"create table t (a text, b text, issave integer)"), 0);
  ASSERT_EQ(Exec(u"create table u (b text, c integer)"), 0);
  ASSERT_EQ(Exec(u"insert into t values ('1', 'x', 4), ('2', 'x', 3), ('3', 'x', 0), ('4', 'y', 4)"),
            0);
  ASSERT_EQ(Exec(u"insert into u values ('x', 1), ('y', 2)"), 0);
  const struct {
    std::u16string_view select, rewritten;
    long rows;
  } cases[] = {
      {u"SELECT t.a FROM t WHERE ( t.b = 'x' ) ORDER BY t.a ASC",
       u"SELECT t.a FROM t WHERE (( t.issave=4 or t.issave=3)  ) and ( ( t.b = 'x' ) ) ORDER BY "
       u"t.a ASC",
       2},
      {u"SELECT t.a FROM t", u"SELECT t.a FROM t where (( t.issave=4 or t.issave=3)  ) ", 3},
      {u"SELECT t.a FROM t ORDER BY t.a ASC",
       u"SELECT t.a FROM t where (( t.issave=4 or t.issave=3)  ) ORDER BY t.a ASC", 3},
      {u"SELECT t.a, count(*) FROM t GROUP BY t.a",
       u"SELECT t.a, count(*) FROM t where (( t.issave=4 or t.issave=3)  ) GROUP BY t.a", 3},
      {u"SELECT t.a FROM t Where t.b = 1 Group By t.a Order By t.a",
       u"SELECT t.a FROM t Where (( t.issave=4 or t.issave=3)  ) and ( t.b = 1 ) Group By t.a "
       u"Order By t.a",
       0},
      {u"SELECT t.a FROM t WHERE t.b IN ( SELECT u.b FROM u WHERE u.c = 1 )",
       u"SELECT t.a FROM t WHERE t.b IN ( SELECT u.b FROM u WHERE (( t.issave=4 or t.issave=3)  ) "
       u"and ( u.c = 1 ) ) ",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(pb::Utf16ToUtf8(c.select));
    const bool counted = c.select.find(u"count(*)") != std::u16string_view::npos;
    Register("d_t_example_f", c.select, "t",
             std::string("column a\n  type char(10)\n  dbname \"t.a\"\n") +
                 (counted ? "column n\n  type long\n" : ""));
    ASSERT_EQ(w->id_content->SetDataObject(u"d_t_example_f"), 1);
    w->id_content->SetTransObject(&client::sqlca);
    w->is_ename = u"t_example";
    EXPECT_EQ(w->wf_retrieve(), c.rows);
    EXPECT_EQ(w->id_content->GetSQLSelect(), c.rewritten);
  }
  // A where followed by a line break is not found: a second where clause, which the database
  // refuses; nothing of the unnarrowed view is held as records under test.
  Register("d_t_example_f", u"SELECT t.a FROM t WHERE\nt.b = 'x'", "t",
           "column a\n  type char(10)\n  dbname \"t.a\"\n");
  ASSERT_EQ(w->id_content->SetDataObject(u"d_t_example_f"), 1);
  w->id_content->SetTransObject(&client::sqlca);
  EXPECT_LT(w->wf_retrieve(), 0);
  EXPECT_EQ(w->id_content->GetSQLSelect(),
            u"SELECT t.a FROM t WHERE\nt.b = 'x' where (( t.issave=4 or t.issave=3)  ) ");
  EXPECT_EQ(w->id_content->RowCount(), 0);
}

// Counts are 32-bit: more records under test than a 16-bit count holds.
TEST_F(WindowFunctionsTest, CountsAbove32767) {
  ASSERT_EQ(Exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 33000) "
                 u"insert into tc_t_rec select i, 'n', 30, 4 from n"),
            0);
  EXPECT_EQ(UnderTest(), 33000);
  EXPECT_EQ(w->il_count, 33000);
}

TEST_F(WindowFunctionsTest, PersonAgeMarksRunForTheLoweredKeyOnlyAndNotWithoutUpdateTable) {
  const long long fours = Scalar(u"select count(*) from tc_ge_personinfo where issave = 4");
  w->ib_notdo = true;
  w->id_content->SetDataObject(u"d_ge_personinfo_f");
  w->id_content->SetTransObject(&client::sqlca);
  for (std::u16string_view key : {u" ge_personinfo", u"ge_personinfo "}) {
    w->is_ename = std::u16string(key);
    w->wf_retrieve();
    EXPECT_TRUE(w->ib_notdo);
  }
  EXPECT_EQ(Scalar(u"select count(*) from tc_ge_personinfo where issave = 4"), fours);

  // The person item through a view without update table: the message, 0, nobody marked.
  w->is_ename = u"ge_personinfo";
  w->id_content->SetDataObject(u"d_fx_noupdate_f");
  w->id_content->SetTransObject(&client::sqlca);
  EXPECT_EQ(w->wf_retrieve(), 0);
  EXPECT_EQ(w->id_content->RowCount(), 0);
  EXPECT_TRUE(w->ib_notdo);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"?.issave|ge_personinfo"});
  EXPECT_EQ(Scalar(u"select count(*) from tc_ge_personinfo where issave = 4"), fours);

  w->is_ename = u"GE_PersonInfo";
  w->id_content->SetDataObject(u"d_ge_personinfo_f");
  w->id_content->SetTransObject(&client::sqlca);
  w->wf_retrieve();
  EXPECT_FALSE(w->ib_notdo);
  EXPECT_GT(Scalar(u"select count(*) from tc_ge_personinfo where issave = 4"), fours);
}

TEST_F(WindowFunctionsTest, FixedRulesByTheLoweredKeyAndAKeyWithoutRulesStillSaves) {
  w->id_content->SetDataObject(u"d_ge_personinfo_f");
  w->id_content->SetTransObject(&client::sqlca);
  w->is_ename = u"GE_PersonInfo";
  w->ib_notdo = false;
  ASSERT_GT(w->wf_retrieve(), 0);
  w->is_issave = u"issave";
  w->wf_recheck();
  bool person_rule = false;
  for (long r = 1; r <= Findings(); ++r) {
    person_rule = person_rule || FindingAt(r).content.rfind(u"年龄与", 0) == 0;
  }
  EXPECT_TRUE(person_rule);
  EXPECT_FALSE(client::sqlca.InTransaction());

  w->dw_detail->engine().Reset();
  w->id_content->SetDataObject(u"d_ge_building_f");
  w->id_content->SetTransObject(&client::sqlca);
  w->is_ename = u"ge_building";
  w->wf_retrieve();
  w->wf_recheck();
  EXPECT_EQ(Findings(), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(client::sqlca.InTransaction());
}

}  // namespace
}  // namespace quality
