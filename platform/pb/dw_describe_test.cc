// Describe / Modify answers as tables of (question, answer), over one fixture view that has a
// column of each interesting shape, a computed field, text objects and an update table.
#include "platform/pb/dw_describe.h"

#include <gtest/gtest.h>

#include "platform/pb/dw_format.h"
#include "platform/pb/utf.h"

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
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf16ToUtf8(DescribeDefinition(def, c.ask)), Utf16ToUtf8(c.answer))
        << Utf16ToUtf8(c.ask);
  EXPECT_EQ(DescribeDefinition(external, u"DataWindow.Table.Select"), u"?");
  EXPECT_EQ(DescribeDefinition(external, u"DataWindow.Table.UpdateTable"), u"?");
}

// Covers the syntax of the assignment list. The reported column depends on the fault: a refused
// value or unknown property points at the start of its assignment, a syntax fault at the place
// where reading stopped. "name.tag" has 8 characters, so the missing "=" is at column 9. In
// "title.Text='a~'" the last quote is escaped, so the string opened at column 12 never ends.
TEST(DwModify, AppliesAssignmentsWithTildeEscapes) {
  struct Case {
    const char16_t* modify;
    const char16_t* answer;  // "" or the start of the error text
    const char16_t* ask;     // Describe afterwards
    // In the row with bogus.tag on its second line the tag still reads 9, because the assignment
    // before the fault stays applied.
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
    // A new definition per row keeps the rows independent of their order.
    DwDefinition def = Fixture();
    std::u16string got = ModifyDefinition(def, c.modify);
    std::u16string want = c.answer;
    // Kept apart from the prefix comparison below: cutting the answer to zero characters would
    // accept any error text as success.
    if (want.empty()) {
      EXPECT_EQ(Utf16ToUtf8(got), "") << Utf16ToUtf8(c.modify);
    } else {
      EXPECT_EQ(Utf16ToUtf8(got.substr(0, want.size())), Utf16ToUtf8(want))
          << Utf16ToUtf8(c.modify) << " -> " << Utf16ToUtf8(got);
    }
    // Runs for both outcomes, so a refused select or update table is also shown to have left the
    // old one in place.
    EXPECT_EQ(Utf16ToUtf8(DescribeDefinition(def, c.ask)), Utf16ToUtf8(c.then))
        << Utf16ToUtf8(c.modify);
  }
}

// Joins the escaping done by a caller with the unescaping done by Modify; the SELECT must come
// back character for character.
TEST(DwModify, EscapedRewriteOfTheQueryRewriteRoundTrips) {
  // The callers escape every quote of a SELECT as ~' and send it inside single quotes.
  DwDefinition def = Fixture();
  // The empty literal '' matters here: it becomes ~'~' when escaped, two escapes in a row, and
  // neither may be taken for the closing quote.
  std::u16string select = u"SELECT a FROM t WHERE ( b = 'x' ) and ( c <> '' )";
  std::u16string escaped;
  // Only quotes are escaped. That is enough because this SELECT holds no tilde; one that did would
  // need it doubled to ~~ to be sure of reading back unchanged.
  for (char16_t c : select) escaped += c == u'\'' ? std::u16string(u"~'") : std::u16string(1, c);
  EXPECT_EQ(ModifyDefinition(def, u"DataWindow.Table.Select = '" + escaped + u"'"), u"");
  // Reads the field itself and not a Describe answer, so an error in Describe cannot hide one in
  // Modify.
  EXPECT_EQ(def.select, select);
}

}  // namespace
}  // namespace pb
