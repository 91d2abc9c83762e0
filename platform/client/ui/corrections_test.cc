// The client's bulk corrections: what the two sheet events change in a record page's rows and
// in the database, that a failed save keeps nothing, and how a right-click pops the installed
// menu (a stand-in here; the library's own menu is tested with it beside the menu).
#include "platform/client/ui/corrections.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "platform/client/schema.h"
#include "platform/client/seed.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "platform/client/views.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"

namespace client {
namespace {

using pb::Value;

// Demo-like persons: the cases each correction must change and must leave alone.
struct Person {
  int id;
  std::optional<std::u16string_view> name, card;
  std::optional<std::u16string_view> name_after, card_after;  // after ue_xm_blank / ue_sfzh_x
};
const Person kPersons[] = {
    {1, u"张 三", u"11010519491231002x", u"张三", u"11010519491231002X"},  // x at the end
    {2, u"李四", u"11010519491231002X", u"李四", u"11010519491231002X"},   // X already
    {3, u" 王  五 ", u"1101x5194912310021", u"王五", u"1101x5194912310021"},  // x inside
    {4, u"赵六", std::nullopt, u"赵六", std::nullopt},                    // no number
    {5, std::nullopt, u"", std::nullopt, u""},                            // no name, empty number
    {6, u"孙　八", u"x", u"孙　八", u"X"},  // an ideographic space is no blank
    {7, u"周九", u"11010519491231002x ", u"周九", u"11010519491231002x "},  // x not last
};

std::u16string Quoted(const std::optional<std::u16string_view>& v) {
  return v ? u"'" + std::u16string(*v) + u"'" : u"NULL";
}

class CorrectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    ASSERT_EQ(sqlca.Connect(":memory:", true), 0);
    for (std::u16string_view sql : {
             u"CREATE TABLE ts_sysinfo (contentid INTEGER PRIMARY KEY, parentid INTEGER,"
             u" stringpara TEXT, disptitle TEXT, issingle INTEGER, toolbarstatus TEXT,"
             u" systype INTEGER)",
             u"INSERT INTO ts_sysinfo (contentid, stringpara) VALUES (1, 'w_sheet')",
             u"CREATE TABLE tc_px (personid INTEGER PRIMARY KEY, personname TEXT, idcard TEXT)"}) {
      ASSERT_GE(sqlca.Execute(sql), 0);
    }
    for (const Person& p : kPersons) {
      ASSERT_EQ(sqlca.Execute(u"INSERT INTO tc_px VALUES (" + pb::StringOf(Value::Long(p.id)) +
                              u", " + Quoted(p.name) + u", " + Quoted(p.card) + u")"),
                0);
    }
    sqlca.Commit();
    pb::DwRegistry::Global().RegisterText(
        "datawindow d_px\nsource select\n"
        "select \"SELECT tc_px.personid, tc_px.personname, tc_px.idcard FROM tc_px "
        "ORDER BY tc_px.personid\"\nupdate_table tc_px\n"
        "column personid\n type long\n dbname \"tc_px.personid\"\n key yes\n update yes\n"
        "column personname\n type \"char(50)\"\n dbname \"tc_px.personname\"\n update yes\n"
        "column idcard\n type \"char(18)\"\n dbname \"tc_px.idcard\"\n update yes\n");
    RegisterWindowClass(u"w_sheet", [] { return std::make_unique<pb::ui::Window>(u"w_sheet"); });

    frame_ = pb::ui::Open<w_main>();
    ASSERT_EQ(frame_->wf_open(u"1"), 1);
    ASSERT_EQ(tab_.OpenTabWithParm(page_, pb::ui::Parm(u"d_px"), 0), 1);
    ASSERT_EQ(page_->dw_1->engine().Retrieve(), static_cast<long>(std::size(kPersons)));
    guo_tabpg_now = pb::ui::Ref<uo_tabpg_datawindow>(page_.get());
  }
  void TearDown() override { InstallCorrectionMenu({}); }

