// Tests of the library's DataWindow objects: every object loads with its columns, types,
// initial values and texts; the loader's SELECT picks the right menu entries in the right order;
// the computed fields and suppression show what the item list and findings list must show.
#include "quality/views/library_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"
#include "quality/common/check_item.h"
#include "quality/common/finding.h"
#ifdef DORVEX_HAVE_CLIENT_DB
#include "platform/client/schema.h"
#include "platform/client/seed.h"
#endif

namespace quality {
namespace {

using pb::Value;

// Each test gets a registry of its own, filled before its body runs, so nothing a test does
// depends on the process-wide registry or on another test. Def and Text look objects up in that
// registry, and the engines in the tests are built on the same one.
class ViewsTest : public ::testing::Test {
 protected:
  // Objects that fail to read are reported with ADD_FAILURE, which doesn't stop the test: one run
  // names all the unreadable objects with their lines, and the objects that did load are still
  // checked.
  void SetUp() override {
    std::vector<std::u16string> errors;
    registered = RegisterLibraryViews(registry, &errors);
    for (const auto& e : errors) ADD_FAILURE() << pb::Utf16ToUtf8(e);
  }
  // An unknown name records a failure and yields a shared empty definition, so the caller can go
  // on comparing instead of dereferencing null. The empty one is static because a reference to it
  // is returned.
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
  // What RegisterLibraryViews returned: the number of objects that parsed, so it falls below 10 if
  // one of the ten is left out.
  int registered = 0;
};

// "name type [initial]" per column, in column order.
struct ViewShape {
  const char16_t* name;
  // Compared as a whole vector, so a column that is missing, added, renamed or moved fails the
  // test.
  std::vector<std::u16string> columns;
};

// Flattens a definition into one string per column. The optional parts appear only where the
// definition has them, e.g. "rowcount number =0" for an initial value and "isshow long @name_1"
// for a database name that differs in kind from the usual qualified one.
std::vector<std::u16string> Shape(const pb::DwDefinition& d) {
  std::vector<std::u16string> out;
  for (const pb::DwColumn& c : d.columns) {
    std::u16string s = c.name + u" " + c.type_text;
    if (c.initial) s += u" =" + *c.initial;
    // Database names with a dot (table.column) are left out of the string, so a "@" in the
    // expected lists below marks a bare name. An empty name adds nothing either.
    if (!c.dbname.empty() && c.dbname.find(u'.') == std::u16string::npos) s += u" @" + c.dbname;
    out.push_back(s);
  }
  return out;
}

TEST_F(ViewsTest, EveryObjectLoadsWithItsColumns) {
  // Must equal the number of entries in shapes below; an object added to the library needs a row
  // there and a higher count here.
  EXPECT_EQ(registered, 10);
  // Column order matters as much as names. The first eight columns of d_tables and d_waitdeal line
  // up with the first eight of d_dorvex, because rows are copied between them by position:
  // ts_sysinfo_contentid lands in catorder, ts_sysinfo_contentid_1 in nameorder. Moving a column
  // in one of the three objects means moving it in the others.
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
    // The object's name goes into the message because the comparison itself prints just the two
    // lists.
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
  // The object names don't always follow the column they head: in d_dealitem errorcount_t stands
  // over rowcount, and in d_checks errordegree_t stands over the computed field compute_2.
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
  // The columns vector is indexed from 0, so columns[2] is ts_sysinfo_sysname and columns[1] is
  // ts_sysinfo_disptitle. The engine's own calls, such as GetItemString(r, 1), count columns from
  // 1.
  const pb::DwDefinition& dorvex = Def(u"d_dorvex");
  EXPECT_EQ(dorvex.columns[2].tag, u"菜单字段名称");
  EXPECT_EQ(dorvex.columns[1].tag, u"显示标题");
  EXPECT_TRUE(dorvex.columns[2].suppress);
  // Column 2 is cat in both lists. Its suppress flag is what blanks a repeated module name, which
  // ModuleNameIsSuppressedInRuns checks through the display text.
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
  // With 200 records and 3 failing, 197 pass and 197/200 gives 98.50%. With 10 records and 12
  // failing the difference is -2: the passing count is held at 0, but the rate still uses -2/10
  // and shows -20.00%. Zero records must give 0.00% instead of a division by zero.
  const Case cases[] = {
      {0, 0, u"0", u"0.00%"},
      {200, 3, u"197", u"98.50%"},
      {10, 12, u"0", u"-20.00%"},
      {7, 7, u"0", u"0.00%"},
  };
  for (const Case& c : cases) {
    // Row 0 asks for a new row at the end, and the call returns its number. The rows pile up in
    // one engine because the filter below needs them all.
    long row = dw.InsertRow(0);
    ASSERT_GT(row, 0);
    dw.SetItem(row, u"rowcount", Value::Number(c.rowcount));
    dw.SetItem(row, u"errorcount", Value::Number(c.errorcount));
    EXPECT_EQ(dw.GetDisplayText(row, u"rowcount1"), c.passing) << c.rowcount;
    EXPECT_EQ(dw.GetDisplayText(row, u"compute_2"), c.rate) << c.rowcount;
  }
  // A new row before any run: zeros and 0.00%, null conditions.
  long fresh = dw.InsertRow(0);
  // Nothing was set in this row; the 0 is the column's initial value from the definition, and the
  // rate follows from it.
  EXPECT_EQ(dw.GetDisplayText(fresh, u"rowcount"), u"0");
  EXPECT_EQ(dw.GetDisplayText(fresh, u"compute_2"), u"0.00%");
  // The condition columns have no initial value, so they start as null rather than as an empty
  // string.
  EXPECT_TRUE(dw.GetItemString(fresh, u"querycondition").is_null());
  // The run's narrowing filter compiles against the computed field.
  EXPECT_EQ(dw.SetFilter(u"rowcount<>rowcount1 or  issave1<>0 or  issave3<>0"), 1);
  dw.Filter();
  // Every item with failing records stays (200/3, 10/12, 7/7); the empty ones go.
  EXPECT_EQ(dw.RowCount(), 3);
}

// Covers the share, the initial isbright and the sort of the findings list, then reads rows back
// through ReadFinding to tie the view's columns to the Finding struct.
TEST_F(ViewsTest, FindingShareOfFailingRecords) {
  pb::DwEngine dw(&registry);
  ASSERT_EQ(dw.SetDataObject(u"d_checks"), 1);
  long a = dw.InsertRow(0);
  // Read before anything is set in the row, so the 1 comes from the definition: a finding is
  // bright unless told otherwise.
  EXPECT_EQ(dw.GetItemNumber(a, u"isbright"), Value::Number(1));
  // The share is failing over all records: 3/40 shows as 7.50%.
  dw.SetItem(a, u"rowcount", Value::Number(40));
  dw.SetItem(a, u"errorcount", Value::Number(3));
  EXPECT_EQ(dw.GetDisplayText(a, u"compute_2"), u"7.50%");
  long b = dw.InsertRow(0);
  // A finding over zero records must show 0.00%, not fail on the division.
  dw.SetItem(b, u"rowcount", Value::Number(0));
  dw.SetItem(b, u"errorcount", Value::Number(0));
  EXPECT_EQ(dw.GetDisplayText(b, u"compute_2"), u"0.00%");
  // The findings of one item, largest count first; a finding without a count ("没有数据")
  // goes last.
  long n = dw.InsertRow(0);
  // errorcount stays null in this row, unlike row b where it is set to 0. The sort has to tell the
  // two apart.
  dw.SetItem(n, u"content", Value::Text(u"没有数据"));
  long c = dw.InsertRow(0);
  dw.SetItem(c, u"errorcount", Value::Number(9));
  // The counts were entered as 3, 0, null, 9 and come out as 9, 3, 0, null. Sorting moves the
  // rows, so the row numbers kept in a, b, n and c no longer point at the same findings
  // afterwards.
  EXPECT_EQ(dw.SetSort(u"errorcount D"), 1);
  dw.Sort();
  EXPECT_EQ(dw.GetItemNumber(1, u"errorcount"), Value::Number(9));
  EXPECT_EQ(ReadFinding(dw, 4).content, u"没有数据");
  EXPECT_EQ(ReadFinding(dw, 4).isbright, 1);
  // A null count must reach the struct as nullopt; turning it into 0 would make "no count" look
  // like "no failing records".
  EXPECT_EQ(ReadFinding(dw, 4).errorcount, std::nullopt);
}

// Each label of the statistics report lies between the rules of its row and has the height of
// the lines its text needs at its width (9-point 宋体: a character 12 pixels wide, a line 14
// pixels high; x pixels are units * 7 / 32 rounded, y pixels units / 4), so none is cut.
TEST_F(ViewsTest, StatisticsReportLabelsReadWhole) {
  const pb::DwDefinition& d = Def(u"d_dorvexcount");
  std::vector<int> rules;
  for (const auto& ln : d.lines) {
    if (ln.y1 == ln.y2) rules.push_back(ln.y1);
  }
  std::sort(rules.begin(), rules.end());
  ASSERT_EQ(rules.size(), 10u);
  int labels = 0;
  for (const auto& t : d.texts) {
    if (t.name == u"t_1") continue;
    SCOPED_TRACE(pb::Utf16ToUtf8(t.text));
    ++labels;
    const auto below = std::upper_bound(rules.begin(), rules.end(), t.look.y);
    ASSERT_TRUE(below != rules.begin() && below != rules.end());
    EXPECT_GE(t.look.y, *(below - 1));
    EXPECT_LE(t.look.y + t.look.height, *below);
    const int per_line = ((t.look.width * 7 + 16) / 32 - 2) / 12;
    const int lines = (int(t.text.size()) + per_line - 1) / per_line;
    EXPECT_GE(t.look.height / 4, lines * 14);
  }
  EXPECT_EQ(labels, 9);
}

// The look of every library object as Describe answers it.
TEST_F(ViewsTest, DescribeAnswersTheLook) {
  const char16_t* blue = u"\"0\tif(  isbright = 1, rgb(2,90,187), rgb(0,0,0) )\"";
  struct Case {
    const char16_t* view;
    std::u16string ask;
    std::u16string answer;
  } cases[] = {
      {u"d_checks", u"DataWindow.Processing DataWindow.Header.Height", u"1\n72"},
      {u"d_checks", u"content.Width errorcount.Width compute_2.Width", u"937\n347\n247"},
      {u"d_checks", u"content.X errorcount.X compute_2.X", u"9\n955\n1311"},
      {u"d_checks", u"content.Color", blue},
      {u"d_checks", u"errorcount.Color", blue},
      {u"d_checks", u"compute_2.Color compute_2.Format", std::u16string(blue) + u"\n0.00%"},
      {u"d_checks", u"content_t.Font.Face content_t.Font.Weight content.Font.Weight",
       u"宋体\n700\n400"},
      {u"d_checks", u"content_t.Text errorcount_t.Text errordegree_t.Text",
       u"检查内容\n不合格记录数\n不合格率"},
      {u"d_checks", u"content_t.Band errordegree_t.X errordegree_t.Width", u"header\n1311\n247"},
      {u"d_checks", u"nameorder.Visible rowcount.Visible isbright.Visible note.Visible",
       u"0\n0\n0\n0"},
      {u"d_checks", u"condition.Visible tablesql.Visible content.Visible", u"0\n0\n1"},
      {u"d_tables", u"DataWindow.Header.Height DataWindow.Detail.Height DataWindow.Color",
       u"116\n84\n16777215"},
      {u"d_tables", u"cat.X cat.Width cname.X cname.Width", u"9\n347\n366\n640"},
      {u"d_dealitem", u"content.Alignment rowcount.Alignment", u"0\n1"},
      {u"d_tables", u"rowcount.X rowcount.Width rowcount1.X rowcount1.Width",
       u"1015\n178\n1202\n201"},
      {u"d_tables", u"issave1.X issave1.Width issave3.X issave3.Width compute_2.X compute_2.Width",
       u"1413\n215\n1637\n206\n1851\n201"},
      {u"d_tables", u"cat.Alignment cname.Alignment rowcount.Alignment rowcount1.Alignment",
       u"0\n0\n1\n2"},
      {u"d_tables", u"issave1.Alignment issave3.Alignment compute_2.Alignment", u"2\n2\n1"},
      {u"d_tables", u"cat.TabSequence cname.TabSequence rowcount.TabSequence", u"10\n20\n30"},
      {u"d_tables", u"issave1.TabSequence issave3.TabSequence", u"40\n50"},
      {u"d_tables", u"DataWindow.Sparse", u"cat"},
      {u"d_tables", u"cat_t.Alignment cat_t.Font.Weight cat_t.Color cat_t.Background.Color",
       u"2\n700\n0\n1073741824"},
      {u"d_tables", u"issave1_t.Color issave3_t.Background.Color t_1.Text t_2.X",
       u"33554432\n16777215\n合格记录数\n1851"},
      {u"d_tables", u"rowcount1.Background.Color issave3.Background.Color", u"16777215\n16777215"},
      {u"d_tables", u"compute_2.Background.Color issave1.Background.Color",
       u"16777215\n1073741824"},
      {u"d_tables", u"cat.Background.Mode cname.Background.Mode rowcount.Background.Mode",
       u"1\n1\n1"},
      {u"d_tables", u"ename.Visible errorcount.Visible save3condition.Visible", u"0\n0\n0"},
      {u"d_waitdeal", u"DataWindow.Header.Height DataWindow.Detail.Height DataWindow.Color",
       u"68\n84\n16777215"},
      {u"d_waitdeal", u"cat.X cat.Width cname.X cname.Width rowcount.X rowcount.Width",
       u"9\n402\n421\n713\n1143\n293"},
      {u"d_waitdeal", u"cat.Alignment cname.Alignment rowcount.Alignment DataWindow.Sparse",
       u"0\n0\n1\ncat"},
      {u"d_waitdeal", u"rowcount_t.Text rowcount_t.Font.Weight rowcount.Font.Weight",
       u"待办数量\n700\n400"},
      {u"d_waitdeal", u"cat_t.Font.Height cat_t.Font.CharSet cat_t.Background.Color",
       u"-9\n134\n1073741824"},
      {u"d_dealitem", u"DataWindow.Header.Height DataWindow.Detail.Height", u"72\n84"},
      {u"d_dealitem", u"content_t.X content_t.Y content_t.Width content_t.Height",
       u"9\n8\n937\n56"},
      {u"d_dealitem", u"errorcount_t.X errorcount_t.Width errorcount_t.Font.Weight",
       u"955\n347\n700"},
      {u"d_dealitem", u"content.X content.Y content.Width content.Height content.TabSequence",
       u"9\n4\n937\n76\n10"},
      {u"d_dealitem", u"rowcount.X rowcount.Width rowcount.TabSequence rowcount.Format",
       u"955\n347\n20\n[general]"},
      {u"d_dealitem", u"content.Font.Face content.Font.Height content.Font.CharSet",
       u"宋体\n-9\n134"},
      {u"d_dealitem", u"content.Color rowcount.Font.Weight nameorder.Visible", u"0\n400\n0"},
      {u"d_dorvex", u"DataWindow.Header.Height DataWindow.Detail.Height", u"68\n88"},
      {u"d_dorvex", u"ts_sysinfo_sysname.Width ts_sysinfo_disptitle.Width", u"585\n741"},
      {u"d_dorvex", u"ts_sysinfo_sysname.TabSequence ts_sysinfo_disptitle.TabSequence", u"0\n0"},
      {u"d_dorvex", u"ts_sysinfo_sysname.Font.CharSet ts_sysinfo_sysname_t.Font.Weight", u"0\n700"},
      {u"d_dorvex", u"ts_sysinfo_sysname_t.Text ts_sysinfo_disptitle_t.Text", u"模块\n项目"},
      {u"d_dorvex", u"DataWindow.Sparse topid.Visible", u"ts_sysinfo_sysname\n0"},
      {u"d_dorvexcount", u"DataWindow.Processing DataWindow.Header.Height", u"0\n0"},
      {u"d_dorvexcount", u"DataWindow.Detail.Height DataWindow.Color", u"1340\n134217752"},
      {u"d_dorvexcount", u"t_1.X t_1.Y t_1.Width t_1.Height t_1.Text",
       u"27\n24\n722\n56\n系统不合格数据综合统计报告"},
      {u"d_dorvexcount", u"l_1.X1 l_1.Y1 l_1.X2 l_1.Y2", u"14\n104\n754\n104"},
      {u"d_dorvexcount", u"l_2.X1 l_2.Y1 l_2.X2 l_2.Y2", u"443\n108\n443\n1328"},
      {u"d_dorvexcount", u"l_11.Y1 l_11.Y2 l_11.Type", u"1328\n1328\nline"},
      {u"d_dorvexcount", u"issave1_t.X issave1_t.Width issave1.X issave1.Width",
       u"32\n393\n457\n261"},
      {u"d_dorvexcount", u"issave1_t.Alignment personname_t.Alignment sex_t.Alignment", u"1\n1\n2"},
      {u"d_dorvexcount", u"issave1.Alignment vote.Alignment idcard3.Format", u"2\n2\n[general]"},
      {u"d_dorvexcount", u"t_3.Text t_3.Background.Mode idcard3.Background.Mode",
       u"身份证含有非法字符记录数\n1\n1"},
      {u"d_dorvexcount", u"issave1.Font.Face issave1.Font.Height", u"宋体\n-9"},
      {u"d_querynote", u"DataWindow.Processing DataWindow.Detail.Height DataWindow.Color",
       u"0\n496\n67108864"},
      {u"d_querynote", u"gb_1.Type gb_1.Text gb_1.X gb_1.Y gb_1.Width gb_1.Height",
       u"groupbox\n查询模板不合格项目说明\n14\n20\n1769\n472"},
      {u"d_querynote", u"note.X note.Y note.Width note.Height note.Alignment note.Border",
       u"32\n84\n1728\n400\n0\n0"},
      {u"d_querynote", u"note.TabSequence", u"10"},
      {u"d_selectquerypc", u"DataWindow.Header.Height DataWindow.Detail.Height DataWindow.Color",
       u"0\n84\n1073741824"},
      {u"d_selectquerypc", u"pc.X pc.Width pc.Alignment pc.Background.Color isshow.Visible",
       u"9\n535\n0\n1073741824\n0"},
      {u"d_selectquerypc_list",
       u"DataWindow.Header.Height DataWindow.Detail.Height DataWindow.Color", u"0\n84\n67108864"},
      {u"d_selectquerypc_list", u"pc.X pc.Y pc.Width pc.Height pc.Border pc.Background.Color",
       u"9\n4\n480\n76\n2\n16777215"},
      {u"d_selectquerypc_list", u"pc.TabSequence pc.Alignment pc_t.Text pc_t.Band",
       u"10\n0\nPc\nheader"},
  };
  for (const Case& c : cases) {
    pb::DwEngine dw(&registry);
    ASSERT_EQ(dw.SetDataObject(c.view), 1) << pb::Utf16ToUtf8(c.view);
    EXPECT_EQ(pb::Utf16ToUtf8(dw.Describe(c.ask)), pb::Utf16ToUtf8(c.answer))
        << pb::Utf16ToUtf8(c.view) << ": " << pb::Utf16ToUtf8(c.ask);
  }
}

// Every text, field and value of a finding is blue while isbright is 1, black otherwise.
TEST_F(ViewsTest, FindingColourFollowsIsbright) {
  pb::DwEngine dw(&registry);
  ASSERT_EQ(dw.SetDataObject(u"d_checks"), 1);
  struct Case {
    std::optional<double> isbright;  // nullopt: the row keeps its initial value
    // Kept apart from isbright because there are two kinds of "no value": leaving the row alone
    // keeps the initial 1 and stays blue, while writing null replaces it and turns the row black.
    bool set_null;
    // The colour as decimal text with red in the lowest byte: 2 + 90*256 + 187*65536 = 12278274.
    const char16_t* colour;
  } cases[] = {
      {std::nullopt, false, u"12278274"},  // rgb(2,90,187)
      {1, false, u"12278274"},
      {0, false, u"0"},
      {2, false, u"0"},
      {std::nullopt, true, u"0"},  // null is not 1
  };
  // All rows are inserted first, in the order of the cases, so case i sits in row i + 1. The loop
  // below relies on this, and also shows that the colour is worked out per row rather than once
  // for the object.
  for (const Case& c : cases) {
    long row = dw.InsertRow(0);
    if (c.isbright) dw.SetItem(row, u"isbright", Value::Number(*c.isbright));
    if (c.set_null) dw.SetItem(row, u"isbright", Value::Null(pb::Kind::Number));
  }
  // The colour expressions live in the definition; PropertyValue evaluates one of them for a given
  // row.
  const pb::DwDefinition& d = *dw.definition();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const long row = long(i + 1);
    for (const char16_t* column : {u"content", u"errorcount"})
      EXPECT_EQ(dw.PropertyValue(d.columns[d.FindColumn(column)].look.color, row),
                cases[i].colour)
          << row << " " << pb::Utf16ToUtf8(column);
    // compute_2 isn't a column: computed fields are in a list of their own with their own lookup,
    // hence the separate check.
    EXPECT_EQ(dw.PropertyValue(d.computes[d.FindCompute(u"compute_2")].look.color, row),
              cases[i].colour)
        << row;
  }
}

// Suppression compares a row with the one just before it. Row 2 repeats row 1 and shows blank,
// while row 4 has the same name as rows 1 and 2 but follows a different one, so it is shown again.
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
  // Overrides the base SetUp, which therefore has to be called by hand; without it the registry
  // would be empty and SetDataObject would fail in each loader test.
  void SetUp() override {
    ViewsTest::SetUp();
    // An in-memory SQLite database starts empty and lives as long as its connection, so the tests
    // can change the tables freely, as EmptyMenuGivesNoItems does.
    ASSERT_EQ(sqlca.Connect(":memory:"), 0);
    Exec(u"CREATE TABLE ts_sysinfo (contentid INTEGER PRIMARY KEY, parentid INTEGER, "
         u"stringpara TEXT, disptitle TEXT, sysname TEXT, issingle INTEGER, toolbarstatus TEXT, "
         u"isshow INTEGER, isbottom INTEGER, systype INTEGER, disporder INTEGER, topid INTEGER)");
    // relaid holds the content id of a menu entry. Such a row can list an entry whose own isshow
    // is 0, as with item 13.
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
    // Item 13 has two usable relation rows and must still appear once. Item 18 has one whose
    // toolbar begins 00111, which doesn't count, so it stays hidden.
    Exec(u"INSERT INTO ts_sysrelation VALUES (13, '0000000000000'), (13, '0100000000000'), "
         u"(18, '0011100000000')");
    // The isshow column is the batch number here: 2, 2, 2, 5, 1, null, 0, -3. The picker test
    // expects batches 1, 2 and 5 from this; the template test expects the first two rows for batch
    // 2 and d_ge_personinfo, as row 3 names another table.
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
  // A failed ASSERT leaves just this helper, not its caller, so the remaining statements still run
  // and each failing one is reported with its SQL error.
  void Exec(std::u16string_view sql) { ASSERT_EQ(sqlca.Execute(sql), 0) << pb::Utf16ToUtf8(sqlca.SQLErrText); }

  pb::Transaction sqlca;
};

// Thirteen menu rows go in and five come out. Within topid 1 the display orders are 1 (ge_family),
// 2 (ge_personinfo) and a tie at 3, where content id 10 (og_rightrecord) precedes 13
// (sv_mlprecheck). ge_building has display order 1 too but topid 2, so it comes last.
TEST_F(LoaderTest, ListsTheCheckItemsInMenuOrder) {
  pb::DwEngine loader(&registry);
  ASSERT_EQ(loader.SetDataObject(u"d_dorvex"), 1);
  // The engine needs its transaction before Retrieve, which runs the object's SELECT on it.
  ASSERT_EQ(loader.SetTransObject(&sqlca), 1);
  ASSERT_EQ(loader.Retrieve(), 5) << pb::Utf16ToUtf8(sqlca.SQLErrText);
  std::vector<std::u16string> keys;
  for (long r = 1; r <= loader.RowCount(); ++r) {
    // Column 1 is ts_sysinfo_stringpara, the key that later becomes the item's ename.
    keys.push_back(loader.GetItemString(r, 1).text());
  }
  // topid first (module 1 has topid 1), then the items' display order.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"ge_family", u"ge_personinfo", u"og_rightrecord",
                                                u"sv_mlprecheck", u"ge_building"}));
  // The leaf rows have a null sysname, so the name shown here is the parent module's, joined in by
  // the SELECT.
  EXPECT_EQ(loader.GetItemString(1, u"ts_sysinfo_sysname"), Value::Text(u"人口管理"));
  // Blank on display only: the copy below still carries the module name for row 2 into the item's
  // cat.
  EXPECT_EQ(loader.GetDisplayText(2, u"ts_sysinfo_sysname"), u"");

  // The windows copy columns 1 to 8 by position; the run's columns keep their initial values.
  pb::DwEngine items(&registry);
  ASSERT_EQ(items.SetDataObject(u"d_tables"), 1);
  // The arguments are the source, its first row and column, its last row and column, and the
  // target's row and column. The target starts empty, so the copy also creates its rows.
  ASSERT_EQ(items.CopyBlock(loader, 1, 1, loader.RowCount(), 8, 1, 1), 1);
  ASSERT_EQ(items.RowCount(), 5);
  EXPECT_EQ(items.GetItemString(2, u"ename"), Value::Text(u"ge_personinfo"));
  // 11 is the item's own content id and the catorder of 1 below is its module's. Swapping the
  // loader's two contentid columns would show up here.
  EXPECT_EQ(items.GetItemNumber(2, u"nameorder"), Value::Number(11));
  EXPECT_EQ(items.GetItemNumber(2, u"catorder"), Value::Number(1));
  EXPECT_EQ(items.GetItemNumber(2, u"issingle"), Value::Number(1));
  // Looked up as "ToolbarStatus" although the column is named toolbarstatus. Row 5 is ge_building,
  // the one listed item whose toolbar isn't all zeros.
  EXPECT_EQ(items.GetItemString(5, u"ToolbarStatus"), Value::Text(u"0101000000000"));
  // Reads the copied row back as the struct, which ties column names, the positional copy and the
  // struct's fields together in one check.
  const CheckItem item = ReadCheckItem(items, 2);
  EXPECT_EQ(item.ename, u"ge_personinfo");
  EXPECT_EQ(item.cname, u"人口信息");
  EXPECT_EQ(item.cat, u"人口管理");
  EXPECT_EQ(item.nameorder, 11);
  EXPECT_EQ(item.isshow, 1);
  EXPECT_EQ(item.toolbarstatus, u"0000000000000");
  // Columns from 9 on aren't touched by the copy: the counts keep their initial 0 and the
  // condition stays null, which becomes nullopt.
  EXPECT_EQ(item.rowcount, 0);
  EXPECT_EQ(item.errorcount, 0);
  EXPECT_EQ(item.querycondition, std::nullopt);

  // The pending list takes the same eight-column copy; its ninth column, rowcount, keeps its
  // initial 0.
  pb::DwEngine pending(&registry);
  ASSERT_EQ(pending.SetDataObject(u"d_waitdeal"), 1);
  ASSERT_EQ(pending.CopyBlock(loader, 1, 1, loader.RowCount(), 8, 1, 1), 1);
  EXPECT_EQ(pending.GetItemNumber(4, u"rowcount"), Value::Number(0));
  // Row 4 is sv_mlprecheck, listed through its relation rows, so its own isshow of 0 is carried
  // over unchanged.
  EXPECT_EQ(pending.GetItemLong(4, u"isshow"), Value::Long(0));
  // d_waitdeal has no errorcount or condition columns, yet the same reader must work on it.
  EXPECT_EQ(ReadCheckItem(pending, 4).ename, u"sv_mlprecheck");
}

