// What a job reports of the writes its database refused: every step that can refuse a save
// (the BEGIN that waits for the write lock, the preparing, the statement, the COMMIT) is counted
// under what it would have saved, and each reason is named once.
#include "app/dorvex/saves.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/pb/sql/sql.h"

namespace dorvex_cli {
namespace {

class SaveWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (std::filesystem::temp_directory_path() /
             ("dorvex_saves_" + std::to_string(::getpid()) + ".db"))
                .string();
    std::filesystem::remove(path_);
    ASSERT_EQ(t_.Connect(path_, true), 0);
    for (std::u16string_view sql :
         {u"create table parent (id integer primary key)",
          u"create table child (id integer primary key, parent integer references parent (id)"
          u" deferrable initially deferred)",
          u"create table scores (comm text, score real)", u"insert into parent values (1)"}) {
      ASSERT_EQ(t_.Execute(sql), 0) << pb::Utf16ToUtf8(t_.SQLErrText);
    }
    ASSERT_EQ(t_.Commit(), 0);
    sqlite3_exec(pb::SqliteHandleOf(t_.backend()), "PRAGMA foreign_keys = ON", nullptr, nullptr,
                 nullptr);
  }
  void TearDown() override {
    t_.Disconnect();
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + end);
  }

  std::string path_;
  pb::Transaction t_;
};

TEST_F(SaveWatchTest, EveryRefusingStepIsCountedAndItsReasonNamedOnce) {
  SaveWatch saves(t_);
  // A COMMIT that a deferred constraint refuses: counted as a commit, and rolled back, so that
  // the next save does not land in a transaction that can never commit.
  EXPECT_EQ(t_.Execute(u"insert into child values (1, 9)"), 0);
  EXPECT_EQ(t_.Commit(), -1);
  EXPECT_FALSE(t_.InTransaction());
  EXPECT_EQ(t_.Execute(u"insert into child values (2, 1)"), 0);
  EXPECT_EQ(t_.Commit(), 0);
  // A change that does not prepare.
  EXPECT_EQ(t_.Execute(u"insert into scores (comm, gainscore) values ('1', 2)"), -1);
  // A change whose BEGIN IMMEDIATE finds the write lock held and may not wait.
  pb::Transaction other;
  ASSERT_EQ(other.Connect(path_), 0);
  ASSERT_EQ(other.Execute(u"insert into scores values ('2', 3)"), 0);
  t_.SetBusyTimeout(0);
  EXPECT_EQ(t_.Execute(u"update scores set score = 1"), -1);
  EXPECT_EQ(t_.Execute(u"update scores set score = 2"), -1);
  other.Rollback();

  EXPECT_EQ(saves.Summary(), "3 changes to scores, 1 commit");
  EXPECT_EQ(saves.Failure(""),
            "the database refused writes (FOREIGN KEY constraint failed; table scores has no "
            "column named gainscore; database is locked); not saved: " +
                saves.Summary());
}

}  // namespace
}  // namespace dorvex_cli
