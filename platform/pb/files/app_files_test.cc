#include "platform/pb/files/app_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace pb {
namespace {

namespace fs = std::filesystem;

class AppFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("app_files_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "prefix/bin");
    fs::create_directories(root_ / "prefix/share/dorvex/views");
    fs::create_directories(root_ / "build/app/dorvex");
    fs::create_directories(root_ / "build/share/dorvex/views");
    fs::create_directories(root_ / "deep/a/b/c");
    fs::create_directories(root_ / "deep/share/dorvex/views");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(AppFilesTest, FoundBesideTheExecutableUpToTwoFoldersAbove) {
  EXPECT_TRUE(fs::equivalent(FindAbove(root_ / "prefix/bin", "share/dorvex/views"),
                             root_ / "prefix/share/dorvex/views"));
  EXPECT_TRUE(fs::equivalent(FindAbove(root_ / "build/app/dorvex", "share/dorvex/views"),
                             root_ / "build/share/dorvex/views"));
  // Three folders up is beyond the reach: an unrelated tree above is never taken.
  EXPECT_TRUE(FindAbove(root_ / "deep/a/b/c", "share/dorvex/views").empty());
  EXPECT_TRUE(FindAbove(root_ / "prefix/bin", "lib/dorvex/libDorvex.so").empty());
  EXPECT_TRUE(FindAbove({}, "share").empty());
}

TEST_F(AppFilesTest, ExecutableDirIsThisTestsFolder) {
  const fs::path dir = ExecutableDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_TRUE(fs::exists(dir / "pb_files_test"));
}

}  // namespace
}  // namespace pb