TEST_F(LoaderTest, EmptyMenuGivesNoItems) {
  // The relation rows stay behind; on their own they must not produce items.
  Exec(u"DELETE FROM ts_sysinfo");
  pb::DwEngine loader(&registry);
  ASSERT_EQ(loader.SetDataObject(u"d_dorvex"), 1);
  ASSERT_EQ(loader.SetTransObject(&sqlca), 1);
  EXPECT_EQ(loader.Retrieve(), 0);
}

// The eight templates hold the batch values 1, 2, 5, 0, -3 and null. Batch 2 occurs three times
// but is listed once; zero, negative and null values are dropped, and the rest come in ascending
// order.
TEST_F(LoaderTest, BatchPickerListsDistinctPositiveBatches) {
  pb::DwEngine list(&registry);
  ASSERT_EQ(list.SetDataObject(u"d_selectquerypc"), 1);
  ASSERT_EQ(list.SetTransObject(&sqlca), 1);
  ASSERT_EQ(list.Retrieve(), 3);
  // pc isn't a column of d_selectquerypc, whose one column is isshow: the text is built from the
  // batch number for display.
  EXPECT_EQ(list.GetDisplayText(1, u"pc"), u"第1批");
  EXPECT_EQ(list.GetDisplayText(2, u"pc"), u"第2批");
  EXPECT_EQ(list.GetDisplayText(3, u"pc"), u"第5批");

  // The picker's form row fills its drop-down list when it gets its first row.
  pb::DwEngine form(&registry);
  ASSERT_EQ(form.SetDataObject(u"d_selectquerypc_list"), 1);
  // Has to come before InsertRow, since the first row triggers the query that fills the drop-down
  // list.
  ASSERT_EQ(form.SetTransObject(&sqlca), 1);
  ASSERT_EQ(form.InsertRow(0), 1);
  // No batch is chosen in a new form row.
  EXPECT_TRUE(form.GetItemNumber(1, u"pc").is_null());
  pb::DwEngine* child = nullptr;
  ASSERT_EQ(form.GetChild(u"pc", child), 1);
  // The same three batches as in the list above, this time in the drop-down's own engine.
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
  ASSERT_EQ(client::CreateSchema(client::SeedDb(sqlca)), "");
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
