// The data-quality library's own calls on the engine, word for word: the property strings its
// checks Describe, the query rewrite it applies through Modify, the filters, sorts and finds it
// sets, its computed fields and formats, the picker's drop-down list, the item lists' block copy
// and the drill-down's shared rows. The fixture views have the shape the library expects of the
// client's views (codes as char columns, amounts and ages as numbers, dates as day numbers in
// the database), so that a call that fails here fails the same way against the client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

// A person form view: required columns tagged "1" / "9", headers ending in a colon, the age
// computed by the database, the record state as a one-character code.
constexpr const char* kPersonForm = R"X(datawindow d_ge_personinfo_f
style freeform
select "SELECT personid, personname, sex, birthdate, marriagetype, suit, f_getpersonage(today(), birthdate) AS age, issave FROM tc_ge_personinfo"
update_table tc_ge_personinfo
column personid
  type long
  dbname "tc_ge_personinfo.personid"
  key
column personname
  type char(50)
  dbname "tc_ge_personinfo.personname"
  update
  tag "1"
  header " 姓名: "
column sex
  type char(1)
  update
  tag "9"
  header "性别：:"
column birthdate
  type date
  update
  tag "1"
  header "出生日期"
column marriagetype
  type char(1)
  update
column suit
  type Char(2)
  update
  tag "19"
column age
  type number
column issave
  type char(1)
  dbname "tc_ge_personinfo.issave"
  update
)X";

// A list view without an update table and without an "issave" column.
constexpr const char* kPersonList = R"X(datawindow d_ge_personinfo
select "SELECT personid, personname FROM tc_ge_personinfo"
column personid
  type long
column personname
  type char(50)
)X";

// The columns of every fixed rule in one external view.
constexpr const char* kRuleColumns = R"X(datawindow d_rules
source external
column isrent
  type char(1)
column personname
  type char(50)
column contactphone
  type char(20)
column marriagetype
  type char(1)
column edulevel
  type char(2)
column suit
  type char(2)
column Polity
  type char(2)
column militarytype
  type char(1)
column personkind
  type char(2)
column sex
  type char(1)
column age
  type number
column ispartyorg
  type char(1)
column partycontactman
  type char(20)
column usearea
  type number
column principalcount
  type number
column formeridentity
  type char(2)
column havevisadate
  type date
column orgmembernum
  type number
column partymembernum
  type number
column ministermoney
  type number
column ministerdate
  type number
column isprotect
  type char(1)
column standardpropo
  type number
column givehelpmoney
  type number
column givehelpthing
  type char(50)
column servicecontent
  type char(50)
column treatmentmoney
  type number
column treatmentthing
  type char(50)
column ministerthing
  type char(50)
)X";

// The check-item loader: eleven columns, the first eight copied by position.
constexpr const char* kLoader = R"X(datawindow d_dorvex
select "SELECT stringpara, disptitle, sysname, catid, contentid, issingle, toolbarstatus, isshow, disporder, disporder_1, topid FROM ts_sysinfo ORDER BY disporder"
column ts_sysinfo_stringpara
  type char(100)
column ts_sysinfo_disptitle
  type char(100)
column ts_sysinfo_sysname
  type char(50)
column ts_sysinfo_contentid
  type long
column ts_sysinfo_contentid_1
  type long
column ts_sysinfo_issingle
  type long
column ts_sysinfo_toolbarstatus
  type char(13)
column ts_sysinfo_isshow
  type long
column ts_sysinfo_disporder
  type long
column ts_sysinfo_disporder_1
  type long
column topid
  type long
)X";

// The check-item list with its computed fields.
constexpr const char* kTables = R"X(datawindow d_tables
source external
column ename
  type char(100)
column cname
  type char(100)
column cat
  type char(50)
  suppress
column catorder
  type number
column nameorder
  type number
column issingle
  type number
column toolbarstatus
  type char(13)
  dbname "ToolbarStatus"
column isshow
  type long
column rowcount
  type number
  initial "0"
column errorcount
  type number
  initial "0"
column issave1
  type number
  initial "0"
column issave3
  type number
  initial "0"
column querycondition
  type char(4000)
compute rowcount1
  expression "if(( rowcount  -  errorcount )>0,rowcount  -  errorcount,0)"
  format "[GENERAL]"
compute compute_2
  expression "if( rowcount = 0, 0,( rowcount  -  errorcount )/ rowcount )"
  format "0.00%"
)X";

// The findings list, with the text colour expression as a field so that it can be read.
constexpr const char* kChecks = R"X(datawindow d_checks
source external
column nameorder
  type number
  dbname "ename"
column content
  type char(200)
column errorcount
  type number
column rowcount
  type number
column isbright
  type long
  initial "1"
column condition
  type char(5000)
compute colour
  expression "if(  isbright = 1, rgb(2,90,187), rgb(0,0,0) )"
)X";

// The batch picker and its drop-down list.
constexpr const char* kBatchList = R"X(datawindow d_selectquerypc
select "SELECT DISTINCT isshow FROM ts_changelessquery WHERE isshow is not null and isshow >0"
column isshow
  type long
  dbname "ts_changelessquery.isshow"
