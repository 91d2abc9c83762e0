// Engine semantics that the library relies on, over a small SQLite fixture: retrieval and its
// failures, bound retrieval arguments, filter / sort / find, the current row and its events,
// insert / delete / reset, shared data, block copies, drop-down children, DataObject reloads,
// SELECT changes, display texts, change flags and Update.
#include "platform/pb/dw/dw_engine.h"

#include <gtest/gtest.h>

#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

constexpr const char* kItems = R"X(datawindow d_items
style grid
select "SELECT id, name, issave, score, birth, errorcount, rowcount FROM t ORDER BY id"
update_table t
column id
  type long
  key
column name
  type char(20)
  update
  suppress
  header "名称："
column issave
  type char(1)
  update
  initial "1"
column score
  type number
  format "0.00%"
column birth
  type date
  format "yyyy-mm-dd"
column errorcount
  type long
  initial "0"
column rowcount
  type long
  initial "0"
compute rowcount1
  expression "if(( rowcount  -  errorcount )>0, rowcount  -  errorcount,0)"
compute pc
  expression "'第'+ id +'批'"
)X";

constexpr const char* kPicker = R"X(datawindow d_picker
select "SELECT pc, pcname FROM batches ORDER BY pc"
column pc
  type long
column pcname
  type char(10)
)X";

constexpr const char* kHead = R"X(datawindow d_head
source external
column pc
  type long
  dropdown d_picker pc pcname
column label
  type char(10)
  initial "-"
)X";

constexpr const char* kByArg = R"X(datawindow d_byarg
select "SELECT id, name FROM t WHERE id >= :al_from AND (name = :as_name OR :as_name = '') ORDER BY id"
argument al_from long
argument as_name char(20)
column id
  type long
column name
  type char(20)
)X";

class DwEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* text : {kItems, kPicker, kHead, kByArg})
      ASSERT_EQ(Utf16ToUtf8(registry.RegisterText(text)), "");
    ASSERT_EQ(sqlca.Connect(":memory:", true), 0);
    Exec(u"create table t (id integer primary key, name text, issave text, score real, "
         u"birth integer, errorcount integer, rowcount integer)");
    // Read order (by id) differs from name order and has repeats and a null.
    Exec(u"insert into t values (1, 'b', '0', 0.5, 2451545, 1, 3)");
    Exec(u"insert into t values (2, 'a', '1', -0.2, null, 3, 3)");
    Exec(u"insert into t values (3, 'a', '3', null, 2451546, 0, 0)");
    Exec(u"insert into t values (4, null, '0', 1, 2451547, 2, 5)");
    Exec(u"create table batches (pc integer, pcname text)");
    Exec(u"insert into batches values (7, '第7批')");
    Exec(u"insert into batches values (8, '第8批')");
    ASSERT_EQ(sqlca.Commit(), 0);
  }
  void Exec(std::u16string_view sql) {
    ASSERT_NE(sqlca.Execute(sql), -1) << Utf16ToUtf8(sqlca.SQLErrText);
  }
  void Open(DwEngine& dw, std::u16string_view name = u"d_items") {
    ASSERT_EQ(dw.SetDataObject(name), 1);
    ASSERT_EQ(dw.SetTransObject(&sqlca), 1);
  }
  std::vector<long> Ids(const DwEngine& dw) {
    std::vector<long> ids;
    for (long r = 1; r <= dw.RowCount(); ++r) {
      Value v = dw.GetItemLong(r, u"id");
      ids.push_back(v.is_null() ? -1 : v.long_value());
    }
    return ids;
  }
  std::int32_t CountWhere(std::u16string_view where) {
    Value n = Value::Null(Kind::Long);
    Value* targets[] = {&n};
    EXPECT_EQ(sqlca.SelectInto(u"select count(*) from t where " + std::u16string(where), {},
                               targets),
              0);
    return n.is_null() ? -1 : n.long_value();
  }

  DwRegistry registry;
  Transaction sqlca;
};

TEST_F(DwEngineTest, RetrieveReadsTypedRowsInReadOrder) {
  DwEngine dw(&registry);
  Open(dw, u"D_ITEMS");
  EXPECT_EQ(dw.GetRow(), 0);
  EXPECT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(dw.RowCount(), 4);
  EXPECT_EQ(dw.FilteredCount(), 0);
  EXPECT_EQ(dw.GetRow(), 1);
  EXPECT_EQ(Ids(dw), (std::vector<long>{1, 2, 3, 4}));
  EXPECT_EQ(dw.GetItemString(1, u"NAME"), Value::Text(u"b"));
  EXPECT_EQ(dw.GetItemString(4, 2), Value::Null(Kind::Text));
  EXPECT_EQ(dw.GetItemNumber(2, u"score"), Value::Number(-0.2));
  EXPECT_EQ(dw.GetItemDate(1, u"birth"), Value::FromDate(Date{2451545}));
  EXPECT_EQ(dw.GetItemNumber(1, u"id"), Value::Number(1));  // long read as number
  EXPECT_EQ(dw.GetItemLong(1, u"issave"), Value::Long(0));   // text read as long
  EXPECT_EQ(dw.GetItemLong(1, u"rowcount1"), Value::Long(2));
  EXPECT_EQ(dw.GetItemString(3, u"pc"), Value::Text(u"第3批"));
  // Rows and columns that do not exist read as null.
  EXPECT_TRUE(dw.GetItemString(5, u"name").is_null());
  EXPECT_TRUE(dw.GetItemString(0, u"name").is_null());
  EXPECT_TRUE(dw.GetItemString(1, u"nothing").is_null());
  EXPECT_TRUE(dw.GetItemString(1, 99).is_null());
  // A second retrieval replaces the rows.
  EXPECT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(dw.RowCount(), 4);
}

