// Tests of the library's DataWindow objects: every object loads with its columns, types,
// initial values and texts; the loader's SELECT picks the right menu entries in the right order;
// the computed fields and suppression show what the item list and findings list must show.
#include "quality/views/library_views.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pb/dw_engine.h"
#include "platform/pb/sql.h"
#include "platform/pb/utf.h"
#include "quality/common/check_item.h"
#include "quality/common/finding.h"
#ifdef DORVEX_HAVE_CLIENT_DB
#include "platform/client/schema.h"
#endif

namespace quality {
namespace {

using pb::Value;

class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::u16string> errors;
    registered = RegisterLibraryViews(registry, &errors);
    for (const auto& e : errors) ADD_FAILURE() << pb::Utf16ToUtf8(e);
  }
  const pb::DwDefinition& Def(std::u16string_view name) {
    const pb::DwDefinition* d = registry.Find(name);
    EXPECT_NE(d, nullptr) << pb::Utf16ToUtf8(name);
    static const pb::DwDefinition empty;
    return d ? *d : empty;
  }
  std::u16string Text(std::u16string_view view, std::u16string_view object) {
    const pb::DwDefinition& d = Def(view);
    int i = d.FindText(object);
    return i < 0 ? u"<none>" : d.texts[i].text;
  }

  pb::DwRegistry registry;
  int registered = 0;
};

// "name type [initial]" per column, in column order.
struct ViewShape {
  const char16_t* name;
  std::vector<std::u16string> columns;
};

std::vector<std::u16string> Shape(const pb::DwDefinition& d) {
  std::vector<std::u16string> out;
  for (const pb::DwColumn& c : d.columns) {
    std::u16string s = c.name + u" " + c.type_text;
    if (c.initial) s += u" =" + *c.initial;
    if (!c.dbname.empty() && c.dbname.find(u'.') == std::u16string::npos) s += u" @" + c.dbname;
    out.push_back(s);
  }
  return out;
}

TEST_F(ViewsTest, EveryObjectLoadsWithItsColumns) {
  EXPECT_EQ(registered, 10);
  const ViewShape shapes[] = {
      {u"d_tables",
       {u"ename char(100)", u"cname char(100)", u"cat char(50)", u"catorder number",
        u"nameorder number", u"issingle number", u"toolbarstatus char(13) @ToolbarStatus",
        u"isshow long", u"rowcount number =0", u"errorcount number =0",
        u"querycondition char(3000)", u"issave1 number =0", u"issave3 number =0",
        u"save1condition char(3000)", u"save3condition char(3000)"}},
      {u"d_waitdeal",
       {u"ename char(100)", u"cname char(100)", u"cat char(50)", u"catorder number",
        u"nameorder number", u"issingle number", u"toolbarstatus char(13) @ToolbarStatus",
        u"isshow long @name_1", u"rowcount number =0"}},
      {u"d_checks",
       {u"nameorder number @ename", u"content char(100)", u"errorcount number",
        u"rowcount number", u"isbright number =1", u"condition char(5000)",
        u"tablesql char(5000)", u"note char(5000)"}},
      {u"d_dealitem",
       {u"nameorder number @ename", u"content char(100)", u"rowcount number",
        u"condition char(200)"}},
      {u"d_dorvexcount",
       {u"issave1 long", u"idcard1 long", u"idcard2 long", u"personname long", u"sex long",
        u"issave2 long", u"rprname long", u"vote char(10)", u"idcard3 long"}},
      {u"d_querynote", {u"note char(5000)"}},
      {u"d_dorvex",
       {u"ts_sysinfo_stringpara char(100)", u"ts_sysinfo_disptitle char(100)",
        u"ts_sysinfo_sysname char(50)", u"ts_sysinfo_contentid long",
        u"ts_sysinfo_contentid_1 long", u"ts_sysinfo_issingle long",
        u"ts_sysinfo_toolbarstatus char(13)", u"ts_sysinfo_isshow long",
        u"ts_sysinfo_disporder long", u"ts_sysinfo_disporder_1 long", u"topid long"}},
      {u"d_querylesslist",
       {u"orderno long", u"queryname char(100)", u"querycomment char(254)",
        u"tablename char(100)", u"querycondition char(1000)", u"isshow long",
        u"commno char(12)"}},
      {u"d_selectquerypc", {u"isshow long"}},
      {u"d_selectquerypc_list", {u"pc number"}},
  };
  for (const ViewShape& s : shapes) {
    EXPECT_EQ(Shape(Def(s.name)), s.columns) << pb::Utf16ToUtf8(s.name);
  }
  const pb::DwDefinition& checks = Def(u"d_checks");
  EXPECT_EQ(checks.source, pb::DwSource::External);
  EXPECT_EQ(Def(u"d_dorvexcount").style, pb::DwStyle::Freeform);
  EXPECT_EQ(Def(u"d_querynote").style, pb::DwStyle::Freeform);
  // Names are looked up without regard to case.
  EXPECT_NE(registry.Find(u"D_TABLES"), nullptr);
}