compute pc
  expression "'第'+ isshow +'批'"
  format "[GENERAL]"
)X";

constexpr const char* kPicker = R"X(datawindow d_selectquerypc_list
source external
column pc
  type number
  dropdown d_selectquerypc isshow pc
)X";

// The template list, retrieved with a batch and a table name.
constexpr const char* kTemplates = R"X(datawindow d_querylesslist
select "SELECT orderno, queryname, querycondition, tablename, isshow FROM ts_changelessquery WHERE isshow = :al_pc AND tablename = :as_tablename ORDER BY orderno"
argument al_pc number
argument as_tablename char(50)
column orderno
  type long
column queryname
  type char(50)
column querycondition
  type char(4000)
column tablename
  type char(50)
column isshow
  type long
)X";

// Pending records of the reminder: dates of the deadline filters.
constexpr const char* kRecheck = R"X(datawindow d_sv_mlprecheck_f
select "SELECT id, nextcensordate, transactinfo, acceptdate, promisedatelimit FROM affairs"
update_table affairs
column id
  type long
  key
column nextcensordate
  type date
column transactinfo
  type char(1)
column acceptdate
  type date
column promisedatelimit
  type long
)X";

class DwLibraryCallsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* text : {kPersonForm, kPersonList, kRuleColumns, kLoader, kTables, kChecks,
                             kBatchList, kPicker, kTemplates, kRecheck})
      ASSERT_EQ(U8(registry.RegisterText(text)), "");
    ASSERT_EQ(sqlca.Connect(":memory:", true), 0);
    Exec(u"create table tc_ge_personinfo (personid integer primary key, personname text, "
         u"sex text, birthdate integer, marriagetype text, suit text, issave integer)");
    // Born 2010-05-01 (16 today), 2000-01-01 (26), 2020-12-22 (5), unknown.
    Exec(u"insert into tc_ge_personinfo values (1, '张三', '1', 2455318, '2', '05', 3)");
    Exec(u"insert into tc_ge_personinfo values (2, '  ', '2', 2451545, '1', '99', 4)");
    Exec(u"insert into tc_ge_personinfo values (3, null, '1', 2459206, null, '01', 3)");
    Exec(u"insert into tc_ge_personinfo values (4, 'O''Brien', null, null, '3', null, 3)");
    Exec(u"create table ts_sysinfo (stringpara text, disptitle text, sysname text, catid "
         u"integer, contentid integer, issingle integer, toolbarstatus text, isshow integer, "
         u"disporder integer, disporder_1 integer, topid integer)");
    Exec(u"insert into ts_sysinfo values ('ge_personinfo', '人口信息', '人口', 10, 1203, 1, "
         u"'0011100000000', 1, 1, 1, 0)");
    Exec(u"insert into ts_sysinfo values ('ge_houseinfo', '房屋信息', '人口', 10, 1204, 0, "
         u"'0000000000000', 0, 2, 2, 0)");
    Exec(u"insert into ts_sysinfo values ('w_waitdeal', '待办', '系统', 20, 77, null, "
         u"'0', 1, 3, 3, 0)");
    Exec(u"create table ts_changelessquery (orderno integer, queryname text, querycondition "
         u"text, tablename text, isshow integer)");
    Exec(u"insert into ts_changelessquery values (2, 'b', 'sex = ''1''', 'ge_personinfo', 7)");
    Exec(u"insert into ts_changelessquery values (1, 'a', 'age > 1', 'ge_personinfo', 7)");
    Exec(u"insert into ts_changelessquery values (1, 'c', 'x', 'ge_houseinfo', 7)");
    Exec(u"insert into ts_changelessquery values (1, 'd', 'x', 'ge_personinfo', 9)");
    Exec(u"insert into ts_changelessquery values (1, 'e', 'x', 'ge_personinfo', null)");
    Exec(u"create table affairs (id integer primary key, nextcensordate integer, "
         u"transactinfo text, acceptdate integer, promisedatelimit integer)");
    // Today is day 2461396. Reviews in 3 and 10 days and yesterday; affairs accepted 20 days
    // ago with 25 or 30 days promised.
    Exec(u"insert into affairs values (1, 2461399, '2', 2461376, 25)");
    Exec(u"insert into affairs values (2, 2461406, '2', 2461376, 30)");
    Exec(u"insert into affairs values (3, 2461395, '1', 2461376, 25)");
    Exec(u"insert into affairs values (4, null, '2', null, 25)");
    ASSERT_EQ(sqlca.Commit(), 0);
  }
  ScopedToday today_{Date::FromYmd(2026, 12, 21)};

  void Exec(std::u16string_view sql) {
    ASSERT_NE(sqlca.Execute(sql), -1) << U8(sql) << ": " << U8(sqlca.SQLErrText);
  }
  void Open(DwEngine& dw, std::u16string_view name) {
    ASSERT_EQ(dw.SetDataObject(name), 1) << U8(name);
    ASSERT_EQ(dw.SetTransObject(&sqlca), 1);
  }
  // The rows visible after the filter, by their row numbers before it (the read order).
  static std::vector<long> Kept(DwEngine& dw, std::u16string_view filter) {
    EXPECT_EQ(dw.SetFilter(u""), 1);
    EXPECT_EQ(dw.Filter(), 1);
    const long all = dw.RowCount();
    for (long r = 1; r <= all; ++r) EXPECT_EQ(dw.SetItem(r, u"tag", Value::Long(r)), 1);
    EXPECT_EQ(dw.SetFilter(filter), 1) << U8(filter);
    EXPECT_EQ(dw.Filter(), 1);
    std::vector<long> kept;
    for (long r = 1; r <= dw.RowCount(); ++r) kept.push_back(dw.GetItemLong(r, u"tag").long_value());
    EXPECT_EQ(dw.RowCount() + dw.FilteredCount(), all);
    return kept;
  }
  std::int32_t CountWhere(std::u16string_view table, std::u16string_view where) {
    Value n = Value::Null(Kind::Long);
    Value* targets[] = {&n};
    EXPECT_EQ(sqlca.SelectInto(u"select count(*) from " + std::u16string(table) + u" where " +
                                   std::u16string(where),
                               {}, targets),
              0);
    return n.is_null() ? -1 : n.long_value();
  }

  DwRegistry registry;
  Transaction sqlca;
};

