// The record views: one list and one form view per record type, each the kind of view the check
// and the pending scan rely on, and the fixtures that stand for views of other shapes.
#include "platform/client/views.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/client/record_types.h"
#include "platform/client/test_community.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/text/utf.h"

namespace client {
namespace {

using testing::Count;
using testing::Scratch;
using testing::Views;

// Checks the record views in two steps: their loaded definitions (names, SELECT shape, key, issave
// column), then their behaviour on a scratch database (retrieving, filtering, updating). Most
// tests drive one engine over the shared registry Views() and move it from view to view with
// SetDataObject, binding the database's transaction again before each Retrieve. Expected row
// counts come from plain SQL on the same connection rather than from fixed numbers, so the test
// data can grow without changes here. U8 turns names and error texts into UTF-8 for messages and
// comparisons.
std::string U8(std::u16string_view s) { return pb::Utf16ToUtf8(s); }

TEST(RecordViews, DirectoryHoldsExactlyTheRecordTypesViews) {
  pb::DwRegistry r;
  std::vector<std::u16string> errors;
  // The count and the lookups work together: the count alone would accept a wrongly named view,
  // and the lookups alone would accept a surplus one.
  EXPECT_EQ(LoadRecordViews(r, &errors), int(2 * RecordTypes().size()));
  EXPECT_TRUE(errors.empty());
  for (const RecordType& type : RecordTypes()) {
    EXPECT_NE(r.Find(ListViewOf(type)), nullptr) << U8(type.key);
    EXPECT_NE(r.Find(FormViewOf(type)), nullptr) << U8(type.key);
  }
  EXPECT_TRUE(MissingRecordViews(r).empty());
  // An empty registry lacks every view, which makes the order visible: list then form for each
  // type, so entries 0 and 1 both belong to the first record type.
  pb::DwRegistry empty;
  const std::vector<std::u16string> all = MissingRecordViews(empty);
  ASSERT_EQ(all.size(), 2 * RecordTypes().size());
  EXPECT_EQ(all[0], ListViewOf(RecordTypes()[0]));
  EXPECT_EQ(all[1], FormViewOf(RecordTypes()[0]));
}

TEST(RecordViews, EveryViewHasWhatTheCheckReliesOn) {
  // SELECT list, FROM the update table alone, then at most one ORDER BY, with single blanks.
  const std::regex shape(R"(SELECT (\w+\.\w+, )*\w+\.\w+ FROM (\w+)( ORDER BY \w+\.\w+)?)");
  for (const RecordType& type : RecordTypes()) {
    for (const std::u16string& name : {ListViewOf(type), FormViewOf(type)}) {
      SCOPED_TRACE(U8(name));
      const pb::DwDefinition* def = Views().Find(name);
      ASSERT_NE(def, nullptr);
      EXPECT_EQ(def->source, pb::DwSource::Select);
      EXPECT_TRUE(def->arguments.empty());
      EXPECT_EQ(def->update_table, TableOf(type));
      // Kept in a variable of its own because the match results point into this string and are
      // read after the match.
      const std::string select = U8(def->select);
      std::smatch m;
      // regex_match has to cover the whole text, so "SELECT t.a, t.b FROM t ORDER BY t.a" passes,
      // while a WHERE, a join or a double blank fails. Group 2 is the table after FROM.
      ASSERT_TRUE(std::regex_match(select, m, shape)) << select;
      EXPECT_EQ(m[2].str(), U8(TableOf(type)));
      int keys = 0;
      for (const pb::DwColumn& c : def->columns) {
        // Adds one for each key column; the sum must be exactly 1, so a view with no key or with a
        // compound key fails.
        keys += c.key;
        EXPECT_GE(def->FindText(c.name + u"_t"), 0) << "header of " << U8(c.name);
        EXPECT_EQ(c.dbname, TableOf(type) + u"." + c.name);
      }
      EXPECT_EQ(keys, 1);
      const int state = def->FindColumn(u"issave");
      // Must stop the test here: a negative position converted to size_t would index far outside
      // the columns.
      ASSERT_GE(state, 0);
      EXPECT_EQ(def->columns[std::size_t(state)].type_text, u"char(1)");
      EXPECT_TRUE(def->columns[std::size_t(state)].updatable);
    }
  }
}

TEST(RecordViews, FormViewsMarkRequiredColumns) {
  pb::DwEngine e(&Views());
  for (const RecordType& type : RecordTypes()) {
    ASSERT_EQ(e.SetDataObject(FormViewOf(type)), 1);
    EXPECT_EQ(e.Describe(u"DataWindow.Table.UpdateTable"), TableOf(type));
    EXPECT_NE(e.Describe(u"issave.id"), u"0");
    int required = 0;
    const int columns = std::stoi(U8(e.Describe(u"Datawindow.Column.Count")));
    // Describe numbers columns from 1, so the names run from "#1.tag" up to and including the
    // column count.
    for (int i = 1; i <= columns; ++i) {
      const std::u16string tag = e.Describe(u"#" + pb::Utf8ToUtf16(std::to_string(i)) + u".tag");
      // Either tag, "1" or "9", marks a column as required; the comparison adds 1 or 0.
      required += tag == u"1" || tag == u"9";
    }
    // Every form view but one has a required column; that one shows the check without them.
    if (type.key != u"sv_societytreatment") {
      EXPECT_GT(required, 0) << U8(type.key);
    }
  }
  // Header texts with an ASCII colon, and one with the full-width colon.
  ASSERT_EQ(e.SetDataObject(u"d_ge_personinfo_f"), 1);
  EXPECT_EQ(e.Describe(u"personname_t.Text"), u"姓名:");
  ASSERT_EQ(e.SetDataObject(u"d_ge_rpr_f"), 1);
  EXPECT_EQ(e.Describe(u"address_t.Text"), u"住址：");
}

TEST(RecordViews, EveryViewRetrievesEveryRowOfItsTable) {
  Scratch db;
  pb::DwEngine e(&Views());
  for (const RecordType& type : RecordTypes()) {
    for (const std::u16string& name : {ListViewOf(type), FormViewOf(type)}) {
      ASSERT_EQ(e.SetDataObject(name), 1);
      ASSERT_EQ(e.SetTransObject(&db.t()), 1);
      // The views have no WHERE, so each must return its table's full count. An empty table passes
      // with 0 on both sides.
      EXPECT_EQ(e.Retrieve(), Count(db.t(), u"SELECT count(*) FROM " + TableOf(type)))
          << U8(name) << ": " << U8(db.t().SQLErrText);
    }
  }
}

TEST(RecordViews, MarksAreSavedThroughTheUpdateTable) {
  Scratch db;
  pb::DwEngine e(&Views());
  ASSERT_EQ(e.SetDataObject(u"d_ge_personinfo_f"), 1);
  e.SetTransObject(&db.t());
  ASSERT_GT(e.Retrieve(), 0);
  ASSERT_EQ(e.SetFilter(u"issave = '3'"), 1);
  e.Filter();
  const long marked = e.RowCount();
  ASSERT_GT(marked, 0);
  // The loop changes the very column the filter tests. It relies on SetItem not filtering again,
  // so that rows 1 to `marked` keep their numbers until the loop ends.
  for (long row = 1; row <= marked; ++row) e.SetItem(row, u"issave", pb::Value::Text(u"4"));
  ASSERT_EQ(e.Update(), 1) << U8(db.t().SQLErrText);
  ASSERT_EQ(db.t().Commit(), 0);
  EXPECT_EQ(Count(db.t(), u"SELECT count(*) FROM tc_ge_personinfo WHERE issave = 3"), 0);
}

// The pending scan's deadline filters run on the reminder types' views (list and form), where
// transactinfo is a one-character text and the dates are dates.
TEST(RecordViews, DeadlineFiltersFindDueAffairs) {
  Scratch db;
  struct Case {
    const char16_t* key;
    const char16_t* filter;
  };
  // The first filter takes dates from tomorrow to seven days ahead. In the second the limit shifts
  // the bound: a promisedatelimit of 10 gives 7 - 10 = -3, so an affair is due if accepted three
  // or more days ago.
  const Case cases[] = {
      {u"sv_mlprecheck",
       u" nextcensordate  <= relativedate(today() , 7)  and nextcensordate > today() "},
      {u"og_pubaffairrecord",
       u" transactinfo = '2' and acceptdate  <= relativedate(today() , 7 - promisedatelimit )"},
      {u"og_comaffairrecord", u" transactinfo = '2' "},
      {u"ds_suggestionrecord", u" transactinfo = '2' "},
      {u"ds_receptrecord", u" transactinfo = '2' "},
      {u"og_rightrecord", u" transactinfo = '2' "},
  };
  pb::DwEngine e(&Views());
  for (const Case& c : cases) {
    const RecordType& type = *FindRecordType(c.key);
    for (const std::u16string& name : {ListViewOf(type), FormViewOf(type)}) {
      ASSERT_EQ(e.SetDataObject(name), 1);
      e.SetTransObject(&db.t());
      const long all = e.Retrieve();
      ASSERT_EQ(e.SetFilter(c.filter), 1) << U8(c.filter);
      e.Filter();
      // The filter must keep some rows and drop others, so the test data needs at least one due
      // and one other row for each of these types.
      EXPECT_GT(e.RowCount(), 0) << U8(name);
      EXPECT_LT(e.RowCount(), all) << U8(name);
    }
  }
}

TEST(RecordViews, NamesAreLookedUpNeverOpened) {
  pb::DwEngine e(&Views());
  // Path forms, a file name with its extension and an empty name are all just unknown names to the
  // registry, and each gives -1.
  for (const char16_t* name : {u"d_no_such_key_f", u"../views/d_ge_personinfo", u"views/d_ge_rpr",
                               u"d_ge_personinfo.dwo", u"/etc/passwd", u""})
    EXPECT_EQ(e.SetDataObject(name), -1) << U8(name);
  EXPECT_EQ(e.SetTransObject(nullptr), -1);
  EXPECT_EQ(e.SetDataObject(u"D_GE_PERSONINFO_F"), 1) << "names are matched without regard to case";
}

TEST(FixtureViews, EachShowsItsShape) {
  Scratch db;
  pb::DwEngine e(&Views());

  ASSERT_EQ(e.SetDataObject(u"d_fx_noupdate_f"), 1);
  // Describe answers "?" for a property that has no value, here a view without an update table,
  // and "!" for an object that does not exist, as for plain issave in the two-table view below.
  EXPECT_EQ(e.Describe(u"DataWindow.Table.UpdateTable"), u"?");
  e.SetTransObject(&db.t());
  EXPECT_GT(e.Retrieve(), 0);

  ASSERT_EQ(e.SetDataObject(u"d_fx_twotable_f"), 1);
  EXPECT_EQ(e.Describe(u"issave.id"), u"!");
  EXPECT_EQ(e.Describe(u"DataWindow.Table.UpdateTable"), u"tc_ge_personinfo");
  // With two tables the column carries its table's name as a prefix, so code that looks for plain
  // "issave" does not find it here.
  EXPECT_EQ(e.Describe(u"tc_ge_personinfo_issave.id"), u"4");
  e.SetTransObject(&db.t());
  EXPECT_EQ(e.Retrieve(), testing::kPersons);
  ASSERT_EQ(e.SetItem(1, u"tc_ge_personinfo_issave", pb::Value::Text(u"4")), 1);
  // The rows come from two tables, but the update goes to the one named as update table.
  EXPECT_EQ(e.Update(), 1) << U8(db.t().SQLErrText);

  ASSERT_EQ(e.SetDataObject(u"d_fx_quoted_f"), 1);
  // The literal must reach the SQL with its capital A; lower-casing the whole statement would
  // change which rows it selects.
  EXPECT_NE(e.GetSQLSelect().find(u"'A0'"), std::u16string::npos);
  e.SetTransObject(&db.t());
  EXPECT_EQ(
      e.Retrieve(),
      Count(db.t(),
            u"SELECT count(*) FROM tc_ge_personinfo WHERE idcardtype = '01' and edulevel <> 'A0'"));
  // The same condition lower-cased selects other rows: the literal's case matters.
  EXPECT_NE(
      Count(db.t(),
            u"SELECT count(*) FROM tc_ge_personinfo WHERE idcardtype = '01' and edulevel <> 'a0'"),
      e.RowCount());

  ASSERT_EQ(e.SetDataObject(u"d_fx_grouped_f"), 1);
  EXPECT_NE(e.GetSQLSelect().find(u" GROUP BY "), std::u16string::npos);
  e.SetTransObject(&db.t());
  // Grouping gives one row per distinct pair: persons with (rprid, issave) of (7, 3), (7, 3) and
  // (7, 4) would come back as two rows.
  EXPECT_EQ(
      e.Retrieve(),
      Count(db.t(), u"SELECT count(*) FROM (SELECT DISTINCT rprid, issave FROM tc_ge_personinfo)"));

  for (const char16_t* list : {u"d_fx_noupdate", u"d_fx_twotable", u"d_fx_quoted", u"d_fx_grouped"})
    EXPECT_EQ(e.SetDataObject(list), 1) << U8(list);
}

}  // namespace
}  // namespace client