TEST_F(ViewsTest, HeaderTexts) {
  struct T {
    const char16_t* view;
    const char16_t* object;
    const char16_t* text;
  };
  const T texts[] = {
      {u"d_tables", u"cat_t", u"模块"},          {u"d_tables", u"cname_t", u"项目"},
      {u"d_tables", u"rowcount_t", u"总记录数"}, {u"d_tables", u"t_1", u"合格记录数"},
      {u"d_tables", u"issave1_t", u"临时保存记录"}, {u"d_tables", u"issave3_t", u"迁移后没修改"},
      {u"d_tables", u"t_2", u"合格率"},
      {u"d_waitdeal", u"cat_t", u"模块"},        {u"d_waitdeal", u"cname_t", u"项目"},
      {u"d_waitdeal", u"rowcount_t", u"待办数量"},
      {u"d_checks", u"content_t", u"检查内容"},  {u"d_checks", u"errorcount_t", u"不合格记录数"},
      {u"d_checks", u"errordegree_t", u"不合格率"},
      {u"d_dealitem", u"content_t", u"待办项目"}, {u"d_dealitem", u"errorcount_t", u"待办数量"},
      {u"d_dorvex", u"ts_sysinfo_sysname_t", u"模块"},
      {u"d_dorvex", u"ts_sysinfo_disptitle_t", u"项目"},
      {u"d_dorvexcount", u"t_1", u"系统不合格数据综合统计报告"},
      {u"d_dorvexcount", u"issave1_t", u"临时保存记录数"},
      {u"d_dorvexcount", u"rprname_t", u"户主姓名为空的记录数"},
      {u"d_dorvexcount", u"idcard2_t", u"身份证为空记录数"},
      {u"d_dorvexcount", u"sex_t", u"性别为空记录数"},
      {u"d_dorvexcount", u"idcard1_t", u"身份证号码中含有*记录数"},
      {u"d_dorvexcount", u"personname_t", u"姓名为空记录数"},
      {u"d_dorvexcount", u"issave2_t", u"迁移后数据没有修改的记录数"},
      {u"d_dorvexcount", u"t_2", u"第六届选举情况"},
      {u"d_dorvexcount", u"t_3", u"身份证含有非法字符记录数"},
      {u"d_querynote", u"gb_1", u"查询模板不合格项目说明"},
      {u"d_selectquerypc_list", u"pc_t", u"Pc"},
  };
  for (const T& t : texts) {
    EXPECT_EQ(Text(t.view, t.object), t.text) << pb::Utf16ToUtf8(t.view) << " "
                                               << pb::Utf16ToUtf8(t.object);
  }
  const pb::DwDefinition& dorvex = Def(u"d_dorvex");
  EXPECT_EQ(dorvex.columns[2].tag, u"菜单字段名称");
  EXPECT_EQ(dorvex.columns[1].tag, u"显示标题");
  EXPECT_TRUE(dorvex.columns[2].suppress);
  EXPECT_TRUE(Def(u"d_tables").columns[2].suppress);
  EXPECT_TRUE(Def(u"d_waitdeal").columns[2].suppress);
}