TEST_F(DwEngineTest, RetrieveConvertsEachStorageClassToTheColumnType) {
  Exec(u"create table v (a, b)");
  ASSERT_EQ(sqlca.Commit(), 0);
  struct Case {
    const char* type;
    const char16_t* stored;  // SQL literal
    Value read;              // nullopt-like: a failing retrieval is Value::Bool(false)
  } cases[] = {
      {"long", u"12", Value::Long(12)},
      {"long", u"12.9", Value::Long(12)},
      {"long", u"'04'", Value::Long(4)},
      {"long", u"'abc'", Value::Bool(false)},
      {"long", u"4294967296", Value::Bool(false)},
      {"number", u"2", Value::Number(2)},
      {"number", u"'2.5'", Value::Number(2.5)},
      {"decimal(2)", u"0.015", Value::Dec(*Decimal::Parse(u"0.015"))},
      {"decimal(2)", u"'66.67'", Value::Dec(*Decimal::Parse(u"66.67"))},
      {"decimal(2)", u"-7", Value::Dec(Decimal::FromLong(-7))},
      {"decimal(2)", u"1e999", Value::Bool(false)},
      {"decimal(2)", u"'abc'", Value::Bool(false)},
      {"date", u"2451545", Value::FromDate(Date{2451545})},
      {"date", u"'2024-02-29'", Value::FromDate(Date::FromYmd(2024, 2, 29))},
      {"date", u"'2024-02-29 23:59:59'", Value::FromDate(Date::FromYmd(2024, 2, 29))},
      {"date", u"'2023-02-29'", Value::Bool(false)},
      {"date", u"'abc'", Value::Bool(false)},
      {"datetime", u"'2024-02-29 10:11:12'",
       Value::FromDateTime(DateTime{Date::FromYmd(2024, 2, 29), (10 * 3600 + 11 * 60 + 12) * 1000000LL})},
      {"char(10)", u"12", Value::Text(u"12")},
      {"char(10)", u"'第3批'", Value::Text(u"第3批")},
      {"char(10)", u"''", Value::Text(u"")},
      {"char(10)", u"null", Value::Null(Kind::Text)},
      {"long", u"null", Value::Null(Kind::Long)},
  };
  for (const Case& c : cases) {
    Exec(u"delete from v");
    Exec(u"insert into v values (1, " + std::u16string(c.stored) + u")");
    std::string view = std::string("datawindow d_v\nselect \"SELECT a, b FROM v\"\n") +
                       "column a\n type long\ncolumn b\n type \"" + c.type + "\"\n";
    ASSERT_EQ(registry.RegisterText(view), u"");
    DwEngine dw(&registry);
    Open(dw, u"d_v");
    const bool fails = c.read == Value::Bool(false);
    EXPECT_EQ(dw.Retrieve(), fails ? -1 : 1) << c.type << " " << Utf16ToUtf8(c.stored);
    if (!fails) {
      EXPECT_EQ(dw.GetItem(1, 2), c.read) << c.type << " " << Utf16ToUtf8(c.stored);
    }
  }
}

// The store takes rows in blocks: every cell of rows on both sides of a block's edge, nulls
// spread over every kind, lands in its own row and column, and a value that does not fit past
// the first block names its row.
TEST_F(DwEngineTest, RetrieveFillsEveryCellAcrossStoreBlocks) {
  Exec(
      u"create table w (id integer primary key, n real, d integer, day integer, name text, "
      u"at text)");
  constexpr int kRows = 150;
  auto num = [](long n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  };
  for (int i = 1; i <= kRows; ++i) {
    const std::u16string n = num(i);
    Exec(u"insert into w values (" + n + u", " + (i % 5 ? n + u".5" : u"null") + u", " +
         (i % 6 ? n : u"null") + u", " + (i % 7 ? num(2451545 + i) : u"null") + u", " +
         (i % 4 ? u"'r" + n + u"'" : u"null") + u", " +
         (i % 3 ? u"'2024-02-29 10:11:12'" : u"null") + u")");
  }
  ASSERT_EQ(sqlca.Commit(), 0);
  ASSERT_EQ(registry.RegisterText(
                "datawindow d_w\nselect \"SELECT id, n, d, day, name, at FROM w ORDER BY id\"\n"
                "column id\n type long\ncolumn n\n type number\ncolumn d\n type decimal(2)\n"
                "column day\n type date\ncolumn name\n type char(10)\n"
                "column at\n type datetime\n"),
            u"");
  DwEngine dw(&registry);
  Open(dw, u"d_w");
  ASSERT_EQ(dw.Retrieve(), kRows);
  const Value at = Value::FromDateTime(
      DateTime{Date::FromYmd(2024, 2, 29), (10 * 3600 + 11 * 60 + 12) * 1000000LL});
  for (int i = 1; i <= kRows; ++i) {
    const Value want[] = {
        Value::Long(i),
        i % 5 ? Value::Number(i + 0.5) : Value::Null(Kind::Number),
        i % 6 ? Value::Dec(Decimal::FromLong(i)) : Value::Null(Kind::Decimal),
        i % 7 ? Value::FromDate(Date{2451545 + i}) : Value::Null(Kind::Date),
        i % 4 ? Value::Text(u"r" + num(i)) : Value::Null(Kind::Text),
        i % 3 ? at : Value::Null(Kind::DateTime),
    };
    for (int c = 0; c < 6; ++c) EXPECT_EQ(dw.GetItem(i, c + 1), want[c]) << i << " " << c;
  }

  Exec(u"update w set day = 'abc' where id = 130");
  ASSERT_EQ(sqlca.Commit(), 0);
  EXPECT_EQ(dw.Retrieve(), -1);
  EXPECT_EQ(dw.RowCount(), 0);
  EXPECT_EQ(Utf16ToUtf8(sqlca.SQLErrText),
            "row 130, column day: the value does not fit the column's type");
}

