// Multi-byte stepping, last error with its message texts, and file access by Windows path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/file.h"
#include "platform/win32/mbcs.h"

namespace {

// Covers three parts of the text and file layer: lead-byte lookup under different ANSI code pages,
// message texts with the last-error value, and opening files by backslash paths. The code page,
// the last error and the current folder are state outside the test objects, so each test sets what
// it depends on before the call it checks. FileTest works inside a temporary folder that it makes
// current, which lets the tests use short relative paths.
struct PageCase {
  UINT page;
  unsigned char byte;
  bool lead;
};

TEST(MbcsTest, LeadBytesFollowTheAnsiPage) {
  // The 936 rows probe both edges of its lead range, 0x81 to 0xFE. For 932, 0xA5 falls in the gap
  // between its ranges, 0x81 to 0x9F and 0xE0 to 0xFC. Pages 1252 and 65001 have no lead bytes
  // here.
  const PageCase cases[] = {
      {936, 0x81, true},  {936, 0xFE, true},  {936, 0x80, false}, {936, 0xFF, false},
      {936, 0x5C, false}, {932, 0x9F, true},  {932, 0xA5, false}, {932, 0xE0, true},
      {1252, 0x81, false}, {65001, 0xE4, false}, {949, 0xB0, true},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << " " << int{c.byte});
    win32::SetAnsiCodePage(c.page);
    unsigned char s[3] = {c.byte, 'a', 0};
    EXPECT_EQ(c.lead ? 2u : 1u, _mbclen(s));
    EXPECT_EQ(c.lead, _ismbblead(c.byte) != 0);
    EXPECT_EQ(c.lead, IsDBCSLeadByteEx(c.page, c.byte) != 0);
  }
  win32::SetAnsiCodePage(0);
}

TEST(MbcsTest, CharLengthNeverStepsOverTheEndOrTheTerminator) {
  win32::SetAnsiCodePage(936);
  // Fetched after the page is set, because the pointer belongs to the page current at the time of
  // the call.
  const unsigned char* leads = win32::LeadByteTable();
  // 0x5C is a backslash on its own but a trail byte here, so the first step must cover both bytes.
  // The last byte is a lead byte with no trail.
  const char text[] = "\x81\x5C\x81";
  EXPECT_EQ(2u, win32::CharLength(leads, text, text + 3));
  EXPECT_EQ(1u, win32::CharLength(leads, text + 2, text + 3));  // lead byte at the end
  // The end lies beyond the NUL, so only the check for a NUL trail can give 1 here.
  const char nul[] = "\x81\0x";
  EXPECT_EQ(1u, win32::CharLength(leads, nul, nul + 3));  // lead byte before the terminator
  win32::SetAnsiCodePage(0);
}

TEST(ErrorTest, MessagesEndInCrLfAndFailWhenTheyDoNotFit) {
  char buf[100];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           ERROR_FILE_NOT_FOUND, 0, buf, sizeof buf, nullptr);
  EXPECT_STREQ("The system cannot find the file specified.\r\n", buf);
  // 42 characters of text plus CR and LF; the terminator is not counted.
  EXPECT_EQ(44u, n);
  // 20 bytes cannot hold the 44 characters and the NUL, and the call fails instead of cutting the
  // message.
  EXPECT_EQ(0u, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buf,
                               20, nullptr));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  EXPECT_EQ(0u, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, buf, 100, nullptr));
  EXPECT_EQ(ERROR_MR_MID_NOT_FOUND, GetLastError());
  EXPECT_EQ(0u, FormatMessageA(FORMAT_MESSAGE_FROM_STRING, "x", 2, 0, buf, 100, nullptr));
  SetLastError(1234);
  EXPECT_EQ(1234u, GetLastError());
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("win32_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "sub");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leave the folder before deleting it, so that the process does not keep a removed directory
    // as its current one.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, old_;
};

TEST_F(FileTest, BackslashPathsOpenRelativeToTheCurrentFolder) {
  {
    win32::FileHandle w = win32::OpenFile("sub\\a.xml", "wb");
    ASSERT_TRUE(w);
    std::fputs("<a/>", w.get());
    // Written text may wait in the stream's buffer until the close, so this comes before the file
    // is opened again for reading.
    EXPECT_TRUE(win32::CloseFile(w));
  }
  win32::FileHandle r = win32::OpenFile("sub\\a.xml", "rb");
  ASSERT_TRUE(r);
  EXPECT_EQ(4, win32::FileSize(r.get()));
  char buf[8] = {};
  EXPECT_EQ(4u, std::fread(buf, 1, 8, r.get()));
  EXPECT_STREQ("<a/>", buf);
}

TEST_F(FileTest, FailuresCarryWindowsCodes) {
  struct Case {
    const char* path;
    DWORD code;
  };
  // Opening a FIFO for reading normally waits for a writer, and none exists here, so a plain open
  // would hang the test.
  ASSERT_EQ(0, ::mkfifo("fifo", 0600));
  const Case cases[] = {
      {"missing.xml", ERROR_FILE_NOT_FOUND},
      {"nofolder\\missing.xml", ERROR_PATH_NOT_FOUND},
      {"sub", ERROR_ACCESS_DENIED},
      {"fifo", ERROR_ACCESS_DENIED},  // would block in fopen
      {"/dev/zero", ERROR_ACCESS_DENIED},
      {"", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Clears the code left by the previous row, so the value checked below must come from this
    // call.
    SetLastError(0);
    EXPECT_FALSE(win32::OpenFile(c.path, "rb"));
    EXPECT_EQ(c.code, GetLastError());
  }
}

}  // namespace
