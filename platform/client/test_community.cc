// The shared seeded database of the client tests (see test_community.h).
#include "platform/client/test_community.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "platform/client/seed.h"
#include "platform/client/views.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/text/utf.h"

namespace client::testing {

// Hands the client tests one seeded database, built on first use and kept for the whole program.
// Scratch asks SeededPath for the file, which asks TempDir for the directory, so a test can start
// at any of them. Tests that write work on a Scratch copy and leave the shared file as it was.
pb::Date Day() { return pb::Date::FromYmd(2026, 6, 15); }

// Never destroyed, so that the exit handler that removes the directory can still read it.
const std::string* temp_dir = nullptr;

const std::string& TempDir() {
  if (!temp_dir) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "client_test_XXXXXX").string();
    // mkdtemp fills in the X's inside tmpl and returns a pointer into it, so the name is copied
    // before tmpl goes out of scope.
    const char* made = ::mkdtemp(tmpl.data());
    if (!made) std::abort();
    temp_dir = new std::string(made);
    std::atexit([] {
      // The error_code overload reports instead of throwing; an exception leaving an exit handler
      // would terminate the program.
      std::error_code ignored;
      std::filesystem::remove_all(*temp_dir, ignored);
    });
  }
  return *temp_dir;
}

const std::string& SeededPath() {
  // The initializer runs once, so later calls return the path without seeding again.
  static const std::string path = [] {
    pb::SetToday(Day());
    std::string p = TempDir() + "/demo.db";
    CommunityOptions o;
    o.persons = kPersons;
    o.seed = 7;
    o.today = Day();
    SeedReport r = SeedDatabase(p, o);
    if (!r.error.empty()) {
      ADD_FAILURE() << r.error;
      std::abort();
    }
    return p;
  }();
  return path;
}

const pb::DwRegistry& Views() {
  static const pb::DwRegistry* registry = [] {
    auto* r = new pb::DwRegistry;  // lives for the whole test program
    std::vector<std::u16string> errors;
    LoadRecordViews(*r, &errors);
    LoadFixtureViews(*r, &errors);
    for (const auto& e : errors) ADD_FAILURE() << pb::Utf16ToUtf8(e);
    return r;
  }();
  return *registry;
}

Scratch::Scratch() {
  static std::atomic<int> n{0};
  path_ = TempDir() + "/scratch" + std::to_string(n++) + ".db";
  std::filesystem::copy_file(SeededPath(), path_,
                             std::filesystem::copy_options::overwrite_existing);
  // SeededPath pins the clock only on its first call, so it is pinned again here for each copy.
  pb::SetToday(Day());
  if (t_.Connect(path_) != 0) ADD_FAILURE() << "cannot open " << path_;
}

Scratch::~Scratch() {
  t_.Disconnect();
  std::filesystem::remove(path_);
}

long long Count(pb::Transaction& t, const std::u16string& sql) {
  pb::Value v = pb::Value::Null(pb::Kind::Number);
  pb::Value* targets[] = {&v};
  // A null result counts as failure too: SUM over no rows gives -1, COUNT over no rows gives 0.
  if (t.SelectInto(sql, {}, targets) != 0 || v.is_null()) return -1;
  return static_cast<long long>(v.number());
}

}  // namespace client::testing