// Computed fields of the item list: passing records clamped at 0, pass rate not clamped.
TEST_F(ViewsTest, ItemListComputedFields) {
  pb::DwEngine dw(&registry);
  ASSERT_EQ(dw.SetDataObject(u"d_tables"), 1);
  struct Case {
    double rowcount, errorcount;
    const char16_t* passing;
    const char16_t* rate;
  };
  const Case cases[] = {
      {0, 0, u"0", u"0.00%"},
      {200, 3, u"197", u"98.50%"},
      {10, 12, u"0", u"-20.00%"},
      {7, 7, u"0", u"0.00%"},
  };
  for (const Case& c : cases) {
    long row = dw.InsertRow(0);
    ASSERT_GT(row, 0);
    dw.SetItem(row, u"rowcount", Value::Number(c.rowcount));
    dw.SetItem(row, u"errorcount", Value::Number(c.errorcount));
    EXPECT_EQ(dw.GetDisplayText(row, u"rowcount1"), c.passing) << c.rowcount;
    EXPECT_EQ(dw.GetDisplayText(row, u"compute_2"), c.rate) << c.rowcount;
  }
  // A new row before any run: zeros and 0.00%, null conditions.
  long fresh = dw.InsertRow(0);
  EXPECT_EQ(dw.GetDisplayText(fresh, u"rowcount"), u"0");
  EXPECT_EQ(dw.GetDisplayText(fresh, u"compute_2"), u"0.00%");
  EXPECT_TRUE(dw.GetItemString(fresh, u"querycondition").is_null());
  // The run's narrowing filter compiles against the computed field.
  EXPECT_EQ(dw.SetFilter(u"rowcount<>rowcount1 or  issave1<>0 or  issave3<>0"), 1);
  dw.Filter();
  // Every item with failing records stays (200/3, 10/12, 7/7); the empty ones go.
  EXPECT_EQ(dw.RowCount(), 3);
}

TEST_F(ViewsTest, FindingShareOfFailingRecords) {
  pb::DwEngine dw(&registry);
  ASSERT_EQ(dw.SetDataObject(u"d_checks"), 1);
  long a = dw.InsertRow(0);
  EXPECT_EQ(dw.GetItemNumber(a, u"isbright"), Value::Number(1));
  dw.SetItem(a, u"rowcount", Value::Number(40));
  dw.SetItem(a, u"errorcount", Value::Number(3));
  EXPECT_EQ(dw.GetDisplayText(a, u"compute_2"), u"7.50%");
  long b = dw.InsertRow(0);
  dw.SetItem(b, u"rowcount", Value::Number(0));
  dw.SetItem(b, u"errorcount", Value::Number(0));
  EXPECT_EQ(dw.GetDisplayText(b, u"compute_2"), u"0.00%");
  // The findings of one item, largest count first; a finding without a count ("没有数据")
  // goes last.
  long n = dw.InsertRow(0);
  dw.SetItem(n, u"content", Value::Text(u"没有数据"));
  long c = dw.InsertRow(0);
  dw.SetItem(c, u"errorcount", Value::Number(9));
  EXPECT_EQ(dw.SetSort(u"errorcount D"), 1);
  dw.Sort();
  EXPECT_EQ(dw.GetItemNumber(1, u"errorcount"), Value::Number(9));
  EXPECT_EQ(ReadFinding(dw, 4).content, u"没有数据");
  EXPECT_EQ(ReadFinding(dw, 4).isbright, 1);
  EXPECT_EQ(ReadFinding(dw, 4).errorcount, std::nullopt);
}

