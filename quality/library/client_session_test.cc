// The jobs' client session on the seeded demo community: what each option gives the client, what
// refuses a session (and leaves nothing open), and the library installed in it: every window the
// module menu names opens, and a record page pops the bulk-correction menu.
#include "quality/library/client_session.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/client/record_types.h"
#include "platform/client/seed.h"
#include "platform/client/test_community.h"
#include "platform/client/ui/corrections.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/w_main.h"
#include "platform/client/views.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_window.h"

namespace quality {
namespace {

namespace fs = std::filesystem;

// A demo database without persons, and view folders: empty, and with the list views only.
struct Fixtures {
  std::string nobody, no_views, list_views;
};

const Fixtures& Files() {
  static const Fixtures files = [] {
    Fixtures f;
    const fs::path dir = client::testing::TempDir();
    f.nobody = (dir / "nobody.db").string();
    client::CommunityOptions none;
    none.persons = 0;
    none.today = client::testing::Day();
    EXPECT_EQ(client::SeedDatabase(f.nobody, none).error, "");
    f.no_views = (dir / "noviews").string();
    f.list_views = (dir / "listviews").string();
    fs::create_directories(f.no_views);
    fs::create_directories(f.list_views);
    for (const fs::directory_entry& e : fs::directory_iterator(client::RecordViewsDirectory())) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".dwo") && !name.ends_with("_f.dwo")) {
        fs::copy_file(e.path(), fs::path(f.list_views) / name);
      }
    }
    return f;
  }();
  return files;
}

struct Case {
  const char* name;
  void (*set)(ClientSessionOptions&);
  const char* error;      // a part of the error; "" when the session opens
  const char* commno;     // gs_commno of the open session
};

const Case kCases[] = {
    {"no community read", [](ClientSessionOptions&) {}, "", ""},
    {"the persons' community",
     [](ClientSessionOptions& o) { o.community_default = CommunityDefault::kRequired; }, "",
     "320102001001"},
    {"a given community wins",
     [](ClientSessionOptions& o) {
       o.community = u"42";
       o.community_default = CommunityDefault::kRequired;
     },
     "", "42"},
    {"no persons, a community required",
     [](ClientSessionOptions& o) {
       o.db = Files().nobody;
       o.community_default = CommunityDefault::kRequired;
     },
     "no community in the database", ""},
    {"no persons, a community if any",
     [](ClientSessionOptions& o) {
       o.db = Files().nobody;
       o.community_default = CommunityDefault::kIfAny;
     },
     "", ""},
    {"a views folder that does not exist",
     [](ClientSessionOptions& o) { o.views = Files().no_views + "/nowhere"; },
     "cannot read the record views folder", ""},
    {"no views, every view needed",
     [](ClientSessionOptions& o) {
       o.views = Files().no_views;
       o.all_views = true;
     },
     "holds no record views: the check needs the client's 44 files", ""},
    {"no views, none needed", [](ClientSessionOptions& o) { o.views = Files().no_views; }, "", ""},
    {"a folder for the database", [](ClientSessionOptions& o) { o.db = Files().no_views; },
     "not a regular file", ""},
};

class ClientSessionTest : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { CloseClientSession(); }
  pb::ui::ScopedRuntime runtime_;
};

TEST_P(ClientSessionTest, OpensAsItsOptionsSay) {
  const Case& c = GetParam();
  ClientSessionOptions o;
  o.db = client::testing::SeededPath();
  o.today = client::testing::Day();
  std::vector<std::string> told;
  o.notice = [&](const std::string& text) { told.push_back(text); };
  c.set(o);
  const std::string error = OpenClientSession(o);
  if (*c.error == '\0') {
    EXPECT_EQ(error, "");
    EXPECT_TRUE(client::sqlca.IsConnected());
    EXPECT_NE(client::MainWindow(), nullptr);
    EXPECT_EQ(pb::Utf16ToUtf8(client::gs_commno), c.commno);
  } else {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A refused session leaves nothing behind for the job to close.
    EXPECT_FALSE(client::sqlca.IsConnected());
    EXPECT_EQ(client::MainWindow(), nullptr);
  }
  // Only a folder that lacks some record views is told (cli_test.sh shows it); here the global
  // registry holds the views earlier cases loaded, so none is lacking.
  EXPECT_TRUE(told.empty()) << told.front();
}

INSTANTIATE_TEST_SUITE_P(Options, ClientSessionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The folder given is the one read, whatever the environment names.
TEST(ClientSessionViews, TheGivenFolderWinsOverTheEnvironment) {
  pb::ui::ScopedRuntime runtime;
  ::setenv("DORVEX_CLIENT_VIEWS", (Files().no_views + "/nowhere").c_str(), 1);
  ClientSessionOptions o;
  o.db = client::testing::SeededPath();
  o.views = Files().list_views;
  o.all_views = true;
  const std::string error = OpenClientSession(o);
  ::unsetenv("DORVEX_CLIENT_VIEWS");
  EXPECT_EQ(error, "");
  CloseClientSession();
}

// Every window entry of the demo community's module menu opens in any session, whichever job
// opened it, and a record page has the bulk-correction menu to pop.
TEST(ClientSessionLibrary, EveryWindowOfTheMenuOpensAndTheCorrectionMenuPops) {
  pb::ui::ScopedRuntime runtime;
  ClientSessionOptions o;
  o.db = client::testing::SeededPath();
  o.today = client::testing::Day();
  ASSERT_EQ(OpenClientSession(o), "");
  client::w_main* frame = client::MainWindow();
  ASSERT_NE(frame, nullptr);
  struct Entry {
    const char16_t* contentid;
    const char16_t* window;
  };
  for (const Entry& e : {Entry{u"901", u"w_waitdeal"}, Entry{u"902", u"w_dorvex"}}) {
    SCOPED_TRACE(pb::Utf16ToUtf8(e.window));
    EXPECT_EQ(frame->wf_open(e.contentid), 1);
    ASSERT_TRUE(frame->last_opened().IsValid());
    EXPECT_EQ(frame->last_opened()->ClassName(), e.window);
  }
  EXPECT_EQ(client::PopCorrectionMenu(10, 10), 1);
  CloseClientSession();
}

}  // namespace
}  // namespace quality