  // What the database holds for person `id` in `column` (null: SQL NULL).
  std::optional<std::u16string> Stored(int id, std::u16string_view column) {
    Value v;
    Value* targets[] = {&v};
    const Value key[] = {Value::Long(id)};
    sqlca.SelectInto(u"SELECT " + std::u16string(column) + u" FROM tc_px WHERE personid = ?", key,
                     targets);
    if (v.is_null()) return std::nullopt;
    return pb::StringOf(v);
  }
  std::optional<std::u16string> Shown(long row, std::u16string_view column) {
    const Value v = page_->dw_1->engine().GetItemString(row, column);
    if (v.is_null()) return std::nullopt;
    return v.text();
  }
  static std::optional<std::u16string> Opt(const std::optional<std::u16string_view>& v) {
    if (!v) return std::nullopt;
    return std::u16string(*v);
  }
  // Runs ue_sfzh_x on a database that refuses its save: nothing is kept, in the database or on
  // the page, and the clerk is told.
  void ExpectTheIdCardCorrectionRefused() {
    EXPECT_EQ(frame_->GetActiveSheet()->TriggerEvent(u"ue_sfzh_x"), -1);
    for (long row = 1; row <= static_cast<long>(std::size(kPersons)); ++row) {
      const Person& p = kPersons[row - 1];
      SCOPED_TRACE(p.id);
      EXPECT_EQ(Stored(p.id, u"idcard"), Opt(p.card));
      EXPECT_EQ(Shown(row, u"idcard"), Opt(p.card));
    }
    EXPECT_EQ(page_->dw_1->engine().ModifiedCount(), 0);
    ASSERT_EQ(rt->message_boxes().records().size(), 1u);
    EXPECT_EQ(rt->message_boxes().records()[0].title, u"警告信息");
    EXPECT_EQ(rt->message_boxes().records()[0].text, u"数据修改保存失败！");
  }

  pb::ui::ScopedRuntime rt;
  pb::ui::Ref<w_main> frame_;
  uo_tab tab_;
  pb::ui::Ref<uo_tabpg_grid> page_;
};

TEST_F(CorrectionsTest, SheetEventsCorrectThePagesRecordsAndCommit) {
  struct Case {
    std::u16string_view event;
    std::u16string_view column;
    long changed;
    std::optional<std::u16string_view> Person::*after;
    std::u16string_view other_column;
    std::optional<std::u16string_view> Person::*other;
  };
  const Case cases[] = {
      {u"ue_sfzh_x", u"idcard", 2, &Person::card_after, u"personname", &Person::name},
      {u"ue_xm_blank", u"personname", 2, &Person::name_after, u"idcard", &Person::card_after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event.begin(), c.event.end()));
    pb::ui::Ref<pb::ui::Window> sheet = frame_->GetActiveSheet();
    ASSERT_TRUE(sheet.IsValid());
    EXPECT_EQ(sheet->TriggerEvent(c.event), c.changed);
    // Committed: a rollback now takes nothing back.
    sqlca.Rollback();
    for (long row = 1; row <= static_cast<long>(std::size(kPersons)); ++row) {
      const Person& p = kPersons[row - 1];
      SCOPED_TRACE(p.id);
      EXPECT_EQ(Stored(p.id, c.column), Opt(p.*c.after));
      EXPECT_EQ(Shown(row, c.column), Opt(p.*c.after));
      EXPECT_EQ(Stored(p.id, c.other_column), Opt(p.*c.other));
    }
    EXPECT_EQ(page_->dw_1->engine().ModifiedCount(), 0);
    // Once corrected there is nothing left to change, and nothing is sent.
    EXPECT_EQ(sheet->TriggerEvent(c.event), 0);
  }
  EXPECT_TRUE(rt->message_boxes().records().empty());
}