TEST_F(ViewsTest, ModuleNameIsSuppressedInRuns) {
  for (const char16_t* view : {u"d_tables", u"d_waitdeal"}) {
    pb::DwEngine dw(&registry);
    ASSERT_EQ(dw.SetDataObject(view), 1);
    for (const char16_t* cat : {u"人口", u"人口", u"房屋", u"人口"}) {
      dw.SetItem(dw.InsertRow(0), u"cat", Value::Text(cat));
    }
    EXPECT_EQ(dw.GetDisplayText(1, u"cat"), u"人口");
    EXPECT_EQ(dw.GetDisplayText(2, u"cat"), u"");
    EXPECT_EQ(dw.GetDisplayText(3, u"cat"), u"房屋");
    EXPECT_EQ(dw.GetDisplayText(4, u"cat"), u"人口");
  }
}

// A small module menu: which entries become check items, in which order.
class LoaderTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ASSERT_EQ(sqlca.Connect(":memory:"), 0);
    Exec(u"CREATE TABLE ts_sysinfo (contentid INTEGER PRIMARY KEY, parentid INTEGER, "
         u"stringpara TEXT, disptitle TEXT, sysname TEXT, issingle INTEGER, toolbarstatus TEXT, "
         u"isshow INTEGER, isbottom INTEGER, systype INTEGER, disporder INTEGER, topid INTEGER)");
    Exec(u"CREATE TABLE ts_sysrelation (relaid INTEGER, toolbarstatus TEXT)");
    Exec(u"CREATE TABLE ts_changelessquery (orderno INTEGER, queryname TEXT, querycomment TEXT, "
         u"tablename TEXT, querycondition TEXT, isshow INTEGER, commno TEXT)");
    // Modules 1 (disporder 2, topid 1) and 2 (disporder 1, topid 2).
    Exec(u"INSERT INTO ts_sysinfo VALUES "
         u"(1, 0, NULL, NULL, '人口管理', 0, '0000000000000', 1, 0, 1, 2, 1),"
         u"(2, 0, NULL, NULL, '房屋管理', 0, '0000000000000', 1, 0, 1, 1, 2),"
         // Listed: leaves with isshow 1.
         u"(11, 1, 'ge_personinfo', '人口信息', NULL, 1, '0000000000000', 1, 1, 1, 2, 1),"
         u"(12, 1, 'ge_family', '家庭信息', NULL, 0, '0000000000000', 1, 1, 1, 1, 1),"
         u"(21, 2, 'ge_building', '房屋信息', NULL, 0, '0101000000000', 1, 1, 1, 1, 2),"
         // Listed through a relation row; two such rows list it once.
         u"(13, 1, 'sv_mlprecheck', '低保复审', NULL, 0, '0000000000000', 0, 1, 1, 3, 1),"
         // Same display order as item 13: the smaller content id comes first.
         u"(10, 1, 'og_rightrecord', '维权', NULL, 0, '0000000000000', 1, 1, 1, 3, 1),"
         // Not listed: toolbar 00111..., not a leaf, other systype, isshow 0 without
         // relation, relation whose toolbar begins 00111, orphan.
         u"(14, 1, 'x_toolbar', 'x', NULL, 0, '0011100000000', 1, 1, 1, 4, 1),"
         u"(15, 1, 'x_branch', 'x', NULL, 0, '0000000000000', 1, 0, 1, 5, 1),"
         u"(16, 1, 'x_systype', 'x', NULL, 0, '0000000000000', 1, 1, 2, 6, 1),"
         u"(17, 1, 'x_hidden', 'x', NULL, 0, '0000000000000', 0, 1, 1, 7, 1),"
         u"(18, 1, 'x_relation', 'x', NULL, 0, '0000000000000', 0, 1, 1, 8, 1),"
         u"(19, 99, 'x_orphan', 'x', NULL, 0, '0000000000000', 1, 1, 1, 9, 1)");
    Exec(u"INSERT INTO ts_sysrelation VALUES (13, '0000000000000'), (13, '0100000000000'), "
         u"(18, '0011100000000')");
    Exec(u"INSERT INTO ts_changelessquery VALUES "
         u"(1, 'a', '姓名为空', 'd_ge_personinfo', 'personname is null', 2, '001'),"
         u"(2, 'b', NULL, 'd_ge_personinfo', 'sex is null', 2, '002'),"
         u"(3, 'c', 'x', 'd_ge_family', 'x is null', 2, '001'),"
         u"(4, 'd', 'x', 'd_ge_personinfo', 'x is null', 5, '001'),"
         u"(5, 'e', 'x', 'd_ge_personinfo', 'x is null', 1, '001'),"
         u"(6, 'f', 'x', 'd_ge_personinfo', 'x is null', NULL, '001'),"
         u"(7, 'g', 'x', 'd_ge_personinfo', 'x is null', 0, '001'),"
         u"(8, 'h', 'x', 'd_ge_personinfo', 'x is null', -3, '001')");
    ASSERT_EQ(sqlca.Commit(), 0);
  }
  void Exec(std::u16string_view sql) { ASSERT_EQ(sqlca.Execute(sql), 0) << pb::Utf16ToUtf8(sqlca.SQLErrText); }

  pb::Transaction sqlca;
};

