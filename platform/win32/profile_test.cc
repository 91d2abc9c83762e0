// Private-profile reading: the Windows rules on a table of small files, and the path rules.
#include "platform/win32/profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/win32/setting.h"

namespace {

// Tests the profile reader at two levels: a table of in-memory texts goes straight to
// FindProfileValue, while the ProfileFile fixture writes real files and reads them through
// GetPrivateProfileStringA. The fixture pins the settings root to a temporary folder and drops the
// pin afterwards, because pins are shared by the whole process and would reach later tests. The
// last test checks ResolveProfilePath alone and needs no files.
struct Case {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  // nullopt means the key was not found, "" that it was found with an empty value; only the first
  // lets the caller's default through.
  std::optional<std::string> want;
};

TEST(ProfileValue, WindowsRules) {
  const Case cases[] = {
      {"plain", "[t_url]\nKEY=v\n", "t_url", "KEY", "v"},
      {"crlf", "[t_url]\r\nKEY=v\r\n", "t_url", "KEY", "v"},
      {"case of names", "[T_URL]\nkey=v\n", "t_url", "KEY", "v"},
      {"trimmed", "  [ t_url ]  \n  KEY  =   a b  \t\n", "t_url", "KEY", "a b"},
      {"double quotes", "[s]\nk=\"  q  \"\n", "s", "k", "  q  "},
      {"single quotes", "[s]\nk='x'\n", "s", "k", "x"},
      {"one pair only", "[s]\nk=\"\"x\"\"\n", "s", "k", "\"x\""},
      {"unmatched quote", "[s]\nk=\"x\n", "s", "k", "\"x"},
      {"first key wins", "[s]\nk=1\nk=2\n", "s", "k", "1"},
      {"first section wins", "[s]\na=1\n[s]\nk=2\n", "s", "k", std::nullopt},
      {"other section", "[a]\nk=1\n[s]\nk=2\n", "s", "k", "2"},
      {"before any section", "k=0\n[s]\n", "s", "k", std::nullopt},
      {"comment", "[s]\n;k=1\nk=2\n", "s", "k", "2"},
      {"no equals", "[s]\nk\nk=3\n", "s", "k", "3"},
      {"empty value", "[s]\nk=\n", "s", "k", ""},
      {"equals in value", "[s]\nk=a=b\n", "s", "k", "a=b"},
      {"no final newline", "[s]\nk=end", "s", "k", "end"},
      {"missing key", "[s]\nj=1\n", "s", "k", std::nullopt},
      {"utf8 mark", "\xEF\xBB\xBF[s]\nk=1\n", "s", "k", "1"},
      {"empty text", "", "s", "k", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win32::FindProfileValue(c.text, c.section, c.key), c.want) << c.name;
  }
}

class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    root_ = std::filesystem::temp_directory_path() /
            ("profile_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "sysconfig");
    win32::PinSetting(win32::kSettingsRoot, root_.string());
  }
  void TearDown() override {
    win32::PinSetting(win32::kSettingsRoot, std::nullopt);
    std::filesystem::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text is on file before a test
  // reads it. The folder in `rel` must exist already; SetUp makes only sysconfig.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(root_ / rel, std::ios::binary) << text;
  }
  std::filesystem::path root_;
};

TEST_F(ProfileFile, RelativePathResolvesUnderSettingsRootWithBackslashes) {
  Write("sysconfig/sys.ini", "[t_url]\nCGI_URL_HEADER=http://127.0.0.1:1\n");
  char buf[260] = {};
  DWORD n = GetPrivateProfileStringA("t_url", "CGI_URL_HEADER", "", buf, sizeof buf,
                                     "sysconfig\\sys.ini");
  EXPECT_EQ(std::string(buf), "http://127.0.0.1:1");
  EXPECT_EQ(n, 18u);
}

TEST_F(ProfileFile, MissingFileSectionOrKeyGivesTheDefault) {
  Write("sysconfig/sys.ini", "[t_url]\nA=1\n");
  char buf[16];
  // The filler shows that the terminator comes from the call and not from a zeroed buffer.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetPrivateProfileStringA("t_url", "B", "def", buf, sizeof buf, "sysconfig\\sys.ini"),
            3u);
  EXPECT_STREQ(buf, "def");
  EXPECT_EQ(GetPrivateProfileStringA("t_url", "A", "", buf, sizeof buf, "sysconfig\\none.ini"),
            0u);
  EXPECT_STREQ(buf, "");
  // The file does hold a key A, but a NULL section skips the file altogether and copies the
  // one-character default.
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, "A", "d", buf, sizeof buf, "sysconfig\\sys.ini"),
            1u);
}

TEST_F(ProfileFile, LongValueIsCutToTheBuffer) {
  Write("sysconfig/sys.ini", "[s]\nk=" + std::string(300, 'v') + "\n");
  char buf[260];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", buf, sizeof buf, "sysconfig\\sys.ini"), 259u);
  // The string stops at the first NUL, so a missing terminator or a wrong cut would show as a
  // different length or as leftover 'x' filler.
  EXPECT_EQ(std::string(buf), std::string(259, 'v'));
}

TEST(ProfilePath, AbsolutePathStaysAndUnsetRootIsTheCurrentFolder) {
  win32::PinSetting(win32::kSettingsRoot, "/r");
  EXPECT_EQ(win32::ResolveProfilePath("/abs/x.ini"), "/abs/x.ini");
  EXPECT_EQ(win32::ResolveProfilePath("a\\b.ini"), "/r/a/b.ini");
  // An empty pin still hides the environment variable, so this gives a relative path even when the
  // variable is set for the test run.
  win32::PinSetting(win32::kSettingsRoot, "");
  EXPECT_EQ(win32::ResolveProfilePath("a\\b.ini"), "a/b.ini");
  win32::PinSetting(win32::kSettingsRoot, std::nullopt);
}

}  // namespace
