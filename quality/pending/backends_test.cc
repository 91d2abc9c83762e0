// The same demo community on both backends gives the same results: the check run (items with
// their counts, findings, report, rate, message boxes, the drill-down page), the pending scan
// (items, categories, total) and the reminder, and afterwards the same rows in every table.
//
// Each case runs its job on the backend under test and on a fresh SQLite copy of the same
// community, and compares what a user would see and what was stored.
#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/client/community.h"
#include "platform/client/schema.h"
#include "platform/client/seed.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/test_backend.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/checkwindow/w_selectpc.h"
#include "quality/library/client_session.h"
#include "quality/pending/gf_waitdeal.h"
#include "quality/pending/w_waitdeal.h"

namespace quality {
namespace {

using pb::testing::Backend;
using pb::testing::TestDatabase;

// Runs whole client jobs and single SQL statements on PostgreSQL and SQLite and checks that they
// answer alike. CheckRun, PendingScan and Reminder are functions from a connection text to a
// printed text; On hands each a freshly seeded database and its own UI runtime, then prints the
// tables through a new connection. ExpectSameAsSqlite compares both texts of two such runs, so an
// error text returned by a job is compared like a result. kDay is both the seeding day and the
// pinned today(), which keeps due dates equal between runs.
const pb::Date kDay = pb::Date::FromYmd(2026, 6, 15);

std::string U8(std::u16string_view s) { return pb::Utf16ToUtf8(s); }
// A null prints as <null>, so it cannot pass for an empty text in a comparison.
std::string Text(const pb::Value& v) { return v.is_null() ? "<null>" : U8(pb::StringOf(v)); }

// Every row of a DataWindow, shown rows first, then the filtered ones, every column by name.
std::string Dump(const pb::DwEngine& dw) {
  std::string s;
  const pb::DwDefinition* def = dw.definition();
  if (def == nullptr) return "<no object>";
  for (pb::DwBuffer buf : {pb::DwBuffer::Primary, pb::DwBuffer::Filter}) {
    // Rows count from 1 in either buffer. The prefix tells the buffers apart, so a row that one
    // backend shows and the other filters out differs even when its values are equal.
    const long n = buf == pb::DwBuffer::Primary ? dw.RowCount() : dw.FilteredCount();
    for (long r = 1; r <= n; ++r) {
      s += buf == pb::DwBuffer::Primary ? "  " : "- ";
      for (const pb::DwColumn& c : def->columns) s += U8(c.name) + "=" + Text(dw.GetItem(r, c.name, buf)) + " ";
      s += "\n";
    }
  }
  return s;
}

// Prints the boxes recorded on the current runtime, one per line. A job has to call it itself,
// because On ends that runtime as soon as the job returns.
std::string Boxes() {
  std::string s;
  for (const auto& b : pb::ui::Runtime::Current().message_boxes().records())
    s += U8(pb::ui::DescribeBox(b)) + "\n";
  return s;
}

// Every table of the schema, its rows as texts (each column read as its declared kind) sorted,
// so that the comparison does not depend on the order a backend returns them in.
std::string StoredRows(pb::Transaction& t) {
  std::string s;
  for (const std::string& table : client::SchemaTables()) {
    std::optional<pb::Query> q = t.OpenQuery(pb::Utf8ToUtf16("SELECT * FROM " + table));
    if (!q) return table + ": " + U8(t.SQLErrText);
    std::vector<pb::Kind> kinds;
    for (int c = 0; c < q->ColumnCount(); ++c) {
      // Lower-casing makes INTEGER and integer alike, and the search for int also takes bigint and
      // smallint as Long. A type that fits no branch is read as text.
      const std::u16string type = pb::Lower(q->DeclaredType(c));
      kinds.push_back(type == u"date"                                   ? pb::Kind::Date
                      : type == u"numeric"                              ? pb::Kind::Decimal
                      : type.find(u"int") != std::u16string::npos      ? pb::Kind::Long
                                                                        : pb::Kind::Text);
    }
    std::vector<std::string> rows;
    while (q->Step() == pb::StepResult::Row) {
      std::string row;
      for (int c = 0; c < q->ColumnCount(); ++c) {
        // A cell that cannot be read as its kind gets a mark of its own, distinct from <null>. The
        // bar after the last cell also closes the row, which the anchors in the tests rely on.
        const std::optional<pb::Value> v = q->Column(c, kinds[c]);
        row += (v ? Text(*v) : "<unreadable>") + "|";
      }
      rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end());
    s += table + " (" + std::to_string(rows.size()) + ")\n";
    for (const std::string& r : rows) s += "  " + r + "\n";
  }
  t.Rollback();
  return s;
}

// "" when the texts are equal, else the first line where they part.
std::string FirstDifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::size_t line = 1, start = 0;
  // For the lines a, bc against a, bd the loop passes the line break at index 1, sets line and
  // start to 2, and stops at index 3, so bc and bd are quoted. If one text is the beginning of the
  // other, the loop stops where the shorter one ends.
  for (std::size_t i = 0; i < std::min(got.size(), want.size()) && got[i] == want[i]; ++i) {
    if (got[i] == '\n') ++line, start = i + 1;
  }
  auto line_at = [&](const std::string& s) {
    // Without a further line break find gives npos, and substr then cuts at the end of the text.
    const std::size_t end = s.find('\n', start);
    return start >= s.size() ? std::string("<end>") : s.substr(start, end - start);
  };
  return "line " + std::to_string(line) + ": got \"" + line_at(got) + "\", want \"" +
         line_at(want) + "\"";
}

// A run that gets no database or no seed puts the reason in shown and leaves stored empty.
struct Outcome {
  std::string shown;   // what the user sees
  std::string stored;  // every table afterwards
};

class BothBackends : public ::testing::TestWithParam<Backend> {
 protected:
  // Seeds the demo community into `db`. "" or the error.
  static std::string Seed(const TestDatabase& db) {
    client::CommunityOptions o;
    // The size and the seed number are fixed so that two calls build the same community, whichever
    // backend they write to.
    o.persons = 400;
    o.seed = 7;
    o.today = kDay;
    const client::SeedReport r = client::SeedDatabase(db.text(), o);
    return r.error;
  }