TEST_F(LoaderTest, ListsTheCheckItemsInMenuOrder) {
  pb::DwEngine loader(&registry);
  ASSERT_EQ(loader.SetDataObject(u"d_dorvex"), 1);
  ASSERT_EQ(loader.SetTransObject(&sqlca), 1);
  ASSERT_EQ(loader.Retrieve(), 5) << pb::Utf16ToUtf8(sqlca.SQLErrText);
  std::vector<std::u16string> keys;
  for (long r = 1; r <= loader.RowCount(); ++r) {
    keys.push_back(loader.GetItemString(r, 1).text());
  }
  // topid first (module 1 has topid 1), then the items' display order.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"ge_family", u"ge_personinfo", u"og_rightrecord",
                                                u"sv_mlprecheck", u"ge_building"}));
  EXPECT_EQ(loader.GetItemString(1, u"ts_sysinfo_sysname"), Value::Text(u"人口管理"));
  EXPECT_EQ(loader.GetDisplayText(2, u"ts_sysinfo_sysname"), u"");

  // The windows copy columns 1 to 8 by position; the run's columns keep their initial values.
  pb::DwEngine items(&registry);
  ASSERT_EQ(items.SetDataObject(u"d_tables"), 1);
  ASSERT_EQ(items.CopyBlock(loader, 1, 1, loader.RowCount(), 8, 1, 1), 1);
  ASSERT_EQ(items.RowCount(), 5);
  EXPECT_EQ(items.GetItemString(2, u"ename"), Value::Text(u"ge_personinfo"));
  EXPECT_EQ(items.GetItemNumber(2, u"nameorder"), Value::Number(11));
  EXPECT_EQ(items.GetItemNumber(2, u"catorder"), Value::Number(1));
  EXPECT_EQ(items.GetItemNumber(2, u"issingle"), Value::Number(1));
  EXPECT_EQ(items.GetItemString(5, u"ToolbarStatus"), Value::Text(u"0101000000000"));
  const CheckItem item = ReadCheckItem(items, 2);
  EXPECT_EQ(item.ename, u"ge_personinfo");
  EXPECT_EQ(item.cname, u"人口信息");
  EXPECT_EQ(item.cat, u"人口管理");
  EXPECT_EQ(item.nameorder, 11);
  EXPECT_EQ(item.isshow, 1);
  EXPECT_EQ(item.toolbarstatus, u"0000000000000");
  EXPECT_EQ(item.rowcount, 0);
  EXPECT_EQ(item.errorcount, 0);
  EXPECT_EQ(item.querycondition, std::nullopt);

  pb::DwEngine pending(&registry);
  ASSERT_EQ(pending.SetDataObject(u"d_waitdeal"), 1);
  ASSERT_EQ(pending.CopyBlock(loader, 1, 1, loader.RowCount(), 8, 1, 1), 1);
  EXPECT_EQ(pending.GetItemNumber(4, u"rowcount"), Value::Number(0));
  EXPECT_EQ(pending.GetItemLong(4, u"isshow"), Value::Long(0));
  EXPECT_EQ(ReadCheckItem(pending, 4).ename, u"sv_mlprecheck");
}

