// Definition files: reading every property, the faults a reader must report with their line,
// and the writer's round trip. The registry's name lookup and directory loading are here too,
// because they are the format's only users.
#include "platform/pb/dw/dw_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

constexpr const char* kChecks = R"X(# findings
datawindow d_Checks
style grid
source select
select "SELECT nameorder, content, ename, rate
  FROM t WHERE nameorder = :al_pc AND content <> 'a~"b'"
argument al_pc long
update_table t
read_only yes
sort "nameorder A, content D"
filter "nameorder > 0"

column nameorder
  dbname t.nameorder
  type long
  key
  tag "1"
  initial "1"
  header "序号"
column content
  type "char(100)"
  update yes
  suppress yes
  format "[GENERAL]"
column ename
  type char(10)
  dropdown d_child pc pcname
column rate
  type decimal(2)
  format "0.00%"
compute rowcount1
  expression "if(( rowcount  -  errorcount )>0, rowcount  -  errorcount,0)"
  format "0.00%"
text title
  value "标题~t~~"
)X";

TEST(DwFormat, ReadsEveryProperty) {
  DwParseResult r = ParseDefinition(kChecks);
  ASSERT_TRUE(r.definition) << Utf16ToUtf8(r.message) << " at line " << r.line;
  const DwDefinition& d = *r.definition;
  EXPECT_EQ(d.name, u"d_Checks");
  EXPECT_EQ(d.style, DwStyle::Grid);
  EXPECT_EQ(d.source, DwSource::Select);
  EXPECT_EQ(d.select,
            u"SELECT nameorder, content, ename, rate\n  FROM t WHERE nameorder = :al_pc AND "
            u"content <> 'a\"b'");
  ASSERT_EQ(d.arguments.size(), 1u);
  EXPECT_EQ(d.arguments[0].kind, Kind::Long);
  EXPECT_EQ(d.update_table, u"t");
  EXPECT_TRUE(d.read_only);
  EXPECT_EQ(d.sort, u"nameorder A, content D");
  EXPECT_EQ(d.filter, u"nameorder > 0");
  ASSERT_EQ(d.columns.size(), 4u);
  EXPECT_EQ(d.columns[0].dbname, u"t.nameorder");
  EXPECT_EQ(d.columns[0].kind, Kind::Long);
  EXPECT_TRUE(d.columns[0].key);
  EXPECT_EQ(d.columns[0].tag, u"1");
  EXPECT_EQ(d.columns[0].initial, std::optional<std::u16string>(u"1"));
  EXPECT_FALSE(d.columns[1].initial);
  EXPECT_EQ(d.columns[1].kind, Kind::Text);
  EXPECT_TRUE(d.columns[1].updatable);
  EXPECT_TRUE(d.columns[1].suppress);
  ASSERT_TRUE(d.columns[2].dropdown);
  EXPECT_EQ(d.columns[2].dropdown->object, u"d_child");
  EXPECT_EQ(d.columns[2].dropdown->display_column, u"pcname");
  EXPECT_EQ(d.columns[3].kind, Kind::Decimal);
  ASSERT_EQ(d.computes.size(), 1u);
  EXPECT_EQ(d.computes[0].format, u"0.00%");
  ASSERT_EQ(d.texts.size(), 2u);
  EXPECT_EQ(d.texts[d.FindText(u"NAMEORDER_T")].text, u"序号");
  EXPECT_EQ(d.texts[d.FindText(u"title")].text, u"标题\t~");
  EXPECT_EQ(d.FindColumn(u"ENAME"), 2);
}

TEST(DwFormat, WriterRoundTrips) {
  DwParseResult r = ParseDefinition(kChecks);
  ASSERT_TRUE(r.definition);
  std::string once = WriteDefinition(*r.definition);
  DwParseResult again = ParseDefinition(once);
  ASSERT_TRUE(again.definition) << Utf16ToUtf8(again.message) << "\n" << once;
  EXPECT_EQ(WriteDefinition(*again.definition), once);
  EXPECT_EQ(again.definition->select, r.definition->select);
  EXPECT_EQ(again.definition->sort, r.definition->sort);
  EXPECT_EQ(again.definition->texts[again.definition->FindText(u"title")].text, u"标题\t~");
}