// Every record view of the client that shows a person's name, list and form: the blanks go from
// its name column, whichever register it is, and the names without blanks stay as they are.
TEST(Corrections, NameBlanksGoFromEveryRecordViewWithAName) {
  pb::ui::ScopedRuntime rt;
  ResetGlobals();
  ASSERT_EQ(sqlca.Connect(":memory:", true), 0);
  ASSERT_EQ(CreateSchema(SeedDb(sqlca)), "");
  uo_tab tab;
  std::vector<std::u16string> errors;
  ASSERT_GT(LoadRecordViews(pb::DwRegistry::Global(), &errors), 0);
  ASSERT_TRUE(errors.empty()) << pb::Utf16ToUtf8(errors.front());
  const struct {
    std::u16string_view view, table, key, name;
  } cases[] = {
      {u"d_ge_personinfo", u"tc_ge_personinfo", u"personid", u"personname"},
      {u"d_ge_houseinfo", u"tc_ge_houseinfo", u"houseid", u"personname"},
      {u"d_ge_rpr", u"tc_ge_rpr", u"rprid", u"hostname"},
      {u"d_sv_mlpfamilyinfo", u"tc_sv_mlpfamilyinfo", u"familyid", u"hostname"},
      {u"d_ds_candidater", u"tc_ds_candidater", u"candidateid", u"candidatename"},
      {u"d_sv_mlpfamilymember", u"tc_sv_mlpfamilymember", u"memberid", u"membername"},
      {u"d_sv_eldtroubleelder", u"tc_sv_eldtroubleelder", u"elderid", u"eldername"},
  };
  for (const auto& c : cases) {
    for (std::u16string_view form : {u"", u"_f"}) {
      const std::u16string view = std::u16string(c.view) + std::u16string(form);
      SCOPED_TRACE(pb::Utf16ToUtf8(view));
      const std::u16string table(c.table), key(c.key), name(c.name);
      ASSERT_EQ(sqlca.Execute(u"INSERT INTO " + table + u" (" + key + u", " + name +
                              u") VALUES (1, ' 王  五 '), (2, '李四')"),
                0)
          << pb::Utf16ToUtf8(sqlca.SQLErrText);
      sqlca.Commit();
      pb::ui::Ref<uo_tabpg_grid> page;
      ASSERT_EQ(tab.OpenTabWithParm(page, pb::ui::Parm(view), 0), 1);
      ASSERT_EQ(page->dw_1->engine().Retrieve(), 2) << pb::Utf16ToUtf8(sqlca.SQLErrText);
      EXPECT_EQ(RemoveNameBlanks(*page), 1);
      for (const auto& [id, after] : {std::pair{1, u"王五"}, std::pair{2, u"李四"}}) {
        Value v;
        Value* targets[] = {&v};
        const Value at[] = {Value::Long(id)};
        sqlca.SelectInto(u"SELECT " + name + u" FROM " + table + u" WHERE " + key + u" = ?", at,
                         targets);
        EXPECT_EQ(v, Value::Text(after)) << id;
      }
      tab.CloseTab(*page);
      ASSERT_EQ(sqlca.Execute(u"DELETE FROM " + table), 0);
      sqlca.Commit();
    }
  }
  EXPECT_TRUE(rt->message_boxes().records().empty());
  sqlca.Disconnect();
  ResetGlobals();
}