TEST_F(DwEngineTest, RetrieveFailuresAreNegativeAndLeaveNoRows) {
  struct Case {
    const char* name;
    std::u16string select;
    bool trans = true;
    bool object = true;
  } cases[] = {
      {"no transaction", u"", false},
      {"no object", u"", true, false},
      {"missing table", u"SELECT id, name, issave, score, birth, errorcount, rowcount FROM nope"},
      {"fewer columns", u"SELECT id, name FROM t"},
      {"text into a long", u"SELECT name, name, issave, score, birth, errorcount, rowcount FROM t"},
      {"a stray parameter", u"SELECT id, name, issave, score, birth, errorcount, rowcount FROM t "
                            u"WHERE '?.issave' = ?"},
  };
  for (const Case& c : cases) {
    DwEngine dw(&registry);
    if (c.object) {
      ASSERT_EQ(dw.SetDataObject(u"d_items"), 1);
    } else {
      EXPECT_EQ(dw.SetDataObject(u"d_missing"), -1);
    }
    EXPECT_EQ(dw.SetTransObject(&sqlca), c.object ? 1 : -1) << c.name;
    DwEngine keep(&registry);
    if (!c.trans) {
      ASSERT_EQ(keep.SetDataObject(u"d_items"), 1);
    }
    DwEngine& target = c.trans ? dw : keep;
    if (!c.select.empty()) {
      ASSERT_EQ(target.SetSQLSelect(c.select), 1) << c.name;
    }
    EXPECT_LT(target.Retrieve(), 0) << c.name;
    EXPECT_EQ(target.RowCount(), 0) << c.name;
  }
  DwEngine dw(&registry);
  Open(dw, u"d_byarg");
  EXPECT_EQ(dw.Retrieve(), -1);  // arguments missing
}

TEST_F(DwEngineTest, RetrievalArgumentsAreBoundByName) {
  DwEngine dw(&registry);
  Open(dw, u"d_byarg");
  std::vector<Value> args = {Value::Long(2), Value::Text(u"")};
  EXPECT_EQ(dw.Retrieve(args), 3);
  args = {Value::Number(1.9), Value::Text(u"a")};  // a number into a long truncates
  EXPECT_EQ(dw.Retrieve(args), 2);
  EXPECT_EQ(Ids(dw), (std::vector<long>{2, 3}));
  // A text never becomes SQL.
  args = {Value::Long(0), Value::Text(u"x' OR '1'='1")};
  EXPECT_EQ(dw.Retrieve(args), 0);
  args = {Value::Text(u"1 or 1=1"), Value::Text(u"")};
  EXPECT_EQ(dw.Retrieve(args), -1);
  // A new SELECT takes its own parameter order, also after retrieving the old one again.
  args = {Value::Long(2), Value::Text(u"")};
  ASSERT_EQ(dw.SetSQLSelect(u"SELECT id, name FROM t WHERE (name = :as_name OR :as_name = '') "
                            u"AND id >= :al_from ORDER BY id"),
            1);
  EXPECT_EQ(dw.Retrieve(args), 3);
  EXPECT_EQ(dw.Retrieve(args), 3);
  ASSERT_EQ(dw.SetSQLSelect(u"SELECT id, name FROM t WHERE id >= :al_from AND id < :al_to"), 1);
  EXPECT_EQ(dw.Retrieve(args), -1);
  EXPECT_NE(sqlca.SQLErrText.find(u"al_to"), std::u16string::npos);
  EXPECT_EQ(dw.Retrieve(args), -1);
  ASSERT_EQ(dw.SetSQLSelect(u"SELECT id, name FROM t WHERE id >= :al_from ORDER BY id"), 1);
  EXPECT_EQ(dw.Retrieve(args), 3);
}

TEST_F(DwEngineTest, FilterKeepsReadOrderAndReadsComputedFields) {
  DwEngine dw(&registry);
  Open(dw);
  ASSERT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(dw.SetFilter(u"rowcount<>rowcount1"), 1);
  EXPECT_EQ(dw.RowCount(), 4);  // applies only at Filter()
  EXPECT_EQ(dw.Filter(), 1);
  // rowcount1 = max(rowcount - errorcount, 0): differs where errorcount > 0.
  EXPECT_EQ(Ids(dw), (std::vector<long>{1, 2, 4}));
  EXPECT_EQ(dw.FilteredCount(), 1);
  // A text that does not compile keeps the old filter.
  EXPECT_EQ(dw.SetFilter(u"rowcount <> "), -1);
  EXPECT_EQ(dw.SetFilter(u"nosuchcolumn = 1"), -1);
  EXPECT_EQ(dw.Describe(u"DataWindow.Table.Filter"), u"rowcount<>rowcount1");
  EXPECT_EQ(dw.SetFilter(u"issave='0' or isnull(name)"), 1);
  EXPECT_EQ(dw.Filter(), 1);
  EXPECT_EQ(Ids(dw), (std::vector<long>{1, 4}));
  // A comparison with null is not true.
  EXPECT_EQ(dw.SetFilter(u"name = 'a' or name <> 'a'"), 1);
  EXPECT_EQ(dw.Filter(), 1);
  EXPECT_EQ(Ids(dw), (std::vector<long>{1, 2, 3}));
  // A row inserted after a filter is visible, at the end.
  EXPECT_EQ(dw.InsertRow(0), 4);
  EXPECT_EQ(dw.RowCount(), 4);
  EXPECT_EQ(dw.FilteredCount(), 1);
  // Filter re-evaluates every row, filtered ones included, in read order.
  EXPECT_EQ(dw.SetFilter(u""), 1);
  EXPECT_EQ(dw.Filter(), 1);
  EXPECT_EQ(Ids(dw), (std::vector<long>{1, 2, 3, 4, -1}));
  // Reset keeps the filter and sort texts; Retrieve applies them.
  EXPECT_EQ(dw.SetFilter(u"errorcount > 0"), 1);
  EXPECT_EQ(dw.SetSort(u"errorcount D"), 1);
  EXPECT_EQ(dw.Reset(), 1);
  EXPECT_EQ(dw.RowCount(), 0);
  EXPECT_EQ(dw.Describe(u"DataWindow.Table.Filter DataWindow.Table.Sort"),
            u"errorcount > 0\nerrorcount D");
  EXPECT_EQ(dw.Retrieve(), 3);
  EXPECT_EQ(Ids(dw), (std::vector<long>{2, 4, 1}));
}