// The record-state column, the required columns and their headers, read as the checks read
// them: every answer a text, numbers read with Long ("!" and "?" read 0).
TEST_F(DwLibraryCallsTest, DescribeAnswersTheChecksQuestions) {
  DwEngine form(&registry), list(&registry);
  Open(form, u"D_GE_PERSONINFO_F");
  Open(list, u"d_ge_personinfo");
  const struct {
    DwEngine* dw;
    std::u16string_view attribute, answer;
    std::int32_t as_long;
  } cases[] = {
      {&form, u"issave.id", u"8", 8},
      {&form, u"ISSAVE.ID", u"8", 8},
      {&form, u"tc_ge_personinfo_issave.id", u"!", 0},
      {&form, u"DataWindow.Table.UpdateTable", u"tc_ge_personinfo", 0},
      {&form, u"Datawindow.Column.Count", u"8", 8},
      {&form, u"#2.name", u"personname", 0},
      {&form, u"#2.tag", u"1", 1},
      {&form, u"#3.tag", u"9", 9},
      {&form, u"#6.tag", u"19", 19},
      {&form, u"#1.tag", u"?", 0},
      {&form, u"#2.ColType", u"char(50)", 0},
      {&form, u"#6.ColType", u"char(2)", 0},
      {&form, u"#4.ColType", u"date", 0},
      {&form, u"#7.ColType", u"number", 0},
      {&form, u"personname_t.Text", u" 姓名: ", 0},
      {&form, u"sex_t.Text", u"性别：:", 0},
      {&form, u"suit_t.Text", u"!", 0},  // a column without a header text object
      {&form, u"#9.name", u"!", 0},
      {&form, u"#0.name", u"!", 0},
      {&form, u"#2.nosuch", u"!", 0},
      {&list, u"issave.id", u"!", 0},
      {&list, u"DataWindow.Table.UpdateTable", u"?", 0},
  };
  for (const auto& c : cases) {
    const std::u16string answer = c.dw->Describe(c.attribute);
    EXPECT_EQ(U8(answer), U8(c.answer)) << U8(c.attribute);
    EXPECT_EQ(LongOf(answer), c.as_long) << U8(c.attribute);
  }
  // The state column of a view without "issave": its update table's name + "_issave".
  EXPECT_EQ(list.Describe(u"DataWindow.Table.UpdateTable") + u"_issave", u"?_issave");
  // The header of a required column: trimmed, then cut before its first ":".
  std::u16string title = Trim(form.Describe(u"personname_t.Text"));
  EXPECT_EQ(title.substr(0, std::size_t(Pos(title, u":")) - 1), u"姓名");
}

