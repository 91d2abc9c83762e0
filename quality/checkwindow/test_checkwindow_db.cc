// The check window's test database (see test_checkwindow_db.h).
#include "quality/checkwindow/test_checkwindow_db.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/client/record_types.h"
#include "platform/client/seed.h"
#include "platform/client/ui/globals.h"
#include "platform/client/views.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_window.h"

namespace quality::testing {
namespace {

// Run in order, so each table exists before its rows. The tests' numbers rest on these rows: user
// 1 has role 1 with full rows for items 101 to 103, user 2 has role 2 with RelaID set for 101
// only, and item 103 is the one with isshow 0. The stored name of 102 has blanks around it to
// exercise trimming. Changing an issave value changes the record counts expected by the tests.
constexpr std::u16string_view kSchema[] = {
    u"CREATE TABLE ts_sysinfo (contentid INTEGER PRIMARY KEY, parentid INTEGER, stringpara TEXT,"
    u" disptitle TEXT, sysname TEXT, issingle INTEGER, toolbarstatus TEXT, isshow INTEGER,"
    u" isbottom INTEGER, systype INTEGER, disporder INTEGER, topid INTEGER)",
    u"CREATE TABLE ts_sysrelation (relaid INTEGER, toolbarstatus TEXT)",
    u"CREATE TABLE TS_UserRole (UserID INTEGER, RoleID INTEGER)",
    u"CREATE TABLE TS_RoleUserRight (RoleID INTEGER, ContentID INTEGER, RelaID INTEGER,"
    u" RightCode INTEGER)",
    u"CREATE TABLE ts_changelessquery (orderno INTEGER, queryname TEXT, querycomment TEXT,"
    u" tablename TEXT, querycondition TEXT, isshow INTEGER, commno TEXT)",
    u"CREATE TABLE tc_thing (id INTEGER PRIMARY KEY, name TEXT, kind TEXT, issave INTEGER)",
    u"INSERT INTO ts_sysinfo VALUES (10, 0, '', '', '人口', 0, '0000000000000', 1, 0, 1, 1, 1)",
    u"INSERT INTO ts_sysinfo VALUES (101, 10, 'thing', '事物', '', 0, '0000000000000', 1, 1, 1, 1,"
    u" 1)",
    u"INSERT INTO ts_sysinfo VALUES (102, 10, ' thing ', '事物表单', '', 1, '0001000000000', 1, 1,"
    u" 1, 2, 1)",
    u"INSERT INTO ts_sysinfo VALUES (103, 10, 'thing', '隐藏事物', '', 0, '0000000000000', 0, 1,"
    u" 1, 3, 1)",
    u"INSERT INTO ts_sysinfo VALUES (104, 10, 'folder', '目录', '', 0, '0000000000000', 1, 0, 1,"
    u" 4, 1)",
    u"INSERT INTO ts_sysinfo VALUES (105, 10, 'w_waitdeal', '待办', '', 0, '0000000000000', 1, 1,"
    u" 2, 5, 1)",
    u"INSERT INTO ts_sysinfo VALUES (106, 10, 'w_dorvex', '数据质量', '', 0, '0000000000000', 1, 1,"
    u" 2, 6, 1)",
    u"INSERT INTO ts_sysrelation VALUES (103, '0000000000000')",
    u"INSERT INTO TS_UserRole VALUES (1, 1)",
    u"INSERT INTO TS_UserRole VALUES (2, 2)",
    u"INSERT INTO TS_RoleUserRight VALUES (1, 101, 101, 10)",
    u"INSERT INTO TS_RoleUserRight VALUES (1, 102, 102, 10)",
    u"INSERT INTO TS_RoleUserRight VALUES (1, 103, 103, 10)",
    u"INSERT INTO TS_RoleUserRight VALUES (2, 101, 101, 4)",
    u"INSERT INTO TS_RoleUserRight VALUES (2, 102, NULL, 2)",
    u"INSERT INTO TS_RoleUserRight VALUES (2, 103, NULL, 2)",
    u"INSERT INTO ts_changelessquery VALUES (1, 'q1', 'c1', 'd_thing', 'name = ''x''', 2, '1')",
    u"INSERT INTO ts_changelessquery VALUES (2, 'q2', 'c2', 'd_thing', 'name = ''y''', 1, '1')",
    u"INSERT INTO ts_changelessquery VALUES (3, 'q3', 'c3', 'd_thing', 'name = ''z''', 5, '1')",
    u"INSERT INTO ts_changelessquery VALUES (4, 'q4', 'c4', 'd_thing', 'name = ''w''', 2, '1')",
    u"INSERT INTO ts_changelessquery VALUES (5, 'q5', 'c5', 'd_thing', '', 0, '1')",
    u"INSERT INTO ts_changelessquery VALUES (6, 'q6', 'c6', 'd_thing', '', NULL, '1')",
    u"INSERT INTO tc_thing VALUES (1, 'a1', 'a', 0)",
    u"INSERT INTO tc_thing VALUES (2, 'a2', 'a', 4)",
    u"INSERT INTO tc_thing VALUES (3, 'a3', 'a', 1)",
    u"INSERT INTO tc_thing VALUES (4, 'a4', 'a', 3)",
    u"INSERT INTO tc_thing VALUES (5, 'b5', 'b', 4)",
};

// Both fixture views get the same columns in the same order. The select must yield id, name,
// issave in that order, since a retrieval reads by position, and must hold no double quote, since
// it is placed between quotes unescaped. issave is text here though the table stores an integer,
// which is why filters compare it with '4' in quotes.
std::string View(std::string_view name, std::string_view select, std::string_view style) {
  return "datawindow " + std::string(name) + "\nstyle " + std::string(style) +
         "\nsource select\nselect \"" + std::string(select) +
         "\"\nupdate_table tc_thing\n"
         "column id\n type long\n dbname \"tc_thing.id\"\n key yes\n update yes\n"
         "column name\n type \"char(50)\"\n dbname \"tc_thing.name\"\n update yes\n"
         "column issave\n type \"char(1)\"\n dbname \"tc_thing.issave\"\n update yes\n";
}

}  // namespace

// Returns an empty string on success and otherwise the error text, so a test can compare the
// result with "". The globals are reset first, then the user and community are set for the windows
// opened afterwards; call it before OpenCheckWindow.
std::string OpenFixtureDatabase(std::int32_t user) {
  client::ResetGlobals();
  // An in-memory SQLite database starts empty with each new connection, so the schema can be
  // created afresh and one test's updates do not reach the next.
  if (client::sqlca.Connect(":memory:", true) != 0) return pb::Utf16ToUtf8(client::sqlca.SQLErrText);
  for (std::u16string_view sql : kSchema) {
    if (client::sqlca.Execute(sql) < 0) return pb::Utf16ToUtf8(client::sqlca.SQLErrText);
  }
  client::sqlca.Commit();
  client::gl_userid = user;
  // Matches the commno stored in the ts_changelessquery rows above.
  client::gs_commno = std::u16string(1, u'1');
  pb::DwRegistry& r = pb::DwRegistry::Global();
  for (const std::string& text :
       {View("d_thing", pb::Utf16ToUtf8(kThingSelect), "grid"),
        View("d_thing_f", "SELECT tc_thing.id, tc_thing.name, tc_thing.issave FROM tc_thing",
             "freeform")}) {
    const std::u16string error = r.RegisterText(text);
    if (!error.empty()) return pb::Utf16ToUtf8(error);
  }
  return "";
}

// Opens a seeded database file, created on the first call for a given number of persons and reused
// by later calls in the same program. Changes committed to it therefore stay visible to the next
// caller asking for the same number.
std::string OpenDemoCommunity(std::int64_t persons, std::int32_t user) {
  client::ResetGlobals();
  // One directory per test program, removed when the program ends.
  struct TempDir {
    TempDir() {
      std::string tmpl =
          (std::filesystem::temp_directory_path() / "dorvex-checkwindow-XXXXXX").string();
      // mkdtemp replaces the X characters in place, so tmpl holds the real name afterwards. On
      // failure path stays empty, which the function checks before using it.
      if (mkdtemp(tmpl.data()) != nullptr) path = tmpl;
    }
    ~TempDir() {
      // The overload taking an error code does not report a failed removal by throwing, which
      // matters in a destructor.
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
  };
  static const TempDir temp;
  if (temp.path.empty()) return "no temporary directory";
  const std::filesystem::path& dir = temp.path;
  const std::string path = (dir / ("demo-" + std::to_string(persons) + ".db")).string();
  // The same fixed day goes to the clock and to the seeding, so results that depend on dates do
  // not shift with the day the tests run.
  const pb::Date today = pb::Date::FromYmd(2026, 6, 15);
  pb::SetToday(today);
  if (!std::filesystem::exists(path)) {
    client::CommunityOptions o;
    o.persons = persons;
    // A constant seed, so that the same options are used whenever the file has to be made.
    o.seed = 7;
    o.today = today;
    const client::SeedReport r = client::SeedDatabase(path, o);
    if (!r.error.empty()) return r.error;
  }
  std::vector<std::u16string> errors;
  // Loading no view at all counts as a failure too, reported as "none"; of several errors only the
  // first is returned.
  if (client::LoadRecordViews(pb::DwRegistry::Global(), &errors) <= 0 || !errors.empty()) {
    return "record views: " + (errors.empty() ? std::string("none") : pb::Utf16ToUtf8(errors[0]));
  }
  if (client::sqlca.Connect(path) != 0) return pb::Utf16ToUtf8(client::sqlca.SQLErrText);
  client::gl_userid = user;
  client::gs_commno = std::u16string(client::kCommNo);
  return "";
}

// The check window opens as a sheet of the main window, so the frame has to come first; if it does
// not open, no sheet is attempted. The session holds plain pointers, and callers test window
// before using it.
CheckWindowSession OpenCheckWindow() {
  CheckWindowSession s;
  s.frame = pb::ui::Open<client::w_main>().get();
  if (s.frame != nullptr) s.window = pb::ui::OpenSheet<w_dorvex>(*s.frame).get();
  return s;
}

// Appends a finding to dw_detail and returns its row, without triggering a click. Empty tablesql
// and note are stored as null, which is how a test gets a finding that has no SELECT of its own.
long AddFinding(w_dorvex& w, double nameorder, std::u16string_view content, double errorcount,
                std::u16string_view tablesql, std::u16string_view condition,
                std::u16string_view note) {
  pb::DwEngine& d = w.dw_detail->engine();
  const long row = d.InsertRow(0);
  auto text = [](std::u16string_view t) {
    return t.empty() ? pb::Value::Null() : pb::Value::Text(std::u16string(t));
  };
  d.SetItem(row, u"nameorder", pb::Value::Number(nameorder));
  d.SetItem(row, u"content", pb::Value::Text(std::u16string(content)));
  d.SetItem(row, u"errorcount",
            errorcount < 0 ? pb::Value::Null(pb::Kind::Number) : pb::Value::Number(errorcount));
  d.SetItem(row, u"tablesql", text(tablesql));
  // Unlike tablesql and note, an empty condition stays an empty text; the click handler treats it
  // as no filter.
  d.SetItem(row, u"condition", pb::Value::Text(std::u16string(condition)));
  d.SetItem(row, u"note", text(note));
  return row;
}

}  // namespace quality::testing