TEST_F(DwEngineTest, AnObjectsOwnSortAndFilterApplyAtRetrieve) {
  ASSERT_EQ(registry.RegisterText("datawindow d_sorted\n"
                                  "select \"SELECT id, errorcount FROM t\"\n"
                                  "sort \"errorcount D\"\nfilter \"id <> 3\"\n"
                                  "column id\n type long\ncolumn errorcount\n type long\n"),
            u"");
  DwEngine dw(&registry);
  Open(dw, u"d_sorted");
  EXPECT_EQ(dw.Retrieve(), 3);
  EXPECT_EQ(Ids(dw), (std::vector<long>{2, 4, 1}));
  EXPECT_EQ(dw.Describe(u"DataWindow.Table.Sort"), u"errorcount D");
}

TEST_F(DwEngineTest, SortIsStableWithNullsFirstAscending) {
  DwEngine dw(&registry);
  Open(dw);
  ASSERT_EQ(dw.Retrieve(), 4);
  struct Case {
    const char16_t* spec;
    std::vector<long> ids;
  } cases[] = {
      {u"name A", {4, 2, 3, 1}},        // null first, equal names keep read order
      {u"name D", {1, 2, 3, 4}},        // null last
      {u"name d, id D", {1, 3, 2, 4}},
      {u"#4 A", {3, 2, 1, 4}},          // by column number (score), null first
      {u"score", {3, 2, 1, 4}},
      {u"errorcount D", {2, 4, 1, 3}},
      {u"rowcount1 D, id A", {4, 1, 2, 3}},
      {u"mod(id, 2) A, id D", {4, 2, 3, 1}},
      {u"", {4, 2, 3, 1}},              // no keys: Sort leaves the order
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dw.SetSort(c.spec), 1) << Utf16ToUtf8(c.spec);
    EXPECT_EQ(dw.Sort(), 1);
    EXPECT_EQ(Ids(dw), c.ids) << Utf16ToUtf8(c.spec);
  }
  for (const char16_t* bad : {u"nosuch A", u"name A,", u"#9 A", u"#0", u"name X Y"})
    EXPECT_EQ(dw.SetSort(bad), -1) << Utf16ToUtf8(bad);
}

TEST_F(DwEngineTest, FindSearchesVisibleRowsBothWays) {
  DwEngine dw(&registry);
  Open(dw);
  ASSERT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(dw.Find(u"name = 'a'", 1, dw.RowCount()), 2);
  EXPECT_EQ(dw.Find(u"name = 'a'", 3, 4), 3);
  EXPECT_EQ(dw.Find(u"name = 'a'", 4, 1), 3);
  EXPECT_EQ(dw.Find(u"name = 'z'", 1, 4), 0);
  EXPECT_EQ(dw.Find(u"isnull(name)", 1, 100), 4);
  EXPECT_LT(dw.Find(u"name = ", 1, 4), 0);
  // Ranges partly or wholly outside the rows.
  EXPECT_EQ(dw.Find(u"name = 'a'", 9, 1), 3);  // backwards from past the end
  EXPECT_EQ(dw.Find(u"name = 'a'", 4, 5), 0);  // the last found + 1, as loops call it
  EXPECT_EQ(dw.Find(u"id > 0", 5, 9), 0);
  EXPECT_EQ(dw.Find(u"id > 0", -3, 0), 0);
  EXPECT_EQ(dw.Find(u"id > 0", 0, -3), 0);
  EXPECT_EQ(dw.Find(u"id > 0", -3, 2), 1);
  EXPECT_EQ(dw.Find(u"lower(pc) = '第2批'", 1, 4), 2);
}

TEST_F(DwEngineTest, CurrentRowAndFocusEvents) {
  DwEngine dw(&registry);
  Open(dw);
  std::vector<std::pair<long, long>> changing;
  std::vector<long> changed;
  long refuse = 0;
  dw.events.rowfocuschanging = [&](long cur, long next) {
    changing.emplace_back(cur, next);
    return next == refuse ? 1 : 0;
  };
  dw.events.rowfocuschanged = [&](long cur) { changed.push_back(cur); };
  ASSERT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(dw.GetRow(), 1);
  EXPECT_TRUE(changing.empty());  // retrieval raises no focus events
  EXPECT_EQ(dw.SetRow(3), 1);
  EXPECT_EQ(dw.SetRow(3), 1);     // no change, no events
  refuse = 2;
  EXPECT_EQ(dw.SetRow(2), -1);
  EXPECT_EQ(dw.GetRow(), 3);
  EXPECT_EQ(dw.ScrollToRow(100), 1);
  EXPECT_EQ(dw.GetRow(), 4);
  EXPECT_EQ(dw.SetRow(0), -1);
  EXPECT_EQ(dw.SetRow(5), -1);
  EXPECT_EQ(changing, (std::vector<std::pair<long, long>>{{1, 3}, {3, 2}, {3, 4}}));
  EXPECT_EQ(changed, (std::vector<long>{3, 4}));
  // Selection.
  EXPECT_EQ(dw.SelectRow(0, true), 1);
  EXPECT_EQ(dw.SelectRow(2, false), 1);
  EXPECT_EQ(dw.GetSelectedRow(0), 1);
  EXPECT_EQ(dw.GetSelectedRow(1), 3);
  EXPECT_FALSE(dw.IsSelected(2));
  EXPECT_EQ(dw.SelectRow(9, true), -1);
  EXPECT_EQ(dw.SetRedraw(false), 1);
  EXPECT_FALSE(dw.redraw());
}