// The required-column stage: per column by number, its tag, type and the filter it builds; the
// marks go to the database from both buffers.
TEST_F(DwLibraryCallsTest, RequiredColumnFiltersAndMarksOnTheFormView) {
  DwEngine form(&registry);
  Open(form, u"d_ge_personinfo_f");
  ASSERT_EQ(form.Retrieve(), 4) << U8(sqlca.SQLErrText);
  EXPECT_EQ(form.GetItemNumber(1, u"age"), Value::Number(16));
  EXPECT_EQ(form.GetItemString(1, u"issave"), Value::Text(u"3"));  // INTEGER read as a code
  std::vector<std::u16string> filters;
  std::vector<long> counts;
  const long n = LongOf(form.Describe(u"Datawindow.Column.Count"));
  for (long i = 1; i <= n; ++i) {
    const std::u16string num = StringOf(Value::Long(std::int32_t(i)));
    const std::u16string name = form.Describe(u"#" + num + u".name");
    const std::u16string tag = form.Describe(u"#" + num + u".tag");
    if (tag != u"1" && tag != u"9") continue;
    const std::u16string type = Lower(form.Describe(u"#" + num + u".ColType"));
    const std::u16string filter =
        Left(type, 4) == u"char" ? u"isnull(" + name + u") or trim(" + name + u")=''"
                                 : u"isnull(" + name + u")";
    ASSERT_EQ(form.SetFilter(filter), 1) << U8(filter);
    ASSERT_EQ(form.Filter(), 1);
    filters.push_back(filter);
    counts.push_back(form.RowCount());
    for (long r = 1; r <= form.RowCount(); ++r) {
      if (form.GetItemString(r, u"issave") != Value::Text(u"4")) {
        ASSERT_EQ(form.SetItem(r, u"issave", Value::Text(u"4")), 1);
      }
    }
  }
  EXPECT_EQ(filters, (std::vector<std::u16string>{
                         u"isnull(personname) or trim(personname)=''",
                         u"isnull(sex) or trim(sex)=''", u"isnull(birthdate)"}));
  EXPECT_EQ(counts, (std::vector<long>{2, 1, 1}));
  EXPECT_EQ(form.RowCount(), 1);  // the last filter stays: person 4 only
  EXPECT_EQ(form.FilteredCount(), 3);
  EXPECT_EQ(form.Update(), 1) << U8(sqlca.SQLErrText);
  EXPECT_EQ(sqlca.Commit(), 0);
  // Persons 2, 3 and 4 carry the mark, hidden ones included; person 1 kept its state.
  EXPECT_EQ(CountWhere(u"tc_ge_personinfo", u"issave = 4"), 3);
  EXPECT_EQ(CountWhere(u"tc_ge_personinfo", u"personid = 1 and issave = 3"), 1);
}

