// The check run's test database (see test_checkrun_db.h).
#include "quality/checkrun/test_checkrun_db.h"

#include <cstdlib>
#include <filesystem>

#include "platform/client/seed.h"
#include "platform/client/ui/globals.h"
#include "platform/client/views.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/checkwindow/w_selectpc.h"

namespace quality::testing {
namespace {

// Never destroyed, so that the exit handler can still read it.
const std::string* temp_dir = nullptr;

// Makes the directory on the first call and returns the same one afterwards. mkdtemp replaces the
// X's inside `tmpl`, so the string holds the real name only after that call.
const std::string& Dir() {
  if (temp_dir == nullptr) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "checkrun_test_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    temp_dir = new std::string(tmpl);
    // Registered once, inside the first-call branch. The error_code overload keeps a failed
    // removal from throwing during exit.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*temp_dir, ignored);
    });
  }
  return *temp_dir;
}

// The static initializer seeds the database and registers the views once; later calls only return
// the path.
const std::string& Seeded() {
  static const std::string path = [] {
    std::string p = Dir() + "/demo.db";
    client::CommunityOptions o;
    o.persons = kDemoPersons;
    o.seed = 7;
    // Must stay the same day that OpenDemoCopy sets as today, or the seeded data and the clock
    // disagree.
    o.today = pb::Date::FromYmd(2026, 6, 15);
    if (!client::SeedDatabase(p, o).error.empty()) std::abort();
    pb::DwRegistry& r = pb::DwRegistry::Global();
    client::LoadRecordViews(r);
    client::LoadFixtureViews(r);
    return p;
  }();
  return path;
}

}  // namespace

std::string OpenDemoCopy(int user) {
  // Numbers the files copy1.db, copy2.db and so on, so one test's changes reach neither the next
  // test nor the seeded file.
  static int copies = 0;
  pb::SetToday(pb::Date::FromYmd(2026, 6, 15));
  const std::string copy = Dir() + "/copy" + std::to_string(++copies) + ".db";
  std::error_code ec;
  std::filesystem::copy_file(Seeded(), copy, std::filesystem::copy_options::overwrite_existing,
                             ec);
  if (ec) return ec.message();
  // Comes before the user and community are assigned, so that the reset cannot undo them.
  client::ResetGlobals();
  if (client::sqlca.Connect(copy) != 0) return pb::Utf16ToUtf8(client::sqlca.SQLErrText);
  client::gl_userid = user;
  pb::Value comm;
  pb::Value* targets[] = {&comm};
  client::sqlca.SelectInto(u"select min(commno) from tc_ge_personinfo", {}, targets);
  // min() over an empty table yields null, which becomes an empty community number.
  client::gs_commno = comm.is_null() ? u"" : pb::StringOf(comm);
  client::sqlca.Commit();
  return "";
}

// The caller gets a plain pointer and does not own the window; null means the frame or the sheet
// did not open.
w_dorvex* OpenCheckWindowSheet() {
  client::w_main* frame = pb::ui::Open<client::w_main>().get();
  if (frame == nullptr) return nullptr;
  return pb::ui::OpenSheet<w_dorvex>(*frame).get();
}

void RunCheck(w_dorvex& w, int batch) {
  // Queued before the click, so the choice is already waiting when the handler runs.
  QueueBatchChoice(batch);
  w.cb_check_clicked();
}

// A null result, such as max() over no rows, also gives -1, so a genuine -1 cannot be told from a
// failure.
long long Scalar(const std::u16string& sql) {
  pb::Value v = pb::Value::Null(pb::Kind::Number);
  pb::Value* targets[] = {&v};
  if (client::sqlca.SelectInto(sql, {}, targets) != 0 || v.is_null()) return -1;
  return static_cast<long long>(v.number());
}

}  // namespace quality::testing