TEST_F(DwEngineTest, InsertDeleteAndReset) {
  DwEngine dw(&registry);
  Open(dw);
  EXPECT_EQ(dw.GetRow(), 0);
  EXPECT_EQ(dw.InsertRow(0), 1);
  EXPECT_EQ(dw.GetRow(), 1);  // the first row becomes current
  EXPECT_EQ(dw.GetItemString(1, u"issave"), Value::Text(u"1"));
  EXPECT_EQ(dw.GetItemLong(1, u"errorcount"), Value::Long(0));
  EXPECT_TRUE(dw.GetItemString(1, u"name").is_null());
  EXPECT_EQ(dw.GetItemStatus(1, 0), DwItemStatus::New);
  EXPECT_EQ(dw.InsertRow(1), 1);  // before row 1
  EXPECT_EQ(dw.GetRow(), 2);      // the current row moved down with its row
  EXPECT_EQ(dw.InsertRow(4), -1);
  EXPECT_EQ(dw.DeleteRow(1), 1);
  EXPECT_EQ(dw.DeletedCount(), 0);  // never in the database: dropped
  ASSERT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(dw.SetRow(4), 1);
  EXPECT_EQ(dw.DeleteRow(0), 1);  // the current row
  EXPECT_EQ(dw.DeletedCount(), 1);
  EXPECT_EQ(dw.GetRow(), 3);
  EXPECT_EQ(dw.GetItemLong(1, u"id", DwBuffer::Delete), Value::Long(4));
  EXPECT_EQ(dw.DeleteRow(9), -1);
  EXPECT_EQ(dw.Reset(), 1);
  EXPECT_EQ(dw.RowCount() + dw.DeletedCount() + dw.FilteredCount(), 0);
  EXPECT_EQ(dw.GetRow(), 0);
}

TEST_F(DwEngineTest, ShareDataSharesRowsFilterAndOrder) {
  DwEngine a(&registry), b(&registry);
  Open(a);
  Open(b);
  ASSERT_EQ(a.Retrieve(), 4);
  EXPECT_EQ(a.ShareData(b), 1);
  EXPECT_EQ(b.RowCount(), 4);
  EXPECT_EQ(a.SetFilter(u"errorcount > 0"), 1);
  EXPECT_EQ(a.SetSort(u"errorcount D"), 1);
  a.Filter();
  a.Sort();
  EXPECT_EQ(Ids(b), (std::vector<long>{2, 4, 1}));  // the same row number, the same record
  EXPECT_EQ(b.SetItem(1, u"issave", Value::Text(u"4")), 1);
  EXPECT_EQ(a.GetItemString(1, u"issave"), Value::Text(u"4"));
  EXPECT_EQ(b.InsertRow(0), 4);
  EXPECT_EQ(a.RowCount(), 4);
  // Each keeps its own current row.
  EXPECT_EQ(a.SetRow(2), 1);
  EXPECT_EQ(b.GetRow(), 1);
  // Objects of other column types do not share.
  DwEngine other(&registry);
  Open(other, u"d_picker");
  EXPECT_EQ(a.ShareData(other), -1);
  EXPECT_EQ(a.ShareData(a), -1);
  // A secondary that stops sharing has no rows; the primary keeps them.
  EXPECT_EQ(b.ShareDataOff(), 1);
  EXPECT_EQ(b.RowCount(), 0);
  EXPECT_EQ(a.RowCount(), 4);
  EXPECT_EQ(b.ShareDataOff(), -1);
  EXPECT_EQ(a.ShareData(b), 1);
  EXPECT_EQ(a.ShareDataOff(), 1);
  EXPECT_EQ(b.RowCount(), 0);
  EXPECT_EQ(a.RowCount(), 4);
  {
    DwEngine c(&registry);
    Open(c);
    EXPECT_EQ(a.ShareData(c), 1);
  }  // a secondary that goes away leaves the primary intact
  EXPECT_EQ(a.RowCount(), 4);
}

TEST_F(DwEngineTest, BlockCopyAppendsRowsAndConverts) {
  DwEngine src(&registry), dst(&registry);
  Open(src);
  ASSERT_EQ(src.Retrieve(), 4);
  ASSERT_EQ(dst.SetDataObject(u"d_head"), 1);
  // Columns 1..1 (long) of src into column 1 of dst; dst's label keeps its initial value.
  EXPECT_EQ(dst.CopyBlock(src, 1, 1, 4, 1, 1, 1), 1);
  EXPECT_EQ(dst.RowCount(), 4);
  EXPECT_EQ(dst.GetItemLong(4, u"pc"), Value::Long(4));
  EXPECT_EQ(dst.GetItemString(4, u"label"), Value::Text(u"-"));
  // number -> text, long -> text by position.
  EXPECT_EQ(dst.CopyBlock(src, 1, 4, 2, 4, 3, 2), 1);
  EXPECT_EQ(dst.GetItemString(3, u"label"), Value::Text(u"0.5"));
  EXPECT_EQ(dst.GetItemString(4, u"label"), Value::Text(u"-0.2"));
  // A text that is no number does not go into a long: nothing changes.
  EXPECT_EQ(dst.CopyBlock(src, 1, 2, 2, 2, 1, 1), -1);
  EXPECT_EQ(dst.GetItemLong(1, u"pc"), Value::Long(1));
  // Ranges outside either side are refused.
  EXPECT_EQ(dst.CopyBlock(src, 1, 1, 5, 1, 1, 1), -1);
  EXPECT_EQ(dst.CopyBlock(src, 1, 1, 1, 3, 1, 1), -1);
  EXPECT_EQ(dst.CopyBlock(src, 1, 1, 1, 1, 6, 1), -1);
}