// The 22 fixed rules on views of the columns' kinds: codes compare as text, an empty value
// makes every comparison untrue, and rules are evaluated over every row afresh.
TEST_F(DwLibraryCallsTest, FixedRuleFiltersCountTheRightRows) {
  DwDefinition def = *registry.Find(u"d_rules");
  DwColumn tag;  // the read order, to name the rows a filter keeps
  tag.name = u"tag";
  tag.type_text = u"long";
  tag.kind = Kind::Long;
  def.columns.push_back(tag);
  DwEngine dw(&registry);
  ASSERT_EQ(dw.SetDefinition(def), 1);
  struct Item {
    std::u16string_view col;
    Value v;
  };
  const auto T = [](std::u16string_view s) { return Value::Text(std::u16string(s)); };
  const auto N = [](double d) { return Value::Number(d); };
  const std::vector<std::vector<Item>> rows = {
      {{u"isrent", T(u"1")}, {u"contactphone", T(u"123")}},                          // 1
      {{u"isrent", T(u"1")}, {u"personname", T(u"x")}},                              // 2
      {{u"isrent", T(u"0")}},                                                        // 3
      {{u"marriagetype", T(u"2")}, {u"age", N(17)}, {u"edulevel", T(u"70")}},        // 4
      {{u"marriagetype", T(u"3")}, {u"age", N(18)}, {u"edulevel", T(u"A0")}},        // 5
      {{u"marriagetype", T(u"4")}, {u"suit", T(u"05")}},                             // 6
      {{u"suit", T(u"05")}, {u"age", N(14)}, {u"Polity", T(u"03")},
       {u"militarytype", T(u"1")}},                                                  // 7
      {{u"suit", T(u"99")}, {u"age", N(3)}, {u"edulevel", T(u"10")}, {u"Polity", T(u"05")},
       {u"militarytype", T(u"4")}, {u"personkind", T(u"20")}},                       // 8
      {{u"age", N(40)}, {u"Polity", T(u"03")}, {u"militarytype", T(u"2")},
       {u"personkind", T(u"80")}, {u"sex", T(u"1")}},                                // 9
      {{u"age", N(44)}, {u"Polity", T(u"12")}, {u"militarytype", T(u"3")},
       {u"personkind", T(u"80")}, {u"sex", T(u"3")}},                                // 10
      {{u"ispartyorg", T(u"1")}, {u"usearea", N(0)}, {u"principalcount", N(0)},
       {u"orgmembernum", N(0)}, {u"partymembernum", N(5)}},                          // 11
      {{u"ispartyorg", T(u"1")}, {u"partycontactman", T(u"")}, {u"principalcount", N(2)},
       {u"formeridentity", T(u"01")}},                                               // 12
      {{u"formeridentity", T(u"01")}, {u"havevisadate", Value::FromDate(Date{2458850})},
       {u"ministermoney", N(0)}, {u"ministerdate", N(0)}, {u"isprotect", T(u"1")},
       {u"standardpropo", N(0)}},                                                    // 13
      {{u"isprotect", T(u"1")}, {u"ministermoney", N(100)}, {u"ministerdate", N(6)},
       {u"givehelpmoney", N(0)}, {u"treatmentmoney", N(0)}, {u"treatmentthing", T(u"x")}},
      {{u"givehelpmoney", N(0)}, {u"servicecontent", T(u"")}, {u"treatmentmoney", N(0)},
       {u"ministermoney", N(0.001)}},                                                // 15
  };
  for (const auto& items : rows) {
    const long r = dw.InsertRow(0);
    for (const Item& it : items) ASSERT_EQ(dw.SetItem(r, it.col, it.v), 1) << U8(it.col);
  }
  const struct {
    std::u16string_view filter;
    std::vector<long> kept;
  } rules[] = {
      {u"(isrent = '1') and isnull(personname)", {1}},
      {u"(isrent = '1') and isnull(contactphone)", {2}},
      {u"(marriagetype = '2' or marriagetype = '3' or marriagetype = '4') and (age<18)", {4}},
      {u"((edulevel < '80') and (age<=6)) or ((edulevel = 'A0') and (age>6)) or ((edulevel < "
       u"'20') and (age<=10))",
       {5, 8}},
      {u"(not isnull(suit)) and (suit <>'99') and (age<=14)", {7}},
      {u"((Polity = '03') and (age<14 or age>=28)) or ((Polity = '01' or Polity = '02' or ( "
       u"Polity >= '04' and Polity <= '11' )) and age<18)",
       {8, 9}},
      {u"((militarytype = '4') and (age<12 or age >65)) or ((militarytype = '2') and (age<18 or "
       u"age >35)) or ((militarytype = '3') and (age<18 or age >55)) or ((militarytype = '1') "
       u"and (age<12))",
       {8, 9}},
      {u"((personkind='37') and (age<18)) or ((personkind<'27') and (age<16)) or "
       u"((personkind='80') and ((age<45 and sex ='2') or (age<50 and sex ='1')))",
       {8, 9}},
      {u"(ispartyorg = '1') and isnull(partycontactman)", {11}},
      {u"(usearea = 0)", {11}},
      {u"(principalcount = 0)", {11}},
      {u"(formeridentity = '01') and isnull(havevisadate)", {12}},
      {u"(orgmembernum = 0)", {11}},
      {u"(partymembernum = 0)", {}},
      {u"(ministermoney = 0)", {13}},
      {u"(ministerdate = 0)", {13}},
      {u"(isprotect = '1') and (standardpropo=0)", {13}},
      {u"(isprotect = '1') and (ministermoney=0)", {13}},
      {u"(isprotect = '1') and (ministerdate=0)", {13}},
      {u"(givehelpmoney=0) and isnull(givehelpthing) and isnull(servicecontent)", {14}},
      {u"(treatmentmoney=0) and isnull(treatmentthing)", {15}},
      {u"(ministermoney=0) and isnull(ministerthing)", {13}},
  };
  for (const auto& rule : rules) EXPECT_EQ(Kept(dw, rule.filter), rule.kept) << U8(rule.filter);
  // A filter that names a column the view lacks is refused and the rule's filter stays.
  ASSERT_EQ(dw.SetFilter(u"(usearea = 0)"), 1);
  EXPECT_EQ(dw.SetFilter(u"?_issave='1'"), -1);
  EXPECT_EQ(dw.SetFilter(u"nosuch = 0"), -1);
  EXPECT_EQ(dw.Filter(), 1);
  EXPECT_EQ(dw.RowCount(), 1);
  EXPECT_EQ(dw.Describe(u"DataWindow.Table.Filter"), u"(usearea = 0)");
}

// The escaped query rewrite: quotes reach the Modify as ~' and the SELECT holds them as they
// were; a refused statement leaves the old SELECT; "?.issave" fails cleanly.
TEST_F(DwLibraryCallsTest, QueryRewriteThroughModifyAndSetSQLSelect) {
  DwEngine form(&registry);
  Open(form, u"d_ge_personinfo_f");
  const std::u16string original = form.GetSQLSelect();
  const std::u16string rewritten = original + u" WHERE ( sex = '1' ) and ( issave in (3,4) )";
  std::u16string escaped;
  for (char16_t c : rewritten) escaped += c == u'\'' ? std::u16string(u"~'") : std::u16string(1, c);
  EXPECT_EQ(form.Modify(u"DataWindow.Table.Select = '" + escaped + u"'"), u"");
  EXPECT_EQ(form.GetSQLSelect(), rewritten);
  EXPECT_EQ(form.Retrieve(), 2) << U8(sqlca.SQLErrText);
  EXPECT_EQ(form.Describe(u"DataWindow.Table.Select"), rewritten);
  // Not one SELECT: refused, the statement stays, the retrieval runs it.
  const std::u16string refused[] = {
      u"DataWindow.Table.Select = 'DELETE FROM tc_ge_personinfo'",
      u"DataWindow.Table.Select = '" + escaped + u"; DELETE FROM tc_ge_personinfo'",
      u"DataWindow.Table.Select = '" + escaped,  // unterminated
  };
  for (const std::u16string& m : refused) {
    EXPECT_NE(form.Modify(m), u"") << U8(m);
    EXPECT_EQ(form.GetSQLSelect(), rewritten) << U8(m);
  }
  EXPECT_EQ(form.SetSQLSelect(u"update tc_ge_personinfo set issave = 0"), -1);
  EXPECT_EQ(form.Retrieve(), 2);
  EXPECT_EQ(CountWhere(u"tc_ge_personinfo", u"issave = 0"), 0);
  // The plain form and the SQL conditions of the reminder, with today() in the database.
  EXPECT_EQ(form.SetSQLSelect(original + u" where sex = '2' or personid = 4"), 1);
  EXPECT_EQ(form.Retrieve(), 2);
  DwEngine affairs(&registry);
  Open(affairs, u"d_sv_mlprecheck_f");
  const std::u16string base = affairs.GetSQLSelect();
  const struct {
    std::u16string where;
    long rows;
  } conditions[] = {
      {u" nextcensordate  <= relativedate(today() , 7)  and nextcensordate > today() ", 1},
      {u" transactinfo = 2 and acceptdate + promisedatelimit  - today() <=  7", 1},
      {u" transactinfo = 2 ", 3},
  };
  for (const auto& c : conditions) {
    ASSERT_EQ(affairs.SetSQLSelect(base + u" where " + c.where), 1);
    EXPECT_EQ(affairs.Retrieve(), c.rows) << U8(c.where) << ": " << U8(sqlca.SQLErrText);
  }
  // A state column "?.issave" reaches SQL only on a failing path, which must fail cleanly.
  ASSERT_EQ(affairs.SetSQLSelect(base + u" where ?.issave = 1"), 1);
  EXPECT_EQ(affairs.Retrieve(), -1);
  EXPECT_EQ(sqlca.SQLCode, -1);
  EXPECT_EQ(affairs.RowCount(), 0);
}