TEST_F(LoaderTest, EmptyMenuGivesNoItems) {
  Exec(u"DELETE FROM ts_sysinfo");
  pb::DwEngine loader(&registry);
  ASSERT_EQ(loader.SetDataObject(u"d_dorvex"), 1);
  ASSERT_EQ(loader.SetTransObject(&sqlca), 1);
  EXPECT_EQ(loader.Retrieve(), 0);
}

TEST_F(LoaderTest, BatchPickerListsDistinctPositiveBatches) {
  pb::DwEngine list(&registry);
  ASSERT_EQ(list.SetDataObject(u"d_selectquerypc"), 1);
  ASSERT_EQ(list.SetTransObject(&sqlca), 1);
  ASSERT_EQ(list.Retrieve(), 3);
  EXPECT_EQ(list.GetDisplayText(1, u"pc"), u"第1批");
  EXPECT_EQ(list.GetDisplayText(2, u"pc"), u"第2批");
  EXPECT_EQ(list.GetDisplayText(3, u"pc"), u"第5批");

  // The picker's form row fills its drop-down list when it gets its first row.
  pb::DwEngine form(&registry);
  ASSERT_EQ(form.SetDataObject(u"d_selectquerypc_list"), 1);
  ASSERT_EQ(form.SetTransObject(&sqlca), 1);
  ASSERT_EQ(form.InsertRow(0), 1);
  EXPECT_TRUE(form.GetItemNumber(1, u"pc").is_null());
  pb::DwEngine* child = nullptr;
  ASSERT_EQ(form.GetChild(u"pc", child), 1);
  EXPECT_EQ(child->RowCount(), 3);
}

TEST_F(LoaderTest, TemplateListOfOneBatchAndRecordType) {
  pb::DwEngine list(&registry);
  ASSERT_EQ(list.SetDataObject(u"d_querylesslist"), 1);
  ASSERT_EQ(list.SetTransObject(&sqlca), 1);
  const Value args[] = {Value::Number(2), Value::Text(u"d_ge_personinfo")};
  ASSERT_EQ(list.Retrieve(args), 2);
  EXPECT_EQ(list.GetItemString(1, u"querycondition"), Value::Text(u"personname is null"));
  EXPECT_EQ(list.GetItemString(2, u"commno"), Value::Text(u"002"));
  EXPECT_TRUE(list.GetItemString(2, u"querycomment").is_null());
}

#ifdef DORVEX_HAVE_CLIENT_DB
TEST(LoaderOnClientSchema, SelectsPrepare) {
  pb::DwRegistry registry;
  ASSERT_EQ(RegisterLibraryViews(registry), 10);
  pb::Transaction sqlca;
  ASSERT_EQ(sqlca.Connect(":memory:"), 0);
  ASSERT_EQ(client::CreateSchema(sqlca.handle()), "");
  for (const char16_t* name : {u"d_dorvex", u"d_selectquerypc"}) {
    pb::DwEngine dw(&registry);
    ASSERT_EQ(dw.SetDataObject(name), 1);
    ASSERT_EQ(dw.SetTransObject(&sqlca), 1);
    EXPECT_EQ(dw.Retrieve(), 0) << pb::Utf16ToUtf8(sqlca.SQLErrText);
  }
  pb::DwEngine list(&registry);
  ASSERT_EQ(list.SetDataObject(u"d_querylesslist"), 1);
  ASSERT_EQ(list.SetTransObject(&sqlca), 1);
  const Value args[] = {Value::Number(1), Value::Text(u"d_ge_personinfo")};
  EXPECT_EQ(list.Retrieve(args), 0) << pb::Utf16ToUtf8(sqlca.SQLErrText);
}
#endif

}  // namespace
}  // namespace quality