TEST_F(DwEngineTest, DropDownChildIsRetrievedWithTheFirstRow) {
  DwEngine head(&registry);
  ASSERT_EQ(head.SetDataObject(u"d_head"), 1);
  ASSERT_EQ(head.SetTransObject(&sqlca), 1);
  DwEngine* child = nullptr;
  EXPECT_EQ(head.GetChild(u"PC", child), 1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->RowCount(), 0);
  EXPECT_EQ(head.InsertRow(0), 1);
  EXPECT_EQ(child->RowCount(), 2);
  EXPECT_EQ(child->GetItemNumber(2, u"pc"), Value::Number(8));
  DwEngine* again = nullptr;
  EXPECT_EQ(head.GetChild(u"pc", again), 1);
  EXPECT_EQ(again, child);
  EXPECT_EQ(head.GetChild(u"label", again), -1);
  EXPECT_EQ(again, nullptr);
  // An object whose drop-down list is itself ends after a few levels.
  ASSERT_EQ(registry.RegisterText("datawindow d_loop\nselect \"SELECT 1\"\n"
                                  "column x\n type long\n dropdown d_loop x x\n"),
            u"");
  DwEngine loop(&registry);
  ASSERT_EQ(loop.SetDataObject(u"d_loop"), 1);
  ASSERT_EQ(loop.SetTransObject(&sqlca), 1);
  EXPECT_EQ(loop.Retrieve(), 1);
  DwEngine* level = &loop;
  int depth = 0;
  while (level->GetChild(u"x", child) == 1) {
    EXPECT_EQ(child->RowCount(), 1);
    level = child;
    ++depth;
  }
  EXPECT_EQ(depth, 4);
}

TEST_F(DwEngineTest, DataObjectReloadsEvenUnderTheSameName) {
  DwEngine dw(&registry);
  Open(dw);
  ASSERT_EQ(dw.SetSQLSelect(u"SELECT id, name, issave, score, birth, errorcount, rowcount "
                            u"FROM t WHERE id = 1"),
            1);
  ASSERT_EQ(dw.Retrieve(), 1);
  ASSERT_EQ(dw.SetFilter(u"id > 0"), 1);
  EXPECT_EQ(dw.SetDataObject(u"d_items"), 1);
  EXPECT_EQ(dw.DataObject(), u"d_items");
  EXPECT_EQ(dw.RowCount(), 0);
  EXPECT_EQ(dw.Describe(u"DataWindow.Table.Filter"), u"?");
  EXPECT_EQ(dw.GetSQLSelect(),
            u"SELECT id, name, issave, score, birth, errorcount, rowcount FROM t ORDER BY id");
  EXPECT_EQ(dw.SetTransObject(&sqlca), 1);
  EXPECT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(dw.SetDataObject(u"d_items_f"), -1);
  EXPECT_EQ(dw.DataObject(), u"d_items_f");
  EXPECT_EQ(dw.SetTransObject(&sqlca), -1);
  EXPECT_EQ(dw.Retrieve(), -1);
  EXPECT_EQ(dw.Describe(u"DataWindow.Table.UpdateTable"), u"!");
  EXPECT_NE(dw.Modify(u"DataWindow.ReadOnly=yes"), u"");
}

TEST_F(DwEngineTest, SelectChangesThroughSetSQLSelectAndModify) {
  DwEngine dw(&registry);
  Open(dw);
  const std::u16string base = dw.GetSQLSelect();
  EXPECT_EQ(dw.SetSQLSelect(u"UPDATE t SET issave = '4'"), -1);
  EXPECT_EQ(dw.SetSQLSelect(base + u"; DELETE FROM t"), -1);
  EXPECT_EQ(dw.GetSQLSelect(), base);
  // The escaped form of the query rewrite, as the callers build it.
  std::u16string rewritten =
      u"SELECT id, name, issave, score, birth, errorcount, rowcount FROM t where  ( name = ~'a~' )";
  EXPECT_EQ(dw.Modify(u"DataWindow.Table.Select = '" + rewritten + u"'"), u"");
  EXPECT_EQ(dw.GetSQLSelect(),
            u"SELECT id, name, issave, score, birth, errorcount, rowcount FROM t where  ( name = 'a' )");
  EXPECT_EQ(dw.Retrieve(), 2);
  EXPECT_NE(dw.Modify(u"DataWindow.Table.Select = 'DROP TABLE t'"), u"");
  EXPECT_EQ(dw.Retrieve(), 2);  // the refused modify left the SELECT as it was
  EXPECT_EQ(dw.Describe(u"Datawindow.Column.Count #3.name name_t.Text"), u"7\nissave\n名称：");
}

// A statement that writes is refused when it is set, by each of the three ways a SELECT is
// given: the SELECT in force and the table's rows stay.
TEST_F(DwEngineTest, AStatementThatWritesIsRefusedWhenItIsSet) {
  const std::u16string deleting =
      u"WITH d AS (SELECT id FROM t WHERE id > 1) DELETE FROM t WHERE id IN (SELECT id FROM d) "
      u"RETURNING id, name, issave, score, birth, errorcount, rowcount";
  DwEngine dw(&registry);
  Open(dw);
  const std::u16string base = dw.GetSQLSelect();
  EXPECT_EQ(dw.SetSQLSelect(deleting), -1);
  EXPECT_NE(dw.Modify(u"DataWindow.Table.Select = '" + deleting + u"'"), u"");
  EXPECT_EQ(dw.GetSQLSelect(), base);
  EXPECT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(CountWhere(u"1 = 1"), 4);

  std::string view(kItems);
  view.replace(view.find("d_items"), 7, "d_deleting");
  const std::size_t select = view.find("select \"");
  view.replace(select, view.find('\n', select) - select,
               "select \"" + Utf16ToUtf8(deleting) + "\"");
  EXPECT_NE(registry.RegisterText(view), u"");
  EXPECT_EQ(registry.Find(u"d_deleting"), nullptr);
}