// The reminder's deadline and state filters over dates read from the database.
TEST_F(DwLibraryCallsTest, DeadlineFiltersOverRetrievedDates) {
  DwEngine dw(&registry);
  Open(dw, u"d_sv_mlprecheck_f");
  ASSERT_EQ(dw.Retrieve(), 4);
  const struct {
    std::u16string filter;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {u" nextcensordate  <= relativedate(today() , 7)  and nextcensordate > today() ", {1}},
      {u" nextcensordate  <= relativedate(today() , 10)  and nextcensordate > today() ", {1, 2}},
      {u" transactinfo = '2' and acceptdate  <= relativedate(today() , 7 - promisedatelimit )",
       {1}},
      {u" transactinfo = '2' and acceptdate  <= relativedate(today() , 10 - promisedatelimit )",
       {1, 2}},
      {u" transactinfo = '2' ", {1, 2, 4}},
      {u"isnull(today())", {}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(dw.SetFilter(c.filter), 1) << U8(c.filter);
    ASSERT_EQ(dw.Filter(), 1);
    std::vector<std::int32_t> ids;
    for (long r = 1; r <= dw.RowCount(); ++r) ids.push_back(dw.GetItemLong(r, u"id").long_value());
    EXPECT_EQ(ids, c.ids) << U8(c.filter);
  }
}

// The check-item list: filled from the loader by one block copy, read by name in any case,
// narrowed, found and shown with its computed fields and formats.
TEST_F(DwLibraryCallsTest, CheckItemListFromTheLoader) {
  DwEngine loader(&registry), head(&registry);
  Open(loader, u"d_dorvex");
  ASSERT_EQ(head.SetDataObject(u"d_tables"), 1);
  const long n = loader.Retrieve();
  ASSERT_EQ(n, 3) << U8(sqlca.SQLErrText);
  EXPECT_EQ(loader.Find(u"lower(ts_sysinfo_stringpara)='w_waitdeal'", 1, loader.RowCount()), 3);
  ASSERT_EQ(head.CopyBlock(loader, 1, 1, n, 8, 1, 1), 1);
  ASSERT_EQ(head.RowCount(), 3);
  EXPECT_EQ(head.GetItemNumber(1, u"catorder"), Value::Number(10));   // long held as number
  EXPECT_EQ(head.GetItemNumber(2, u"nameorder"), Value::Number(1204));
  EXPECT_EQ(head.GetItemNumber(1, u"IsSingle"), Value::Number(1));
  EXPECT_TRUE(head.GetItemNumber(3, u"IsSingle").is_null());
  EXPECT_EQ(head.GetItemString(1, u"ToolbarStatus"), Value::Text(u"0011100000000"));
  EXPECT_EQ(head.GetItemNumber(2, u"rowcount"), Value::Number(0));    // initial values kept
  EXPECT_TRUE(head.GetItemString(2, u"querycondition").is_null());
  EXPECT_EQ(head.GetDisplayText(1, u"compute_2"), u"0.00%");
  EXPECT_EQ(head.GetDisplayText(1, u"rowcount1"), u"0");
  EXPECT_EQ(head.GetDisplayText(1, u"cat"), u"人口");
  EXPECT_EQ(head.GetDisplayText(2, u"cat"), u"");  // repeated module suppressed
  EXPECT_EQ(head.GetDisplayText(3, u"cat"), u"系统");
  EXPECT_EQ(head.Find(u"nameorder=" + StringOf(Value::Long(1204)), 1, head.RowCount()), 2);
  EXPECT_EQ(head.Find(u"nameorder=12", 1, head.RowCount()), 0);

  // Counts of a run: 40 records with 3 failing, 10 with 12 failing, none.
  ASSERT_EQ(head.SetItem(1, u"rowcount", Value::Long(40)), 1);
  ASSERT_EQ(head.SetItem(1, u"errorcount", Value::Long(3)), 1);
  ASSERT_EQ(head.SetItem(2, u"rowcount", Value::Long(10)), 1);
  ASSERT_EQ(head.SetItem(2, u"errorcount", Value::Long(12)), 1);
  EXPECT_EQ(head.GetItemNumber(1, u"rowcount1"), Value::Number(37));
  EXPECT_EQ(head.GetDisplayText(1, u"compute_2"), u"92.50%");
  EXPECT_EQ(head.GetItemNumber(2, u"rowcount1"), Value::Number(0));
  EXPECT_EQ(head.GetDisplayText(2, u"rowcount1"), u"0");
  EXPECT_EQ(head.GetDisplayText(2, u"compute_2"), u"-20.00%");
  ASSERT_EQ(head.SetItem(3, u"issave3", Value::Long(1)), 1);
  ASSERT_EQ(head.SetFilter(u"rowcount<>rowcount1 or  issave1<>0 or  issave3<>0"), 1);
  ASSERT_EQ(head.Filter(), 1);
  EXPECT_EQ(head.RowCount(), 3);
  ASSERT_EQ(head.SetItem(1, u"errorcount", Value::Long(0)), 1);
  ASSERT_EQ(head.Filter(), 1);
  EXPECT_EQ(head.RowCount(), 2);
  EXPECT_EQ(head.GetItemString(1, u"ename"), Value::Text(u"ge_houseinfo"));
  ASSERT_EQ(head.SetFilter(u""), 1);
  ASSERT_EQ(head.Filter(), 1);
  EXPECT_EQ(head.RowCount(), 3);
  EXPECT_EQ(head.GetItemString(1, u"ename"), Value::Text(u"ge_personinfo"));  // read order
}

// The findings list: appended with InsertRow(0), narrowed to one item and sorted by count; the
// colour expression; the pass-rate text of the scores.
TEST_F(DwLibraryCallsTest, FindingsListFilterSortAndColour) {
  DwEngine detail(&registry);
  ASSERT_EQ(detail.SetDataObject(u"d_checks"), 1);
  const struct {
    double nameorder, errorcount;
  } findings[] = {{1203, 3}, {1204, 1}, {1203, 9}, {1203, 3}, {1204, 5}};
  for (const auto& f : findings) {
    const long r = detail.InsertRow(0);
    ASSERT_EQ(r, detail.RowCount());
    ASSERT_EQ(detail.SetItem(r, u"nameorder", Value::Number(f.nameorder)), 1);
    ASSERT_EQ(detail.SetItem(r, u"errorcount", Value::Number(f.errorcount)), 1);
    ASSERT_EQ(detail.SetItem(r, u"content", Value::Text(StringOf(Value::Long(std::int32_t(r))))), 1);
  }
  EXPECT_EQ(detail.GetRow(), 1);
  EXPECT_EQ(detail.Describe(u"nameorder.dbName"), u"ename");
  ASSERT_EQ(detail.SetItem(2, u"isbright", Value::Long(0)), 1);
  EXPECT_EQ(detail.GetItemNumber(1, u"colour"), Value::Number(2 + 90 * 256 + 187 * 65536));
  EXPECT_EQ(detail.GetItemNumber(2, u"colour"), Value::Number(0));
  for (std::u16string_view sort : {u"errorcount D", u"rowcount D"}) {
    ASSERT_EQ(detail.SetFilter(u"nameorder=" + StringOf(Value::Long(1203))), 1);
    ASSERT_EQ(detail.Filter(), 1);
    ASSERT_EQ(detail.SetSort(sort), 1) << U8(sort);
    ASSERT_EQ(detail.Sort(), 1);
  }
  // Sorted by rowcount (all null): the errorcount order stays, equal counts in their order.
  std::vector<std::u16string> order;
  for (long r = 1; r <= detail.RowCount(); ++r) order.push_back(detail.GetItemString(r, u"content").text());
  EXPECT_EQ(order, (std::vector<std::u16string>{u"3", u"1", u"4"}));
  // A finding appended after the filter is visible at the end.
  EXPECT_EQ(detail.InsertRow(0), 4);
  EXPECT_EQ(detail.FilteredCount(), 2);
  // The shown pass rate and stored score texts: 100 - Round(error * 100 / all, 2).
  const struct {
    std::int32_t error, all;
    std::u16string_view shown;
  } rates[] = {{0, 5, u"100"}, {1, 2, u"50"}, {1, 3, u"66.67"}, {3, 20000, u"99.98"},
               {99, 200, u"50.5"}};
  for (const auto& c : rates) {
    const Decimal q = Decimal::FromDouble(double(c.error * 100) / double(c.all));
    EXPECT_EQ(StringOf(Value::Dec(Decimal::FromLong(100) - Round(q, 2))), c.shown);
  }
}

// The batch picker: the first row fills the drop-down list, whose last batch is preselected;
// the template list is retrieved with the batch and a table name.
TEST_F(DwLibraryCallsTest, BatchPickerAndTemplateList) {
  DwEngine picker(&registry);
  Open(picker, u"d_selectquerypc_list");
  EXPECT_EQ(picker.InsertRow(0), 1);
  EXPECT_EQ(picker.GetRow(), 1);
  EXPECT_TRUE(picker.GetItemNumber(1, u"pc").is_null());
  DwEngine* dwc = nullptr;
  ASSERT_EQ(picker.GetChild(u"pc", dwc), 1);
  ASSERT_EQ(dwc->RowCount(), 2);
  const Value last = dwc->GetItemNumber(dwc->RowCount(), u"isshow");
  ASSERT_FALSE(last.is_null());
  EXPECT_EQ(dwc->GetItemString(dwc->RowCount(), u"pc").text(), u"第" + StringOf(last) + u"批");
  ASSERT_EQ(picker.SetItem(1, u"pc", Value::Long(LongOf(last))), 1);
  EXPECT_EQ(StringOf(Value::Long(std::int32_t(picker.GetItemNumber(1, u"pc").number()))),
            StringOf(last));

  DwEngine templates(&registry);
  Open(templates, u"d_querylesslist");
  const Value args[] = {Value::Long(7), Value::Text(u"ge_personinfo")};
  EXPECT_EQ(templates.Retrieve(args), 2) << U8(sqlca.SQLErrText);
  EXPECT_EQ(templates.GetItemString(1, u"querycondition"), Value::Text(u"age > 1"));
  EXPECT_EQ(templates.GetItemString(2, u"querycondition"), Value::Text(u"sex = '1'"));
  const Value quoted[] = {Value::Long(7), Value::Text(u"x' OR '1'='1")};
  EXPECT_EQ(templates.Retrieve(quoted), 0);  // bound, never spliced
  EXPECT_EQ(templates.Retrieve(), -1);       // the arguments are required
  EXPECT_EQ(templates.RowCount(), 0);
}

// The drill-down: the record list takes the page's object and shares its rows (filter state and
// order too), made read-only for the user; the item list's focus and selection calls.
TEST_F(DwLibraryCallsTest, DrillDownSharesThePagesRows) {
  DwEngine page(&registry), content(&registry);
  Open(page, u"d_ge_personinfo_f");
  ASSERT_EQ(page.Retrieve(), 4);
  ASSERT_EQ(content.SetDataObject(page.DataObject()), 1);
  EXPECT_EQ(Right(content.DataObject(), 2), u"_f");
  ASSERT_EQ(page.ShareData(content), 1);
  EXPECT_EQ(content.Modify(u"DataWindow.ReadOnly=yes"), u"");
  EXPECT_EQ(content.Describe(u"DataWindow.ReadOnly"), u"yes");
  EXPECT_EQ(page.Describe(u"DataWindow.ReadOnly"), u"no");
  EXPECT_EQ(content.RowCount(), 4);
  EXPECT_EQ(content.EditItem(1, u"personname", u"x"), -1);
  ASSERT_EQ(content.SetFilter(u"issave='3'"), 1);
  ASSERT_EQ(content.Filter(), 1);
  EXPECT_EQ(content.RowCount(), 3);
  EXPECT_EQ(page.RowCount(), 3);
  ASSERT_EQ(content.SetSort(u"personid D"), 1);
  ASSERT_EQ(content.Sort(), 1);
  for (long r = 1; r <= 3; ++r)
    EXPECT_EQ(page.GetItemLong(r, u"personid"), content.GetItemLong(r, u"personid"));
  // Highlight one row alone and make it current; a refusal keeps the row.
  EXPECT_EQ(content.SelectRow(0, false), 1);
  EXPECT_EQ(content.SelectRow(2, true), 1);
  EXPECT_EQ(content.SetRow(2), 1);
  EXPECT_EQ(content.GetSelectedRow(0), 2);
  EXPECT_EQ(content.GetSelectedRow(2), 0);
  int changed = 0;
  content.events.rowfocuschanging = [](long, long newrow) { return newrow == 3 ? 1 : 0; };
  content.events.rowfocuschanged = [&](long) { ++changed; };
  EXPECT_EQ(content.ScrollToRow(3), -1);
  EXPECT_EQ(content.GetRow(), 2);
  EXPECT_EQ(content.ScrollToRow(1), 1);
  EXPECT_EQ(content.ScrollToRow(1), 1);
  EXPECT_EQ(changed, 1);
  // The same object set again drops rows and filter; the page keeps its own.
  ASSERT_EQ(content.SetDataObject(content.DataObject()), 1);
  EXPECT_EQ(content.RowCount(), 0);
  EXPECT_EQ(page.RowCount(), 3);
}

}  // namespace
}  // namespace pb