TEST_F(CorrectionsTest, AFailedSaveKeepsNothing) {
  // Person 1 is written first and goes through; person 6's row is refused, so the save fails
  // after the database already took a change.
  ASSERT_EQ(sqlca.Execute(u"CREATE TRIGGER refuse BEFORE UPDATE ON tc_px WHEN NEW.personid = 6"
                          u" BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            0);
  sqlca.Commit();
  ExpectTheIdCardCorrectionRefused();
  // The connection is usable again and the other correction saves.
  EXPECT_EQ(frame_->GetActiveSheet()->TriggerEvent(u"ue_xm_blank"), 2);
  EXPECT_EQ(Stored(1, u"personname"), u"张三");
  EXPECT_EQ(Stored(1, u"idcard"), u"11010519491231002x");
}

TEST_F(CorrectionsTest, ARefusedCommitKeepsNothingAndSaysSo) {
  // Every row's UPDATE goes through; the COMMIT is refused by a constraint checked only then.
  for (std::u16string_view sql :
       {u"CREATE TABLE cards (card TEXT PRIMARY KEY)",
        u"INSERT INTO cards SELECT idcard FROM tc_px WHERE idcard IS NOT NULL",
        u"CREATE TABLE px_cards (personid INTEGER, idcard TEXT REFERENCES cards (card)"
        u" DEFERRABLE INITIALLY DEFERRED)",
        u"CREATE TRIGGER mirror AFTER UPDATE OF idcard ON tc_px BEGIN INSERT INTO px_cards"
        u" VALUES (NEW.personid, NEW.idcard); END"}) {
    ASSERT_EQ(sqlca.Execute(sql), 0) << pb::Utf16ToUtf8(sqlca.SQLErrText);
  }
  ASSERT_EQ(sqlca.Commit(), 0);
  sqlite3_exec(pb::SqliteHandleOf(sqlca.backend()), "PRAGMA foreign_keys = ON", nullptr, nullptr,
               nullptr);
  ExpectTheIdCardCorrectionRefused();
}

TEST_F(CorrectionsTest, WithoutAPageOrAColumnNothingHappens) {
  pb::ui::Ref<pb::ui::Window> sheet = frame_->GetActiveSheet();
  guo_tabpg_now = {};
  EXPECT_EQ(sheet->TriggerEvent(u"ue_sfzh_x"), 0);
  EXPECT_EQ(sheet->TriggerEvent(u"ue_xm_blank"), 0);
  // A record view without the columns: nothing to correct, nothing sent.
  pb::DwRegistry::Global().RegisterText(
      "datawindow d_pxid\nsource select\nselect \"SELECT tc_px.personid FROM tc_px\"\n"
      "update_table tc_px\ncolumn personid\n type long\n dbname \"tc_px.personid\"\n key yes\n");
  pb::ui::Ref<uo_tabpg_grid> ids;
  ASSERT_EQ(tab_.OpenTabWithParm(ids, pb::ui::Parm(u"d_pxid"), 0), 1);
  ids->dw_1->engine().Retrieve();
  EXPECT_EQ(CorrectIdCardX(*ids), 0);
  EXPECT_EQ(RemoveNameBlanks(*ids), 0);
  EXPECT_EQ(Stored(1, u"idcard"), u"11010519491231002x");
}

// A stand-in for the library's menu: a top item over an item that starts disabled, a separator,
// and an item that posts ue_sfzh_x to the parent window's active sheet.
std::unique_ptr<pb::ui::Menu> StandInMenu(std::vector<std::u16string>& log) {
  auto menu = std::make_unique<pb::ui::Menu>(u"m_pop");
  pb::ui::Menu& top = menu->Append(u"m_top", u"top");
  top.Append(u"m_a", u"a").SetEnabled(false);
  top.Append(u"m_sep", u"-").SetEnabled(false);
  pb::ui::Menu& fix = top.Append(u"m_fix", u"fix");
  fix.SetEnabled(false);
  for (auto* item : {top.Find(u"m_a"), top.Find(u"m_sep"), &fix}) {
    item->On(u"clicked", [&log, item](pb::ui::EventContext&) -> long {
      log.push_back(item->name());
      if (item->name() == u"m_fix") item->ParentWindow()->GetActiveSheet()->PostEvent(u"ue_sfzh_x");
      return 0;
    });
  }
  return menu;
}

TEST_F(CorrectionsTest, RightClickPopsTheInstalledMenuAtTheMouse) {
  std::vector<std::u16string> log;
  auto right_click = [&] {
    // The event's xpos / ypos are the list's own; the menu, the frame's, opens at the pointer
    // as the frame sees it.
    page_->dw_1->TriggerEvent(u"rbuttondown",
                              {Value::Long(7), Value::Long(9), Value::Long(1), Value::Text(u"")});
    pb::ui::RunPostedUntilIdle();
  };
  frame_->SetPointer(120, 48);
  rt->recorder().Start();
  right_click();  // no menu installed: nothing pops
  EXPECT_TRUE(rt->recorder().Of(u"m_top", u"popmenu").empty());

  InstallCorrectionMenu({[&log] { return StandInMenu(log); }, {}});
  struct Case {
    std::optional<std::u16string_view> choice;
    std::vector<std::u16string> clicked;
  };
  // The offered items were enabled; the separator stays what it was and a dismissal picks none.
  const Case cases[] = {{u"m_a", {u"m_a"}}, {u"m_sep", {}}, {std::nullopt, {}}, {u"m_fix", {u"m_fix"}}};
  for (const Case& c : cases) {
    log.clear();
    if (c.choice) rt->QueueMenuChoice(std::u16string(*c.choice));
    right_click();
    EXPECT_EQ(log, c.clicked);
  }
  const auto pops = rt->recorder().Of(u"m_top", u"popmenu");
  ASSERT_EQ(pops.size(), std::size(cases));
  EXPECT_EQ(pops[0].value, Value::Text(u"120,48"));
  // m_fix posted ue_sfzh_x to the frame's active sheet, which corrected the page.
  EXPECT_EQ(Stored(1, u"idcard"), u"11010519491231002X");
}

}  // namespace
}  // namespace client