TEST_F(DwEngineTest, DisplayTextAppliesFormatsComputedFieldsAndSuppression) {
  DwEngine dw(&registry);
  Open(dw);
  ASSERT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(dw.GetDisplayText(2, u"score"), u"-20.00%");
  EXPECT_EQ(dw.GetDisplayText(1, u"birth"), u"2000-01-01");
  EXPECT_EQ(dw.GetDisplayText(2, u"birth"), u"");
  EXPECT_EQ(dw.GetDisplayText(1, u"pc"), u"第1批");
  // name is suppressed when it repeats the row above in the current order.
  EXPECT_EQ(dw.GetDisplayText(2, u"name"), u"a");
  EXPECT_EQ(dw.GetDisplayText(3, u"name"), u"");
  ASSERT_EQ(dw.SetSort(u"id D"), 1);
  ASSERT_EQ(dw.Sort(), 1);
  EXPECT_EQ(dw.GetDisplayText(2, u"name"), u"a");
  EXPECT_EQ(dw.GetDisplayText(3, u"name"), u"");
  EXPECT_EQ(dw.GetDisplayText(4, u"name"), u"b");
}

TEST_F(DwEngineTest, PropertyExpressionsAreEvaluatedPerRow) {
  DwEngine dw(&registry);
  Open(dw);
  ASSERT_EQ(dw.Retrieve(), 4);
  ASSERT_EQ(dw.Modify(u"name.Color='0~tif(errorcount > 1, rgb(2,90,187), rgb(255,0,0))' "
                      u"name.Visible='1~tissave <> ~\"3~\"' "
                      u"pc.Background.Color='16777215~tif(isnull(score), 255, rowcount1)'"),
            u"");
  const DwDefinition& d = *dw.definition();
  const DwLook& name = d.columns[d.FindColumn(u"name")].look;
  const DwLook& pc = d.computes[d.FindCompute(u"pc")].look;
  struct Case {
    long row;
    const char16_t* color;       // errorcount 1, 3, 0, 2
    const char16_t* visible;     // issave '0', '1', '3', '0'
    const char16_t* background;  // score 0.5, -0.2, null, 1; rowcount1 2, 0, 0, 3
  } cases[] = {
      {1, u"255", u"1", u"2"},
      {2, u"12278274", u"1", u"0"},
      {3, u"255", u"0", u"255"},
      {4, u"12278274", u"1", u"3"},
      {5, u"0", u"1", u"16777215"},  // no such row: the constants
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dw.PropertyValue(name.color, c.row), c.color) << c.row;
    EXPECT_EQ(dw.PropertyValue(name.visible, c.row), c.visible) << c.row;
    EXPECT_EQ(dw.PropertyValue(pc.background_color, c.row), c.background) << c.row;
  }
  // Rows are counted in the current order, after a sort.
  ASSERT_EQ(dw.SetSort(u"id D"), 1);
  ASSERT_EQ(dw.Sort(), 1);
  EXPECT_EQ(dw.PropertyValue(name.color, 1), u"12278274");
  EXPECT_EQ(dw.PropertyValue(name.color, 2), u"255");
  // A constant needs no row; an expression that gives null falls back to the constant.
  EXPECT_EQ(dw.PropertyValue(DwPropValue{u"67108864", u""}, 0), u"67108864");
  EXPECT_EQ(dw.PropertyValue(DwPropValue{u"7", u"if(isnull(score), score, 1)"}, 2), u"7");
  EXPECT_EQ(dw.PropertyValue(DwPropValue{u"7", u"nosuch + 1"}, 1), u"7");
}

TEST_F(DwEngineTest, ChangeFlagsAndReadOnlyEditing) {
  DwEngine dw(&registry);
  Open(dw);
  ASSERT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(dw.GetItemStatus(1, 0), DwItemStatus::NotModified);
  EXPECT_EQ(dw.SetItem(1, u"IsSave", Value::Text(u"4")), 1);
  EXPECT_EQ(dw.GetItemStatus(1, 0), DwItemStatus::DataModified);
  EXPECT_EQ(dw.GetItemStatus(1, 3), DwItemStatus::DataModified);
  EXPECT_EQ(dw.GetItemStatus(1, 2), DwItemStatus::NotModified);
  EXPECT_EQ(dw.SetItem(1, u"id", Value::Text(u"abc")), -1);
  EXPECT_EQ(dw.SetItem(1, u"pc", Value::Text(u"x")), -1);  // a computed field
  EXPECT_EQ(dw.SetItem(9, u"name", Value::Text(u"x")), -1);
  EXPECT_EQ(dw.SetItem(1, 7, Value::Number(2.9)), 1);
  EXPECT_EQ(dw.GetItemLong(1, 7), Value::Long(2));
  EXPECT_EQ(dw.ModifiedCount(), 1);
  std::vector<std::u16string> seen;
  dw.events.itemchanged = [&](long, int, std::u16string_view data) {
    seen.emplace_back(data);
    return data == u"no" ? 1 : 0;
  };
  EXPECT_EQ(dw.EditItem(2, u"name", u"no"), -1);
  EXPECT_EQ(dw.EditItem(2, u"name", u"yes"), 1);
  EXPECT_EQ(dw.GetItemString(2, u"name"), Value::Text(u"yes"));
  EXPECT_EQ(dw.Modify(u"DataWindow.ReadOnly=yes"), u"");
  EXPECT_EQ(dw.EditItem(2, u"name", u"again"), -1);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(dw.SetItem(2, u"name", Value::Text(u"script")), 1);  // scripts still write
}

