// Describe / Modify answers as tables of (question, answer), over one fixture view that has a
// column of each interesting shape, a computed field, text objects and an update table.
#include "platform/pb/dw/dw_describe.h"

#include <gtest/gtest.h>

#include "platform/pb/dw/dw_format.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

DwDefinition Fixture() {
  DwParseResult r = ParseDefinition(R"X(datawindow d_person_f
style freeform
select "SELECT personid, name, issave, birth FROM tc_ge_personinfo"
update_table tc_ge_personinfo
column personid
  dbname tc_ge_personinfo.personid
  type long
  key
column name
  type "char(100)"
  tag "1"
  header "  姓名: "
  update
column issave
  type char(1)
  initial "0"
  dropdown d_state code label
column birth
  type date
  format "yyyy-mm-dd"
compute age
  expression "year(today()) - year(birth)"
  format "0.00%"
text title
  value "人员"
text bang
  value "!"
)X");
  EXPECT_TRUE(r.definition) << Utf16ToUtf8(r.message);
  return r.definition ? *r.definition : DwDefinition{};
}

TEST(DwDescribe, Answers) {
  const DwDefinition def = Fixture();
  DwDefinition external;
  external.name = u"d_ext";
  struct Case {
    const char16_t* ask;
    const char16_t* answer;
  } cases[] = {
      {u"DataWindow.Table.UpdateTable", u"tc_ge_personinfo"},
      {u"datawindow.table.select", u"SELECT personid, name, issave, birth FROM tc_ge_personinfo"},
      {u"Datawindow.Column.Count", u"4"},
      {u"DataWindow.ReadOnly", u"no"},
      {u"DataWindow.Table.Filter", u"?"},
      {u"DataWindow.Nothing", u"!"},
      {u"#1.name", u"personid"},
      {u"#4.Name", u"birth"},
      {u"#5.name", u"!"},
      {u"#0.name", u"!"},
      {u"#x.name", u"!"},
      {u"#1.tag", u"?"},
      {u"#2.tag", u"1"},
      {u"#2.ColType", u"char(100)"},
      {u"#1.coltype", u"long"},
      {u"NAME.id", u"2"},
      {u"missing.id", u"!"},
      {u"personid.dbName", u"tc_ge_personinfo.personid"},
      {u"name.dbname", u"name"},
      {u"name_t.Text", u"  姓名: "},
      {u"personid_t.Text", u"!"},
      {u"issave.Initial", u"0"},
      {u"name.initial", u"?"},
      {u"personid.Key", u"yes"},
      {u"name.Update", u"yes"},
      {u"issave.Edit.Style", u"dddw"},
      {u"issave.dddw.Name", u"d_state"},
      {u"name.dddw.Name", u"?"},
      {u"birth.Format", u"yyyy-mm-dd"},
      {u"name.Format", u"[general]"},
      {u"age.Expression", u"year(today()) - year(birth)"},
      {u"age.Type", u"compute"},
      {u"title.Text", u"人员"},
      {u"title.Type", u"text"},
      {u"title.Tag", u"!"},
      {u"name.nonsense", u"!"},
      {u"nodot", u"!"},
      {u"", u"!"},
      {u"#2.name  #2.tag\t#9.name", u"name\n1\n!"},
      // An invalid item answers "!" and the rest of the list is not answered.
      {u"#9.name #2.name", u"!"},
      {u"DataWindow.Name bogus.x DataWindow.ReadOnly", u"d_person_f\n!"},
      {u"name.nonsense name.tag name_t.text", u"!"},
      {u"#2.tag personid_t.Text", u"1\n!"},
      // A value that reads "!" is an answer, not an invalid item.
      {u"bang.Text #1.name", u"!\npersonid"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf16ToUtf8(DescribeDefinition(def, c.ask)), Utf16ToUtf8(c.answer))
        << Utf16ToUtf8(c.ask);
  EXPECT_EQ(DescribeDefinition(external, u"DataWindow.Table.Select"), u"?");
  EXPECT_EQ(DescribeDefinition(external, u"DataWindow.Table.UpdateTable"), u"?");
}

// A view with a look: bands, placed and unplaced columns, a header text, a computed field with a
// colour expression, a group box and a line.
DwDefinition LookFixture() {
  DwParseResult r = ParseDefinition(R"X(datawindow d_look
style tabular
band header 68
band summary 20
color 16777215
column code
  type long
  suppress
column label
  type "char(20)"
  at 9 4 300 76
  font_face "黑体"
  font_height -10
  font_weight 700
  font_charset 0
  color 0 "if(code = 1, rgb(2,90,187), rgb(0,0,0))"
  background 1073741824
  alignment right
  border box
  tab 10
compute share
  expression "code / 2"
  format "0.00%"
  at 320 4 100 76
  visible yes "code > 0"
text label_t
  value "名称"
  band header
  at 9 8 300 56
groupbox gb_1
  value "框"
  at 0 0 500 200
line l_1
  band summary
  points -46 10 1641 12
  pen_width 2
  pen_color 134217741
)X");
  EXPECT_TRUE(r.definition) << Utf16ToUtf8(r.message);
  return r.definition ? *r.definition : DwDefinition{};
}

TEST(DwDescribe, AnswersThePresentation) {
  const DwDefinition def = LookFixture();
  struct Case {
    const char16_t* ask;
    const char16_t* answer;
  } cases[] = {
      {u"DataWindow.Processing", u"0"},
      {u"DataWindow.Header.Height DataWindow.Detail.Height", u"68\n84"},
      {u"DataWindow.Summary.Height DataWindow.Footer.Height", u"20\n0"},
      {u"DataWindow.Color", u"16777215"},
      {u"DataWindow.Sparse", u"code"},
      {u"label.X label.Y label.Width label.Height", u"9\n4\n300\n76"},
      {u"label.Band", u"detail"},
      {u"label.Font.Face label.Font.Height", u"黑体\n-10"},
      {u"label.Font.Weight label.Font.CharSet", u"700\n0"},
      {u"label.Color", u"\"0\tif(code = 1, rgb(2,90,187), rgb(0,0,0))\""},
      {u"label.Background.Color label.Background.Mode", u"1073741824\n0"},
      {u"label.Alignment label.Border label.TabSequence", u"1\n2\n10"},
      {u"label.Visible", u"1"},
      // A column without a display object is not visible and has no display properties.
      {u"code.Visible", u"0"},
      {u"code.X", u"!"},
      {u"code.Font.Face", u"!"},
      {u"share.X share.Width share.Format", u"320\n100\n0.00%"},
      {u"share.Visible", u"\"1\tcode > 0\""},
      {u"share.Color share.Background.Mode", u"33554432\n1"},
      {u"share.Font.Face share.Font.Height share.Font.Weight", u"宋体\n-9\n400"},
      {u"share.TabSequence", u"!"},
      {u"label_t.Band label_t.Text label_t.Y", u"header\n名称\n8"},
      {u"label_t.TabSequence", u"!"},
      {u"gb_1.Type gb_1.Text gb_1.Width gb_1.Height", u"groupbox\n框\n500\n200"},
      {u"l_1.Type l_1.Band", u"line\nsummary"},
      {u"l_1.X1 l_1.Y1 l_1.X2 l_1.Y2", u"-46\n10\n1641\n12"},
      {u"l_1.Pen.Width l_1.Pen.Color l_1.Visible", u"2\n134217741\n1"},
      {u"l_1.X", u"!"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf16ToUtf8(DescribeDefinition(def, c.ask)), Utf16ToUtf8(c.answer))
        << Utf16ToUtf8(c.ask);
  DwDefinition grid;
  EXPECT_EQ(DescribeDefinition(grid, u"DataWindow.Processing DataWindow.Sparse"), u"1\n?");
}

TEST(DwModify, PresentationRoundTrips) {
  struct Case {
    const char16_t* modify;
    const char16_t* answer;  // "" or the start of the error text
    const char16_t* ask;     // Describe afterwards
    const char16_t* then;
  } cases[] = {
      {u"label.X=20 label.Width='310'", u"", u"label.X label.Width", u"20\n310"},
      {u"label.Color='255'", u"", u"label.Color", u"255"},
      {u"label.Color='16777215~tif(code = 2, 255, 0)'", u"", u"label.Color",
       u"\"16777215\tif(code = 2, 255, 0)\""},
      {u"label.Background.Color='0 ~t \"if(code > 1, 255, 0)\"'", u"", u"label.Background.Color",
       u"\"0\tif(code > 1, 255, 0)\""},
      {u"label.Color='0~tif(nosuch = 1, 1, 0)'", u"Line 1 Column 1: the expression does not",
       u"label.Color", u"\"0\tif(code = 1, rgb(2,90,187), rgb(0,0,0))\""},
      {u"label.Color='blue'", u"Line 1 Column 1: the value must be", u"label.Color",
       u"\"0\tif(code = 1, rgb(2,90,187), rgb(0,0,0))\""},
      {u"label.Font.Face='Arial' label.Font.Height=-12 label.Font.Weight=400", u"",
       u"label.Font.Face label.Font.Height label.Font.Weight", u"Arial\n-12\n400"},
      {u"label.Font.CharSet=x", u"Line 1 Column 1:", u"label.Font.CharSet", u"0"},
      {u"label.Alignment=2 label.Border=5 label.TabSequence=0", u"",
       u"label.Alignment label.Border label.TabSequence", u"2\n5\n0"},
      {u"label.Alignment=4", u"Line 1 Column 1:", u"label.Alignment", u"1"},
      {u"label.Border=7", u"Line 1 Column 1:", u"label.Border", u"2"},
      {u"label.Width=-1", u"Line 1 Column 1:", u"label.Width", u"300"},
      {u"label.X=40000", u"Line 1 Column 1:", u"label.X", u"9"},
      {u"label.Visible=0", u"", u"label.Visible", u"0"},
      {u"label.Visible=2", u"Line 1 Column 1:", u"label.Visible", u"1"},
      {u"label.Band=footer", u"", u"label.Band", u"footer"},
      {u"label.Band=middle", u"Line 1 Column 1:", u"label.Band", u"detail"},
      // A display property gives an unplaced column its display object.
      {u"code.X=500 code.Width=60", u"", u"code.X code.Width code.Visible", u"500\n60\n1"},
      {u"share.Visible='1~tcode > 5' share.Y=8", u"", u"share.Visible share.Y",
       u"\"1\tcode > 5\"\n8"},
      {u"share.TabSequence=10", u"Line 1 Column 1: unknown property", u"share.X", u"320"},
      {u"label_t.Font.Weight=400 label_t.Text='新'", u"", u"label_t.Font.Weight label_t.Text",
       u"400\n新"},
      {u"gb_1.Height=250", u"", u"gb_1.Height", u"250"},
      {u"l_1.X1=0 l_1.Y2=40 l_1.Pen.Width=1 l_1.Pen.Color=255", u"",
       u"l_1.X1 l_1.Y2 l_1.Pen.Width l_1.Pen.Color", u"0\n40\n1\n255"},
      {u"l_1.X=0", u"Line 1 Column 1: unknown property", u"l_1.X1", u"-46"},
      {u"DataWindow.Header.Height=100 DataWindow.Detail.Height=90", u"",
       u"DataWindow.Header.Height DataWindow.Detail.Height", u"100\n90"},
      {u"DataWindow.Footer.Height=-5", u"Line 1 Column 1:", u"DataWindow.Footer.Height", u"0"},
      {u"DataWindow.Color=67108864", u"", u"DataWindow.Color", u"67108864"},
      {u"DataWindow.Sparse='label~tcode'", u"", u"DataWindow.Sparse", u"code\tlabel"},
      {u"DataWindow.Sparse=''", u"", u"DataWindow.Sparse", u"?"},
      {u"DataWindow.Sparse='nosuch'", u"Line 1 Column 1: sparse names no column",
       u"DataWindow.Sparse", u"code"},
  };
  for (const Case& c : cases) {
    DwDefinition def = LookFixture();
    std::u16string got = ModifyDefinition(def, c.modify);
    std::u16string want = c.answer;
    EXPECT_EQ(Utf16ToUtf8(got.substr(0, want.empty() ? got.size() : want.size())),
              Utf16ToUtf8(want))
        << Utf16ToUtf8(c.modify) << " -> " << Utf16ToUtf8(got);
    EXPECT_EQ(Utf16ToUtf8(DescribeDefinition(def, c.ask)), Utf16ToUtf8(c.then))
        << Utf16ToUtf8(c.modify);
    // What Modify set is held by the file format too.
    DwParseResult again = ParseDefinition(WriteDefinition(def));
    ASSERT_TRUE(again.definition) << Utf16ToUtf8(again.message);
    EXPECT_EQ(Utf16ToUtf8(DescribeDefinition(*again.definition, c.ask)), Utf16ToUtf8(c.then))
        << Utf16ToUtf8(c.modify);
  }
}

TEST(DwModify, AppliesAssignmentsWithTildeEscapes) {
  struct Case {
    const char16_t* modify;
    const char16_t* answer;  // "" or the start of the error text
    const char16_t* ask;     // Describe afterwards
    const char16_t* then;
  } cases[] = {
      {u"DataWindow.Table.Select = 'SELECT a FROM t WHERE b = ~'x~' and c = ~\"y~\"'", u"",
       u"DataWindow.Table.Select", u"SELECT a FROM t WHERE b = 'x' and c = \"y\""},
      {u"DataWindow.Table.Select='select 1 ~~ 2~r~n~t~q'", u"", u"DataWindow.Table.Select",
       u"select 1 ~ 2\r\n\t~q"},
      {u"DataWindow.Table.Select = 'delete from t'", u"Line 1 Column 1: the table select",
       u"DataWindow.Table.Select",
       u"SELECT personid, name, issave, birth FROM tc_ge_personinfo"},
      {u"DataWindow.Table.Select = 'select 1; drop table t'", u"Line 1 Column 1:",
       u"DataWindow.Table.Select",
       u"SELECT personid, name, issave, birth FROM tc_ge_personinfo"},
      {u"DataWindow.ReadOnly=yes", u"", u"DataWindow.ReadOnly", u"yes"},
      {u"DataWindow.ReadOnly=maybe", u"Line 1 Column 1:", u"DataWindow.ReadOnly", u"no"},
      {u"#2.tag='9' name_t.Text=\"名称\"", u"", u"name.tag name_t.text", u"9\n名称"},
      {u"name.tag='9'\n  bogus.tag='1'", u"Line 2 Column 3: unknown property bogus.tag",
       u"name.tag", u"9"},
      {u"DataWindow.Table.UpdateTable='other'", u"", u"DataWindow.Table.UpdateTable", u"other"},
      {u"DataWindow.Table.UpdateTable=''", u"", u"DataWindow.Table.UpdateTable", u"?"},
      {u"DataWindow.Table.UpdateTable='x; drop'", u"Line 1 Column 1:",
       u"DataWindow.Table.UpdateTable", u"tc_ge_personinfo"},
      {u"age.Format='0.00'", u"", u"age.format", u"0.00"},
      {u"issave.Initial='1' personid.Key=no name.Update=no", u"",
       u"issave.initial personid.key name.update", u"1\nno\nno"},
      {u"name.tag", u"Line 1 Column 9: incorrect syntax.", u"name.tag", u"1"},
      {u"name.tag=", u"Line 1 Column 10: incorrect syntax.", u"name.tag", u"1"},
      {u"name.tag='open", u"Line 1 Column 10: unterminated", u"name.tag", u"1"},
      {u"= 'x'", u"Line 1 Column 1: incorrect syntax.", u"name.tag", u"1"},
      {u"title.Text='a~'", u"Line 1 Column 12: unterminated", u"title.text", u"人员"},
      {u"", u"", u"name.tag", u"1"},
      {u"name.id='3'", u"Line 1 Column 1: unknown property", u"name.id", u"2"},
  };
  for (const Case& c : cases) {
    DwDefinition def = Fixture();
    std::u16string got = ModifyDefinition(def, c.modify);
    std::u16string want = c.answer;
    if (want.empty()) {
      EXPECT_EQ(Utf16ToUtf8(got), "") << Utf16ToUtf8(c.modify);
    } else {
      EXPECT_EQ(Utf16ToUtf8(got.substr(0, want.size())), Utf16ToUtf8(want))
          << Utf16ToUtf8(c.modify) << " -> " << Utf16ToUtf8(got);
    }
    EXPECT_EQ(Utf16ToUtf8(DescribeDefinition(def, c.ask)), Utf16ToUtf8(c.then))
        << Utf16ToUtf8(c.modify);
  }
}

TEST(DwModify, EscapedRewriteOfTheQueryRewriteRoundTrips) {
  // The callers escape every quote of a SELECT as ~' and send it inside single quotes.
  DwDefinition def = Fixture();
  std::u16string select = u"SELECT a FROM t WHERE ( b = 'x' ) and ( c <> '' )";
  std::u16string escaped;
  for (char16_t c : select) escaped += c == u'\'' ? std::u16string(u"~'") : std::u16string(1, c);
  EXPECT_EQ(ModifyDefinition(def, u"DataWindow.Table.Select = '" + escaped + u"'"), u"");
  EXPECT_EQ(def.select, select);
}

}  // namespace
}  // namespace pb