  // Runs `job` on a freshly seeded database of `backend`.
  template <typename Job>
  static Outcome On(Backend backend, Job job) {
    TestDatabase db(backend);
    if (!db.ok()) return {"no database", ""};
    if (const std::string e = Seed(db); !e.empty()) return {"seed: " + e, ""};
    Outcome out;
    {
      // The block ends the runtime before the tables are read. The reading goes through a separate
      // connection, so it sees what the job committed and not what it left pending.
      pb::ui::ScopedRuntime rt;
      out.shown = job(db.text());
    }
    pb::Transaction t;
    if (t.Connect(db.text()) != 0) return {out.shown, "reconnect: " + U8(t.SQLErrText)};
    out.stored = StoredRows(t);
    return out;
  }

  // Compares the job on the backend under test with the same job on SQLite; returns SQLite's.
  template <typename Job>
  Outcome ExpectSameAsSqlite(Job job) {
    const Outcome got = On(GetParam(), job);
    const Outcome want = On(Backend::kSqlite, job);
    EXPECT_FALSE(want.shown.empty());
    // Two runs that fail alike give equal texts and would pass the comparison; if neither database
    // could be seeded, for example, stored is empty on both sides and this check fails.
    EXPECT_FALSE(want.stored.empty());
    EXPECT_EQ(FirstDifference(got.shown, want.shown), "");
    EXPECT_EQ(FirstDifference(got.stored, want.stored), "");
    return want;
  }
};

std::string CheckRun(const std::string& text) {
  ClientSessionOptions o;
  o.db = text;
  o.today = kDay;
  o.community_default = CommunityDefault::kRequired;
  o.all_views = true;
  if (const std::string e = OpenClientSession(o); !e.empty()) return "open: " + e;
  client::w_main* frame = client::MainWindow();
  w_dorvex* w = frame ? pb::ui::OpenSheet<w_dorvex>(*frame).get() : nullptr;
  if (w == nullptr) return "the check window did not open";
  QueueBatchChoice(1);
  w->cb_check->Click();
  pb::ui::RunPostedUntilIdle();
  std::string s = "items\n" + Dump(w->dw_head->engine()) + "findings\n" +
                  Dump(w->dw_detail->engine()) + "report\n" + Dump(w->dw_dorvexcount->engine()) +
                  "rate " + U8(w->sle_degree->Text()) + "\nboxes\n" + Boxes();
  // The drill-down page of the selected item, as the record list shows it.
  s += "records " + std::to_string(w->dw_content->engine().RowCount()) + "\n";
  pb::ui::Close(*frame);
  pb::ui::RunPostedUntilIdle();
  client::sqlca.Disconnect();
  return s;
}

// Leaves the globals, the views and the clock to OpenClientSession, and prints the window's lists
// before CloseClientSession closes it.
std::string PendingScan(const std::string& text) {
  ClientSessionOptions o;
  o.db = text;
  o.today = kDay;
  o.days = pb::Value::Text(u"30");
  if (const std::string e = OpenClientSession(o); !e.empty()) return "open: " + e;
  pb::ui::Ref<w_waitdeal> w = pb::ui::OpenSheet<w_waitdeal>(*client::MainWindow());
  if (!w.IsValid()) return "the pending-items window did not open";
  w->cb_check->Click();
  pb::ui::RunPostedUntilIdle();
  const std::string s = "items\n" + Dump(w->dw_head->engine()) + "categories\n" +
                        Dump(w->dw_detail->engine()) + "total " + U8(w->sle_degree->Text()) +
                        " " + U8(w->gb_3->Text()) + "\nrecords " +
                        std::to_string(w->dw_content->engine().RowCount()) + "\nboxes\n" + Boxes();
  CloseClientSession();
  return s;
}

std::string Reminder(const std::string& text) {
  ClientSessionOptions o;
  o.db = text;
  o.today = kDay;
  o.days = pb::Value::Text(u"30");
  if (const std::string e = OpenClientSession(o); !e.empty()) return "open: " + e;
  // Answer 1 has to be queued before the call, because RunWaitDeal looks up the menu entry only
  // for that button.
  pb::ui::Runtime::Current().message_boxes().QueueAnswer(1);
  const WaitDealOutcome out = RunWaitDeal();
  const std::string s = "message " + U8(out.message) + "\nanswer " + std::to_string(out.answer) +
                        "\nopened " + (out.contentid ? std::to_string(*out.contentid) : "-") +
                        "\nboxes\n" + Boxes();
  CloseClientSession();
  return s;
}

// The anchors below only make sure that the jobs did their work; the comparison is the test.
TEST_P(BothBackends, CheckRunGivesTheSameItemsFindingsReportRateAndMarks) {
  const Outcome o = ExpectSameAsSqlite(CheckRun);
  EXPECT_NE(o.shown.find("数据合格率为"), std::string::npos);
  EXPECT_NE(o.stored.find("ts_dataquality (1)"), std::string::npos);
  // Each cell ends in a bar, so this text fits only a row whose last column is 4.
  EXPECT_NE(o.stored.find("|4|\n"), std::string::npos);  // failing records marked
}

TEST_P(BothBackends, PendingScanGivesTheSameItemsCategoriesAndMarks) {
  const Outcome o = ExpectSameAsSqlite(PendingScan);
  // The two blanks begin a shown row; with an empty list, total would follow the heading directly.
  EXPECT_NE(o.shown.find("categories\n  "), std::string::npos);
  EXPECT_NE(o.stored.find("|8|\n"), std::string::npos);  // due records marked
}

TEST_P(BothBackends, ReminderGivesTheSameMessage) {
  const Outcome o = ExpectSameAsSqlite(Reminder);
  // The contentid is printed only after answer 1 and a successful menu search, so this text shows
  // that both happened.
  EXPECT_NE(o.shown.find("opened 901"), std::string::npos);
}

TEST_P(BothBackends, SeedWritesTheSameCommunityAndReplacesOnlyItsOwn) {
  TestDatabase db(GetParam());
  ASSERT_TRUE(db.ok());
  ASSERT_EQ(Seed(db), "");
  TestDatabase reference(Backend::kSqlite);
  ASSERT_EQ(Seed(reference), "");
  // Declared after the databases and therefore destroyed before them.
  pb::Transaction a, b;
  ASSERT_EQ(a.Connect(db.text()), 0);
  ASSERT_EQ(b.Connect(reference.text()), 0);
  const std::string rows = StoredRows(a);
  EXPECT_EQ(FirstDifference(rows, StoredRows(b)), "");
  EXPECT_NE(rows.find("tc_ge_personinfo (400)"), std::string::npos);
  a.Disconnect();

  client::CommunityOptions o;
  // With 50 persons instead of 400, a count of 50 afterwards shows that the old rows were
  // replaced; adding to them would have given 450.
  o.persons = 50;
  o.today = kDay;
  const client::SeedReport again = client::SeedDatabase(db.text(), o);
  EXPECT_EQ(again.error, "");
  EXPECT_TRUE(again.replaced);
  ASSERT_EQ(a.Connect(db.text()), 0);
  EXPECT_NE(StoredRows(a).find("tc_ge_personinfo (50)"), std::string::npos);
}

TEST_P(BothBackends, SeedRefusesADatabaseThatIsNotOurs) {
  TestDatabase db(GetParam());
  ASSERT_TRUE(db.ok());
  {
    // The inner scope ends this connection, with the foreign table committed, before the seeder
    // looks at the database.
    pb::Transaction t;
    ASSERT_EQ(t.Connect(db.text(), /*create=*/true), 0);
    ASSERT_EQ(t.Execute(u"create table their_table (a integer)"), 0);
    ASSERT_EQ(t.Execute(u"insert into their_table (a) values (7)"), 0);
    ASSERT_EQ(t.Commit(), 0);
  }
  client::CommunityOptions o;
  o.persons = 50;
  o.today = kDay;
  const client::SeedReport r = client::SeedDatabase(db.text(), o);
  EXPECT_NE(r.error.find("refusing to overwrite"), std::string::npos) << r.error;
  EXPECT_FALSE(r.replaced);
  // Neither the seed nor a job touches it.
  pb::Transaction t;
  EXPECT_NE(client::OpenClientDatabase(t, db.text()), "");
  // The refusal has to leave t unconnected, since the same t connects directly below to count the
  // surviving row.
  EXPECT_FALSE(t.IsConnected());
  ASSERT_EQ(t.Connect(db.text()), 0);
  pb::Value n = pb::Value::Null(pb::Kind::Long);
  pb::Value* targets[] = {&n};
  ASSERT_EQ(t.SelectInto(u"select count(*) from their_table where a = 7", {}, targets), 0);
  EXPECT_EQ(n, pb::Value::Long(1));
}

// The functions and the arithmetic the client's statements lean on, on a bare schema.
TEST_P(BothBackends, ClientFunctionsAndDateArithmeticAnswerAlike) {
  TestDatabase db(GetParam());
  ASSERT_TRUE(db.ok());
  pb::Transaction t;
  ASSERT_EQ(t.Connect(db.text(), /*create=*/true), 0) << U8(t.SQLErrText);
  const client::SeedDb seed(t);
  ASSERT_EQ(client::CreateSchema(seed), "");
  auto day = [](int y, int m, int d) { return pb::Value::FromDate(pb::Date::FromYmd(y, m, d)); };
  struct Case {
    const char16_t* sql;
    std::vector<pb::Value> host;
    pb::Value want;
  };
  const Case cases[] = {
      {u"select f_getpersonage ( ? , ? )", {day(2026, 6, 15), day(2008, 6, 15)}, pb::Value::Long(18)},
      {u"select f_getpersonage ( ? , ? )", {day(2026, 6, 14), day(2008, 6, 15)}, pb::Value::Long(17)},
      // A birthday on 29 February is reached on 1 March.
      {u"select f_getpersonage ( ? , ? )", {day(2026, 2, 28), day(2000, 2, 29)}, pb::Value::Long(25)},
      {u"select f_getpersonage ( ? , ? )", {day(2026, 3, 1), day(2000, 2, 29)}, pb::Value::Long(26)},
      {u"select f_getpersonage ( ? , ? )", {day(2026, 3, 1), pb::Value::Null(pb::Kind::Date)},
       pb::Value::Null(pb::Kind::Long)},
      {u"select relativedate ( ? , 30 )", {day(2026, 6, 15)}, day(2026, 7, 15)},
      {u"select relativedate(today() , -15)", {}, day(2026, 5, 31)},
      {u"select today ( )", {}, day(2026, 6, 15)},
      {u"select mod ( 17 , 5 )", {}, pb::Value::Long(2)},
      {u"select count ( *) from tc_ge_personinfo where idcard like '%*%'", {}, pb::Value::Long(0)},
  };
  pb::SetToday(kDay);
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.sql));
    pb::Value got = pb::Value::Null(c.want.kind());
    pb::Value* targets[] = {&got};
    ASSERT_EQ(t.SelectInto(c.sql, c.host, targets), 0) << U8(t.SQLErrText);
    EXPECT_EQ(got.is_null(), c.want.is_null());
    if (!c.want.is_null()) {
      EXPECT_EQ(got, c.want);
    }
  }
  // Round: half away from zero on the decimal value; a decimal over a number keeps its fraction.
  pb::Value dec = pb::Value::Null(pb::Kind::Decimal);
  pb::Value* dec_target[] = {&dec};
  const pb::Value share[] = {pb::Value::Dec(*pb::Decimal::Parse(u"14.195")),
                             pb::Value::Number(100)};
  ASSERT_EQ(t.SelectInto(u"select Round ( 100 - ? *100 / ? , 2 )", share, dec_target), 0);
  EXPECT_EQ(dec, pb::Value::Dec(*pb::Decimal::Parse(u"85.81")));
  const pb::Value small[] = {pb::Value::Number(0.015)};
  ASSERT_EQ(t.SelectInto(u"select Round ( ? , 2 )", small, dec_target), 0);
  EXPECT_EQ(dec, pb::Value::Dec(*pb::Decimal::Parse(u"0.02")));

  // Date arithmetic on stored dates, today() following the runtime's clock between statements.
  const pb::Value row[] = {day(2026, 6, 1), pb::Value::Long(20)};
  ASSERT_EQ(t.Execute(u"insert into tc_og_pubaffairrecord ( affairid , acceptdate , "
                      u"promisedatelimit , transactinfo , commno ) values ( 1 , ? , ? , 2 , '1' )",
                      row),
            0)
      << U8(t.SQLErrText);
  pb::Value left = pb::Value::Null(pb::Kind::Long);
  pb::Value* left_target[] = {&left};
  const char16_t* kLeft = u"select acceptdate + promisedatelimit  - today() from "
                          u"tc_og_pubaffairrecord where transactinfo = '2'";
  ASSERT_EQ(t.SelectInto(kLeft, {}, left_target), 0) << U8(t.SQLErrText);
  EXPECT_EQ(left, pb::Value::Long(6));
  pb::SetToday(pb::Date::FromYmd(2026, 6, 25));
  ASSERT_EQ(t.SelectInto(kLeft, {}, left_target), 0);
  EXPECT_EQ(left, pb::Value::Long(-4));
  pb::SetToday(kDay);
  t.Rollback();
}

// The SQLite instance compares SQLite with itself, which shows whether a job gives the same result
// twice at all.
INSTANTIATE_TEST_SUITE_P(Backends, BothBackends,
                         ::testing::Values(Backend::kSqlite, Backend::kPostgres),
                         pb::testing::BackendName);

}  // namespace
}  // namespace quality