TEST_F(DwEngineTest, UpdateSendsEveryBufferAndResetsFlagsOnSuccess) {
  DwEngine dw(&registry);
  Open(dw);
  ASSERT_EQ(dw.Retrieve(), 4);
  EXPECT_EQ(dw.Update(), 1);  // nothing pending
  ASSERT_EQ(dw.SetItem(1, u"issave", Value::Text(u"4")), 1);
  ASSERT_EQ(dw.SetItem(3, u"name", Value::Text(u"c'q")), 1);
  ASSERT_EQ(dw.SetItem(3, u"score", Value::Number(9)), 1);  // not updatable: not sent
  ASSERT_EQ(dw.SetFilter(u"id <> 3"), 1);
  ASSERT_EQ(dw.Filter(), 1);  // row 3 now in the filter buffer: still updated
  ASSERT_EQ(dw.DeleteRow(3), 1);  // id 4
  long r = dw.InsertRow(0);
  ASSERT_EQ(dw.SetItem(r, u"id", Value::Long(10)), 1);
  ASSERT_EQ(dw.SetItem(r, u"name", Value::Text(u"new")), 1);
  EXPECT_EQ(dw.Update(), 1) << Utf16ToUtf8(sqlca.SQLErrText);
  EXPECT_EQ(sqlca.Commit(), 0);
  EXPECT_EQ(CountWhere(u"id = 1 and issave = '4'"), 1);
  EXPECT_EQ(CountWhere(u"id = 3 and name = 'c''q' and score is null"), 1);
  EXPECT_EQ(CountWhere(u"id = 4"), 0);
  EXPECT_EQ(CountWhere(u"id = 10 and name = 'new' and issave = '1'"), 1);
  EXPECT_EQ(dw.ModifiedCount(), 0);
  EXPECT_EQ(dw.DeletedCount(), 0);
  EXPECT_EQ(dw.GetItemStatus(1, 0), DwItemStatus::NotModified);
  EXPECT_EQ(dw.GetItemStatus(3, 0), DwItemStatus::NotModified);
  EXPECT_EQ(dw.Update(), 1);
  // A changed key still finds its row by the key it was read with.
  ASSERT_EQ(dw.SetItem(1, u"name", Value::Text(u"renamed")), 1);
  ASSERT_EQ(dw.SetItem(1, u"id", Value::Long(20)), 1);
  EXPECT_EQ(dw.Update(), 1) << Utf16ToUtf8(sqlca.SQLErrText);
  EXPECT_EQ(CountWhere(u"id = 1"), 1);  // id is a key, not updatable: it is not sent
  EXPECT_EQ(CountWhere(u"id = 1 and name = 'renamed'"), 1);
  // A null key finds its row too.
  Exec(u"insert into t (id, name) values (null, 'nokey')");
  Exec(u"create table k (code text, label text)");
  Exec(u"insert into k values (null, 'x')");
  ASSERT_EQ(registry.RegisterText("datawindow d_k\nselect \"SELECT code, label FROM k\"\n"
                                  "update_table k\ncolumn code\n type char(2)\n key\n"
                                  "column label\n type char(9)\n update\n"),
            u"");
  DwEngine k(&registry);
  Open(k, u"d_k");
  ASSERT_EQ(k.Retrieve(), 1);
  ASSERT_EQ(k.SetItem(1, u"label", Value::Text(u"y")), 1);
  EXPECT_EQ(k.Update(), 1) << Utf16ToUtf8(sqlca.SQLErrText);
  Value label = Value::Null();
  Value* targets[] = {&label};
  EXPECT_EQ(sqlca.SelectInto(u"select label from k where code is null", {}, targets), 0);
  EXPECT_EQ(label, Value::Text(u"y"));
}

TEST_F(DwEngineTest, UpdateFailureKeepsFlags) {
  struct Case {
    const char* name;
    std::u16string setup;   // SQL run before the update
    std::u16string modify;  // Modify before the update
    int refusals;           // what the write-failure hook is told: the database refused it
  } cases[] = {
      {"no update table", u"", u"DataWindow.Table.UpdateTable=''", 0},
      {"missing table", u"", u"DataWindow.Table.UpdateTable='gone'", 1},
      {"row gone", u"delete from t where id = 2", u"", 1},
      {"constraint",
       u"create trigger no_four before update on t when new.issave = '4' "
       u"begin select raise(abort, 'refused'); end",
       u"", 1},
  };
  for (const Case& c : cases) {
    SetUp();
    DwEngine dw(&registry);
    Open(dw);
    ASSERT_EQ(dw.Retrieve(), 4);
    if (!c.setup.empty()) Exec(c.setup);
    if (!c.modify.empty()) {
      ASSERT_EQ(dw.Modify(c.modify), u"") << c.name;
    }
    ASSERT_EQ(dw.SetItem(2, u"issave", Value::Text(u"4")), 1);
    int refusals = 0;
    sqlca.SetWriteFailureHook([&](std::u16string_view, std::u16string_view) { ++refusals; });
    EXPECT_EQ(dw.Update(), -1) << c.name;
    sqlca.SetWriteFailureHook({});
    EXPECT_EQ(refusals, c.refusals) << c.name;
    EXPECT_EQ(sqlca.SQLCode, -1) << c.name;
    EXPECT_NE(sqlca.SQLErrText, u"") << c.name;
    EXPECT_EQ(dw.GetItemStatus(2, 0), DwItemStatus::DataModified) << c.name;
    EXPECT_EQ(dw.GetItemStatus(2, 3), DwItemStatus::DataModified) << c.name;
    EXPECT_EQ(dw.ModifiedCount(), 1) << c.name;
    EXPECT_EQ(sqlca.Rollback(), 0);
  }
  DwEngine nothing(&registry);
  ASSERT_EQ(nothing.SetDataObject(u"d_head"), 1);  // no update table, nothing pending
  EXPECT_EQ(nothing.Update(), 1);
}

}  // namespace
}  // namespace pb