TEST(DwFormat, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"", 0},
      {"style grid\n", 1},
      {"datawindow d\ndatawindow e\n", 2},
      {"datawindow d\nstyle round\n", 2},
      {"datawindow d\ncolumn a\n  type char(\"\n", 3},  // unterminated quote
      {"datawindow d\ncolumn a\n  type blob\n", 3},
      {"datawindow d\ncolumn a\n  type long\ncolumn A\n", 4},
      {"datawindow d\ncolumn a\n  type long\n  header x\ntext a_t\n", 5},
      {"datawindow d\nselect \"delete from t\"\n", 2},
      {"datawindow d\nselect \"select 1; delete from t\"\n", 2},
      {"datawindow d\nsource select\n", 2},
      {"datawindow d\ncolumn a\n", 2},  // no type
      {"datawindow d\ncompute c\n  format x\n", 3},
      {"datawindow d\ncolumn 1a\n", 2},
      {"datawindow d\ncolumn a\n  type long\n  key maybe\n", 4},
      {"datawindow d\n\xff\n", 1},
      // Presentation lines.
      {"datawindow d\nband middle 10\n", 2},
      {"datawindow d\nband header -1\n", 2},
      {"datawindow d\nband header\n", 2},
      {"datawindow d\ncolor white\n", 2},
      {"datawindow d\ncolumn a\n  type long\n  at 1 2 3\n", 4},
      {"datawindow d\ncolumn a\n  type long\n  at 1 2 -3 4\n", 4},
      {"datawindow d\ncolumn a\n  type long\n  at 40000 2 3 4\n", 4},
      {"datawindow d\ncolumn a\n  type long\n  band body\n", 4},
      {"datawindow d\ncolumn a\n  type long\n  font_weight bold\n", 4},
      {"datawindow d\ncolumn a\n  type long\n  alignment middle\n", 4},
      {"datawindow d\ncolumn a\n  type long\n  border 7\n", 4},
      {"datawindow d\ncolumn a\n  type long\n  visible perhaps\n", 4},
      {"datawindow d\ncolumn a\n  type long\n  color 0 \"a = 1\" x\n", 4},
      {"datawindow d\ncolumn a\n  type long\n  tab -1\n", 4},
      {"datawindow d\ncompute c\n  expression \"1\"\n  tab 10\n", 4},
      {"datawindow d\ntext t\n  value \"x\"\n  size 10\n", 4},
      {"datawindow d\nline l\n  points 1 2 3\n", 3},
      {"datawindow d\nline l\n  at 1 2 3 4\n", 3},
      {"datawindow d\nline l\n  pen_width -2\n", 3},
      {"datawindow d\ncolumn l\n  type long\nline l\n", 4},
      // An expression that names no column is refused once the whole object is read.
      {"datawindow d\ncolumn a\n  type long\n  color 0 \"if(b = 1, 255, 0)\"\n", 0},
      {"datawindow d\nline l\n  pen_color 0 \"if(\"\n", 0},
  };
  for (const Case& c : cases) {
    DwParseResult r = ParseDefinition(c.text);
    EXPECT_FALSE(r.definition) << c.text;
    EXPECT_FALSE(r.message.empty()) << c.text;
    if (c.line > 0) {
      EXPECT_EQ(r.line, c.line) << c.text << Utf16ToUtf8(r.message);
    }
  }
}

TEST(DwFormat, PresentationRoundTrips) {
  const char* text = R"X(datawindow d_look
style freeform
band header 0
band detail 1340
color 134217752
column a
  type long
  at 457 144 261 56
  font_face "Arial"
  font_height -10
  font_weight 700
  font_charset 0
  color 0 "if(a = 1, rgb(2,90,187), rgb(0,0,0))"
  background 16777215
  alignment center
  border lowered
  visible no "a > 0"
  tab 10
column b
  type long
  header "B"
compute c
  expression "a + 1"
  band footer
  at -5 0 10 10
groupbox gb
  value "框"
  at 14 20 1769 472
text a_t
  value "A"
  at 32 144 393 56
  alignment right
line l_2
  band header
  points 443 108 443 1328
  pen_width 2
  pen_color 134217741 "if(a = 1, 1, 2)"
  visible no
)X";
  DwParseResult r = ParseDefinition(text);
  ASSERT_TRUE(r.definition) << Utf16ToUtf8(r.message);
  const DwDefinition& d = *r.definition;
  EXPECT_EQ(d.bands.header, 0);
  EXPECT_EQ(d.bands.detail, 1340);
  EXPECT_EQ(d.color.value, u"134217752");
  const DwLook& a = d.columns[0].look;
  EXPECT_TRUE(a.placed);
  EXPECT_EQ(a.x, 457);
  EXPECT_EQ(a.height, 56);
  EXPECT_EQ(a.font, (DwFont{u"Arial", -10, 700, 0}));
  EXPECT_EQ(a.color, (DwPropValue{u"0", u"if(a = 1, rgb(2,90,187), rgb(0,0,0))"}));
  EXPECT_EQ(a.alignment, DwAlign::Center);
  EXPECT_EQ(a.border, DwBorder::Lowered);
  EXPECT_EQ(a.visible, (DwPropValue{u"0", u"a > 0"}));
  EXPECT_EQ(a.tab_sequence, 10);
  EXPECT_FALSE(d.columns[1].look.placed);
  EXPECT_EQ(d.computes[0].look.band, DwBand::Footer);
  EXPECT_TRUE(d.texts[d.FindText(u"gb")].group_box);
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_EQ(d.lines[0].y2, 1328);
  EXPECT_EQ(d.lines[0].band, DwBand::Header);

  std::string once = WriteDefinition(d);
  DwParseResult again = ParseDefinition(once);
  ASSERT_TRUE(again.definition) << Utf16ToUtf8(again.message) << "\n" << once;
  EXPECT_EQ(WriteDefinition(*again.definition), once);
  const DwDefinition& e = *again.definition;
  EXPECT_EQ(e.bands, d.bands);
  EXPECT_EQ(e.color, d.color);
  EXPECT_EQ(e.columns[0].look, a);
  EXPECT_EQ(e.computes[0].look, d.computes[0].look);
  EXPECT_EQ(e.lines, d.lines);
  for (const DwText& x : d.texts) {
    int i = e.FindText(x.name);
    ASSERT_GE(i, 0) << Utf16ToUtf8(x.name);
    EXPECT_EQ(e.texts[i].look, x.look) << Utf16ToUtf8(x.name);
    EXPECT_EQ(e.texts[i].group_box, x.group_box) << Utf16ToUtf8(x.name);
  }
}

