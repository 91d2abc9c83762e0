// The pending-items reminder on the seeded demo community: its counts against the same
// conditions asked of the database directly, the message, the look-ahead days, the menu entry
// it opens, and a form view without an update table.
#include "quality/pending/gf_waitdeal.h"

#include <gtest/gtest.h>

#include "platform/client/menu.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/pending/pending_conditions.h"
#include "quality/pending/test_pending_db.h"

namespace quality {
namespace {

using pb::Value;
using testing::PendingDb;

// Checks the reminder by asking the same questions twice: RunWaitDeal counts through the form
// views, while kDirect counts with plain SQL on the same database. Each test builds a PendingDb,
// which supplies the runtime, the seeded data and the open frame, queues the button to take where
// it matters, runs the reminder and then inspects the outcome and the recorded boxes. Queued
// answers have to be in place before the call, and changes to the menu table need a new Retrieve
// on ids_menu before the reminder can find them.
std::string U8(std::u16string_view s) { return pb::Utf16ToUtf8(s); }

// The six counts asked directly: records in state 0 or 8 meeting each due condition.
struct Expected {
  const char16_t* sql;
  const char16_t* caption;
};
// The order is that of the lines in the message, and the tests rely on the positions: the first
// two entries depend on the look-ahead days, here written out as 7, and index 3 is the suggestion
// type whose view one test breaks.
constexpr Expected kDirect[] = {
    {u"SELECT count(*) FROM tc_sv_mlprecheck WHERE issave IN (0,8) AND nextcensordate > today() "
     u"AND nextcensordate <= today() + 7",
     u"将要到达下次复审时间的低保户"},
    {u"SELECT count(*) FROM tc_og_pubaffairrecord WHERE issave IN (0,8) AND transactinfo = 2 AND "
     u"acceptdate + promisedatelimit - today() <= 7",
     u"将要到达期限的待办居民事务"},
    {u"SELECT count(*) FROM tc_og_comaffairrecord WHERE issave IN (0,8) AND transactinfo = 2",
     u"待办便民事务信息"},
    {u"SELECT count(*) FROM tc_ds_suggestionrecord WHERE issave IN (0,8) AND transactinfo = 2",
     u"待办民意诉求信息"},
    {u"SELECT count(*) FROM tc_ds_receptrecord WHERE issave IN (0,8) AND transactinfo = 2",
     u"待办代表接待信息"},
    {u"SELECT count(*) FROM tc_og_rightrecord WHERE issave IN (0,8) AND transactinfo = 2",
     u"待办维权信息"},
};

// Builds the message from entry `first` onwards, so 2 leaves out the two types that need the days.
// It joins lines with the same AppendReminderLine as the reminder; the exact wording is checked
// against literal texts in the fixture test further down.
std::u16string ExpectedMessage(PendingDb& db, int first) {
  std::u16string m;
  for (int i = first; i < 6; ++i) {
    const long long n = db.Count(kDirect[i].sql);
    // A negative count would otherwise be skipped below just like a zero.
    EXPECT_GE(n, 0);
    if (n > 0) m = AppendReminderLine(m, static_cast<std::int32_t>(n), kDirect[i].caption);
  }
  return m;
}

TEST(PendingReminder, NullDaysCountsNothingAndShowsNothing) {
  PendingDb db(1, Value::Null());
  const WaitDealOutcome out = RunWaitDeal();
  EXPECT_FALSE(out.counted);
  EXPECT_TRUE(db.runtime().message_boxes().records().empty());
  // RunWaitDeal returns on null days before it sets the busy pointer, so the pointer keeps its
  // initial 0.
  EXPECT_EQ(db.runtime().pointer(), 0);
}

TEST(PendingReminder, CountsTheSixTypesAndOpensThePendingWindowOnTheFirstButton) {
  PendingDb db;
  const std::u16string expected = ExpectedMessage(db, 0);
  // An empty message would show no box, and the checks below would have nothing to look at.
  ASSERT_FALSE(expected.empty());
  // The demo plants due affairs of every type.
  EXPECT_EQ(pb::Pos(expected, u"\r\n\r\n"), 0);
  // No answer is queued here, yet the window can open only on answer 1, so an unanswered box has
  // to give its default button.
  const WaitDealOutcome out = RunWaitDeal();
  EXPECT_EQ(U8(out.message), U8(expected));
  const auto& boxes = db.runtime().message_boxes().records();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U8(boxes[0].title), "待办事务提醒");
  EXPECT_EQ(U8(boxes[0].text), U8(expected));
  // RunWaitDeal passes the numeric codes 3 and 4; these two checks pin down what they turn into.
  EXPECT_EQ(boxes[0].icon, pb::ui::Icon::Question);
  EXPECT_EQ(boxes[0].buttons, pb::ui::Buttons::RetryCancel);
  EXPECT_EQ(boxes[0].default_button, 1);
  EXPECT_EQ(db.runtime().pointer(), 8);
  ASSERT_TRUE(out.contentid);
  EXPECT_EQ(*out.contentid, client::kWaitDealContentId);
  EXPECT_EQ(out.open_result, 1);
  ASSERT_NE(client::MainWindow(), nullptr);
  ASSERT_TRUE(client::MainWindow()->last_opened().IsValid());
  EXPECT_EQ(U8(client::MainWindow()->last_opened()->ClassName()), "w_waitdeal");
}

TEST(PendingReminder, OtherButtonOpensNothingAndNothingIsWritten) {
  PendingDb db;
  const long long flagged_before =
      db.Count(u"SELECT count(*) FROM tc_og_comaffairrecord WHERE issave = 8");
  // Any answer but 1 makes RunWaitDeal return before it searches the menu, so neither contentid
  // nor an opened window may appear.
  db.runtime().message_boxes().QueueAnswer(2);
  const WaitDealOutcome out = RunWaitDeal();
  EXPECT_EQ(out.answer, 2);
  EXPECT_FALSE(out.contentid);
  EXPECT_FALSE(client::MainWindow()->last_opened().IsValid());
  EXPECT_EQ(db.Count(u"SELECT count(*) FROM tc_og_comaffairrecord WHERE issave = 8"),
            flagged_before);
}

TEST(PendingReminder, DaysThatAreNoWholeNumberLeaveOutTheFirstTwoTypes) {
  // None of these texts is null, so the reminder still runs and counted is true. Only the two
  // types that need a number drop out; the other four are counted as usual. The trailing blank,
  // the sign and the six digits show how narrowly a number is read.
  for (const char16_t* days : {u"", u"abc", u"7 ", u"-1", u"123456", u"7)or(1=1"}) {
    PendingDb db(1, Value::Text(days));
    db.runtime().message_boxes().QueueAnswer(2);
    const WaitDealOutcome out = RunWaitDeal();
    EXPECT_TRUE(out.counted);
    EXPECT_EQ(U8(out.message), U8(ExpectedMessage(db, 2))) << U8(days);
  }
}

TEST(PendingReminder, LeadingZerosCountAsTheNumber) {
  // The text has to be read as 7, because ExpectedMessage counts with 7 days written into its
  // first two statements.
  PendingDb db(1, Value::Text(u"007"));
  db.runtime().message_boxes().QueueAnswer(2);
  EXPECT_EQ(U8(RunWaitDeal().message), U8(ExpectedMessage(db, 0)));
}

TEST(PendingReminder, MissingMenuEntryOpensNothingSilently) {
  PendingDb db;
  client::sqlca.Execute(u"UPDATE ts_sysinfo SET stringpara = 'w_other' WHERE contentid = 901");
  client::sqlca.Commit();
  // The frame read its menu when it opened: read it again.
  client::MainWindow()->ids_menu->Retrieve();
  const WaitDealOutcome out = RunWaitDeal();
  EXPECT_EQ(out.answer, 1);
  EXPECT_FALSE(out.contentid);
  // The one box is the reminder itself; the failed search adds none of its own.
  EXPECT_EQ(db.runtime().message_boxes().records().size(), 1u);
}

TEST(PendingReminder, MenuEntryFoundWhateverItsCase) {
  PendingDb db;
  // The menu search lowers stringpara before comparing, so this spelling still equals w_waitdeal.
  client::sqlca.Execute(u"UPDATE ts_sysinfo SET stringpara = 'W_WaitDeal' WHERE contentid = 901");
  client::sqlca.Commit();
  client::MainWindow()->ids_menu->Retrieve();
  const WaitDealOutcome out = RunWaitDeal();
  ASSERT_TRUE(out.contentid);
  EXPECT_EQ(*out.contentid, client::kWaitDealContentId);
}

TEST(PendingReminder, FourthFormViewWithoutUpdateTableKeepsTheOtherLines) {
  PendingDb db;
  pb::DwRegistry& registry = pb::DwRegistry::Global();
  // Taken as a copy, because registering the broken definition under the same name replaces the
  // entry that Find points to.
  const pb::DwDefinition original = *registry.Find(u"d_ds_suggestionrecord_f");
  pb::DwDefinition broken = original;
  broken.update_table.clear();
  registry.Register(broken);
  // Two boxes come up in turn: answer 1 goes to the ?.issave box raised in the middle of the
  // counting, answer 2 to the reminder at the end.
  db.runtime().message_boxes().QueueAnswer(1);
  db.runtime().message_boxes().QueueAnswer(2);
  const WaitDealOutcome out = RunWaitDeal();
  // The registry is global, so the view is put back before the first check that could leave the
  // test early.
  registry.Register(original);
  std::u16string expected;
  for (int i = 0; i < 6; ++i) {
    const long long n = db.Count(kDirect[i].sql);
    // Only the fourth line is missing; the lines before it are kept and the two types after it are
    // still counted.
    if (i != 3 && n > 0) {
      expected = AppendReminderLine(expected, static_cast<std::int32_t>(n), kDirect[i].caption);
    }
  }
  EXPECT_EQ(U8(out.message), U8(expected));
  const auto& boxes = db.runtime().message_boxes().records();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(U8(boxes[0].title), "?.issave");
  EXPECT_EQ(U8(boxes[0].text), "ds_suggestionrecord");
  EXPECT_EQ(U8(boxes[1].title), "待办事务提醒");
}

TEST(PendingReminder, DueBoundariesStatesAndLinesOnASmallFixture) {
  struct Case {
    const char* what;
    std::vector<const char16_t*> rows;  // the affairs planted
    const char* message;  // empty: no box at all
  };
  // The look-ahead is 7 days. A review date counts from tomorrow up to today + 7, so of today, -5,
  // +7 and +8 only +7 is left. A promised date has no lower limit: -40 + 10 gives -30 and counts,
  // 0 + 7 gives 7 and counts, 0 + 8 does not.
  const Case cases[] = {
      {"only type 3: one line, no line break before it",
       {u"INSERT INTO tc_og_comaffairrecord (transactinfo, issave) VALUES (2, 0)"},
       "有1条待办便民事务信息"},
      {"types 1 and 3: type 1 first, one CR LF between",
       {u"INSERT INTO tc_sv_mlprecheck (nextcensordate, issave) VALUES (today() + 3, 0)",
        u"INSERT INTO tc_og_comaffairrecord (transactinfo, issave) VALUES (2, 8)",
        u"INSERT INTO tc_og_comaffairrecord (transactinfo, issave) VALUES (2, 0)"},
       "有1条将要到达下次复审时间的低保户\r\n有2条待办便民事务信息"},
      {"review dates: today and earlier out, exactly the days ahead in, one day more out",
       {u"INSERT INTO tc_sv_mlprecheck (nextcensordate, issave) VALUES (today(), 0)",
        u"INSERT INTO tc_sv_mlprecheck (nextcensordate, issave) VALUES (today() - 5, 0)",
        u"INSERT INTO tc_sv_mlprecheck (nextcensordate, issave) VALUES (today() + 7, 0)",
        u"INSERT INTO tc_sv_mlprecheck (nextcensordate, issave) VALUES (today() + 8, 0)"},
       "有1条将要到达下次复审时间的低保户"},
      {"promised dates: overdue and exactly the days ahead in, one day more or closed out",
       {u"INSERT INTO tc_og_pubaffairrecord (acceptdate, promisedatelimit, transactinfo, issave) "
        u"VALUES (today() - 40, 10, 2, 0)",
        u"INSERT INTO tc_og_pubaffairrecord (acceptdate, promisedatelimit, transactinfo, issave) "
        u"VALUES (today(), 7, 2, 8)",
        u"INSERT INTO tc_og_pubaffairrecord (acceptdate, promisedatelimit, transactinfo, issave) "
        u"VALUES (today(), 8, 2, 0)",
        u"INSERT INTO tc_og_pubaffairrecord (acceptdate, promisedatelimit, transactinfo, issave) "
        u"VALUES (today() - 40, 10, 1, 0)"},
       "有2条将要到达期限的待办居民事务"},
      {"states 1 to 4 are never counted, whatever the other columns hold",
       {u"INSERT INTO tc_sv_mlprecheck (nextcensordate, issave) VALUES (today() + 1, 1)",
        u"INSERT INTO tc_og_pubaffairrecord (acceptdate, promisedatelimit, transactinfo, issave) "
        u"VALUES (today() - 40, 10, 2, 2)",
        u"INSERT INTO tc_og_comaffairrecord (transactinfo, issave) VALUES (2, 3)",
        u"INSERT INTO tc_ds_suggestionrecord (transactinfo, issave) VALUES (2, 4)",
        u"INSERT INTO tc_ds_receptrecord (transactinfo, issave) VALUES (2, 1)",
        u"INSERT INTO tc_og_rightrecord (transactinfo, issave) VALUES (2, 2)"},
       ""},
      {"the last four types in order",
       {u"INSERT INTO tc_og_rightrecord (transactinfo, issave) VALUES (2, 0)",
        u"INSERT INTO tc_ds_receptrecord (transactinfo, issave) VALUES (2, 0)",
        u"INSERT INTO tc_ds_suggestionrecord (transactinfo, issave) VALUES (2, 0)",
        u"INSERT INTO tc_ds_suggestionrecord (transactinfo, issave) VALUES (1, 0)"},
       "有1条待办民意诉求信息\r\n有1条待办代表接待信息\r\n有1条待办维权信息"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a database and runtime of its own, since the planted rows and the recorded
    // boxes would otherwise add up from case to case.
    PendingDb db;
    db.PlantAffairs(c.rows);
    db.runtime().message_boxes().QueueAnswer(2);
    const WaitDealOutcome out = RunWaitDeal();
    EXPECT_TRUE(out.counted);
    EXPECT_EQ(U8(out.message), c.message);
    // The first character tells whether a message is expected; with an empty one no box appears
    // and the queued answer stays unused.
    EXPECT_EQ(db.runtime().message_boxes().records().size(), *c.message ? 1u : 0u);
  }
}

TEST(PendingReminder, FirstOfSeveralMatchingMenuEntriesIsOpened) {
  PendingDb db;
  // The regular entry is renamed first, so that only the two rows inserted below can match.
  client::sqlca.Execute(u"UPDATE ts_sysinfo SET stringpara = 'w_other' WHERE contentid = 901");
  client::sqlca.Execute(
      u"INSERT INTO ts_sysinfo (contentid, parentid, stringpara, disptitle, isbottom, systype) "
      u"VALUES (970, 900, 'w_waitdeal', 'b', 1, 1)");
  client::sqlca.Execute(
      u"INSERT INTO ts_sysinfo (contentid, parentid, stringpara, disptitle, isbottom, systype) "
      u"VALUES (960, 900, 'W_WAITDEAL', 'a', 1, 1)");
  client::sqlca.Commit();
  client::MainWindow()->ids_menu->Retrieve();
  const WaitDealOutcome out = RunWaitDeal();
  ASSERT_TRUE(out.contentid);
  // 970 was inserted first, yet 960 is expected: the search takes the first match in the order of
  // the retrieved menu, not of the inserts.
  EXPECT_EQ(*out.contentid, 960);
}

TEST(PendingWaitCheck, ViewWithoutUpdateTableShowsItsBoxAndKeepsTheMessage) {
  PendingDb db;
  // gf_waitcheck turns the key into d_fx_noupdate_f. It returns before any retrieval, so the
  // message passed in comes back unchanged.
  const std::u16string out = gf_waitcheck(u"fx_noupdate", u" 1=1 ", u"有1条x", u"y");
  EXPECT_EQ(U8(out), "有1条x");
  const auto& boxes = db.runtime().message_boxes().records();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U8(boxes[0].title), "?.issave");
  EXPECT_EQ(U8(boxes[0].text), "fx_noupdate");
}

TEST(PendingWaitCheck, QuotedStatementIsCountedAndUnknownViewsAndBadSqlAddNoLine) {
  PendingDb db;
  // Repeats the quoted conditions of the fixture view and adds the two states. The 1=1 passed
  // below narrows nothing further, so both counts have to agree.
  const long long n = db.Count(
      u"SELECT count(*) FROM tc_ge_personinfo WHERE issave IN (0,8) AND idcardtype = '01' AND "
      u"edulevel <> 'A0'");
  ASSERT_GT(n, 0);
  EXPECT_EQ(U8(gf_waitcheck(u"fx_quoted", u" 1=1 ", u"", u"人")),
            "有" + std::to_string(n) + "条人");
  // An unknown view is given up when its data object is set, a bad column when the statement is
  // changed or retrieved; in both cases the message m comes back without a box.
  EXPECT_EQ(U8(gf_waitcheck(u"no_such_type", u" 1=1 ", u"m", u"x")), "m");
  EXPECT_EQ(U8(gf_waitcheck(u"og_rightrecord", u" no_such_column = 1 ", u"m", u"x")), "m");
  EXPECT_TRUE(db.runtime().message_boxes().records().empty());
}

}  // namespace
}  // namespace quality
