// The pending-items tests' database (see test_pending_db.h).
#include "quality/pending/test_pending_db.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "platform/client/test_community.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/w_main.h"
#include "platform/client/views.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/pending/w_waitdeal.h"

namespace quality::testing {
namespace {

// The static is initialised once per process by the lambda, so the views and the window class go
// into the process-wide registries a single time however many fixtures a test run builds.
void LoadViewsOnce() {
  static const bool loaded = [] {
    client::LoadRecordViews(pb::DwRegistry::Global());
    client::LoadFixtureViews(pb::DwRegistry::Global());
    RegisterPendingWindow();
    return true;
  }();
  (void)loaded;
}

}  // namespace

PendingDb::PendingDb(std::int32_t user, pb::Value days) {
  static std::atomic<int> n{0};
  LoadViewsOnce();
  // The counter gives each fixture in the process a file of its own: pending0.db, pending1.db and
  // so on.
  path_ = client::testing::TempDir() + "/pending" + std::to_string(n++) + ".db";
  std::filesystem::copy_file(client::testing::SeededPath(), path_,
                             std::filesystem::copy_options::overwrite_existing);
  client::ResetGlobals();
  pb::SetToday(client::testing::Day());
  if (client::sqlca.Connect(path_) != 0) ADD_FAILURE() << "cannot open " << path_;
  // The user and the days must follow ResetGlobals, which would otherwise wipe them.
  client::gl_userid = user;
  client::gs_workparm.Set(5, std::move(days));
  pb::ui::Open<client::w_main>();
}

PendingDb::~PendingDb() {
  // Teardown runs in reverse: the windows close while the connection and globals are still set,
  // work they posted is drained, and the file goes last.
  for (pb::ui::Window* w : runtime_->windows()) pb::ui::Close(*w);
  runtime_->RunPostedUntilIdle();
  client::ResetGlobals();
  std::filesystem::remove(path_);
}

long long PendingDb::Count(const std::u16string& sql) {
  return client::testing::Count(client::sqlca, sql);
}

void PendingDb::PlantAffairs(const std::vector<const char16_t*>& inserts) {
  for (const char16_t* t : {u"tc_sv_mlprecheck", u"tc_og_pubaffairrecord", u"tc_og_comaffairrecord",
                            u"tc_ds_suggestionrecord", u"tc_ds_receptrecord", u"tc_og_rightrecord"}) {
    // ASSERT_EQ returns from this function alone; a refused statement marks the test failed, but
    // the calling test carries on.
    ASSERT_EQ(client::sqlca.Execute(u"DELETE FROM " + std::u16string(t)), 0);
  }
  for (const char16_t* sql : inserts) {
    ASSERT_EQ(client::sqlca.Execute(sql), 0) << pb::Utf16ToUtf8(sql);
  }
  client::sqlca.Commit();
}

}  // namespace quality::testing