TEST(DwFormat, OneSelect) {
  struct Case {
    const char16_t* sql;
    bool ok;
  } cases[] = {
      {u"SELECT a FROM t", true},
      {u"  select a from t ;  ", true},
      {u"with x as (select 1) select * from x", true},
      {u"select 'a;b' from t", true},
      {u"select \"x;\" from t -- ; trailing", true},
      {u"select a from t; select b from t", false},
      {u"select a from t; -- c\n", true},
      {u"update t set a = 1", false},
      {u"", false},
      {u"select 'open", false},
      {u"selectx from t", false},
      {u"/* c */ SELECT 1", true},
      // Only a query that reads: no statement that writes after or inside a WITH clause, no
      // SELECT that creates a table or locks rows, as either database reads the text.
      {u"WITH d AS (SELECT id FROM t) DELETE FROM t WHERE id IN (SELECT id FROM d) RETURNING id",
       false},
      {u"with d as (delete from t returning *) select * from d", false},
      {u"with x as (select 1) insert into t select * from x", false},
      {u"with x as (select 1) update t set a = 1", false},
      {u"WITH x AS (SELECT 1) REPLACE INTO t VALUES (1)", false},
      {u"with x as (select 1) merge into t using x on true when matched then delete", false},
      {u"SELECT * INTO t2 FROM t", false},
      {u"select a from t for update", false},
      {u"select a from t for share", false},
      {u"select a from t for key share", false},
      {u"select 1delete from t", false},
      {u"select 1 /* /* */ delete */", false},
      {u"select 'delete', \"update\", t.delete, [insert], `into` from t -- delete", false},
      {u"select 'delete', \"update\", t.delete from t -- insert", true},
      {u"select share, updated, deleted_at, insertdate, \"into\" from t", true},
      {u"with dorvex_finding(\"a\", \"b\") as (select a, b from t) select \"b\" from "
       u"dorvex_finding",
       true},
      // A quote inside a PostgreSQL string or name that SQLite reads otherwise hides nothing.
      {u"WITH a AS (SELECT $$'$$ AS x), b AS (DELETE FROM t RETURNING 1) SELECT '' FROM a",
       false},
      {u"WITH a AS (SELECT E'\\'' AS x), b AS (DELETE FROM t RETURNING 1) SELECT '' FROM a",
       false},
      {u"select $$it's$$ from t", false},  // SQLite reads an open quote
      {u"select 'a\\' from t", true},
      {u"select 1 /* open", false},  // PostgreSQL reads an open comment
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOneSelect(c.sql), c.ok) << Utf16ToUtf8(c.sql);
}

TEST(DwRegistry, FindsByNameInAnyCaseAndLoadsADirectory) {
  DwRegistry reg;
  EXPECT_EQ(reg.RegisterText("datawindow d_Tables\ncolumn a\n type long\n"), u"");
  EXPECT_NE(reg.Find(u"D_TABLES"), nullptr);
  EXPECT_EQ(reg.Find(u"d_other"), nullptr);
  EXPECT_EQ(reg.RegisterText("datawindow\n"), u"line 1: datawindow needs one name");

  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("dw_registry_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "d_person.dwo") << "datawindow d_person\ncolumn a\n type long\n";
  std::ofstream(dir / "d_broken.dwo") << "datawindow d_broken\ncolumn a\n";
  std::ofstream(dir / "notes.txt") << "datawindow d_ignored\n";
  std::vector<std::u16string> errors;
  EXPECT_EQ(reg.LoadDirectory(dir.string(), &errors), 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, 13), u"d_broken.dwo:");
  EXPECT_NE(reg.Find(u"D_Person"), nullptr);
  EXPECT_EQ(reg.Find(u"d_ignored"), nullptr);
  // A name is a key, never a path.
  EXPECT_EQ(reg.Find((dir / "d_person").u16string()), nullptr);
  fs::remove_all(dir);
  EXPECT_EQ(reg.LoadDirectory(dir.string(), &errors), 0);
}

}  // namespace
}  // namespace pb
