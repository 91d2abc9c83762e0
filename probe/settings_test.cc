// Settings front ends and the probe's own settings: empty and missing values, cuts, and every
// malformed setting falling back to its default.
#include "probe/settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "probe/ansi_text.h"
#include "probe/ini_file.h"
#include "probe/probe_test_env.h"

namespace {

// Checks what the settings readers give back and what they leave alone. The settings tests start
// from a SettingsRoot, write ini text through it and read it back through ReadUrlSetting,
// ReadUidSetting, LoadProbeSettings or CIniFile, rewriting the file between steps where several
// states matter. A buffer filled beforehand shows whether a failed read touched it. The last test
// needs no file: it gives byte strings straight to the cutting helpers.
bool AllZero(std::span<const char> s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == 0; });
}

TEST(Settings, UrlSettingCopiesOnlyANonEmptyValue) {
  SettingsRoot root;
  char buf[1024] = {};
  EXPECT_FALSE(ReadUrlSetting("CGI_URL_HEADER", buf));  // no file
  EXPECT_TRUE(AllZero(buf));
  // The buffer is carried on from the step before without being cleared. That works because a
  // failed read must leave it alone, so the zeros checked here are still the initial ones.
  root.Write("sysconfig/sys.ini", "[t_url]\r\n");
  EXPECT_FALSE(ReadUrlSetting("CGI_URL_HEADER", buf));  // empty section
  EXPECT_TRUE(AllZero(buf));
  root.Write("sysconfig/sys.ini", "[t_url]\r\nCGI_URL_HEADER=\r\n");
  EXPECT_FALSE(ReadUrlSetting("CGI_URL_HEADER", buf));  // empty value
  EXPECT_TRUE(AllZero(buf));
  // Section and key are written in the other case, with blanks round the value, so one read shows
  // both that names match without regard to case and that blanks are trimmed.
  root.Write("sysconfig/sys.ini", "[T_URL]\r\ncgi_url_header = http://127.0.0.1:8080 \r\n");
  EXPECT_TRUE(ReadUrlSetting("CGI_URL_HEADER", buf));
  EXPECT_STREQ(buf, "http://127.0.0.1:8080");
}

TEST(Settings, UidSettingResultsAndCutToItsDestination) {
  SettingsRoot root;
  char count[100];
  std::fill(std::begin(count), std::end(count), 'x');
  EXPECT_EQ(ReadUidSetting("TEMP_USBCOUNT", count), -1);
  EXPECT_EQ(count[0], 'x');  // unchanged
  root.Write("sysconfig/uid.ini", "[t_uid]\r\nTEMP_USBCOUNT=12\r\n");
  EXPECT_EQ(ReadUidSetting("TEMP_USBCOUNT", count), 0);
  EXPECT_STREQ(count, "12");
  // 200 digits are more than the 100-byte buffer holds but fewer than the 259 characters CIniFile
  // returns, so the cut to 99 digits plus NUL comes from the destination alone.
  root.Write("sysconfig/uid.ini", "[t_uid]\r\nTEMP_USBCOUNT=" + std::string(200, '7') + "\r\n");
  EXPECT_EQ(ReadUidSetting("TEMP_USBCOUNT", count), 0);
  EXPECT_EQ(std::string(count), std::string(99, '7'));
  char tiny[4];
  EXPECT_EQ(ReadUidSetting("TEMP_USBCOUNT", tiny), 0);
  EXPECT_STREQ(tiny, "777");
}

TEST(Settings, IniFileValueHasAtMost259Characters) {
  SettingsRoot root;
  // GetString is asked directly, with no destination buffer involved, so the cut from 400 to 259
  // characters is the ini reader's own limit.
  root.Write("sysconfig/sys.ini", "[s]\r\nk=" + std::string(400, 'a') + "\r\n");
  EXPECT_EQ(CIniFile(kSysIni).GetString("s", "k"), std::string(259, 'a'));
  EXPECT_EQ(CIniFile(kSysIni).GetString("s", "none"), "");
  EXPECT_EQ(CIniFile("sysconfig\\missing.ini").GetString("s", "k"), "");
}

TEST(Settings, ProbeSettingsDefaultsAndValidation) {
  SettingsRoot root;
  ProbeSettings d = LoadProbeSettings();  // no file
  EXPECT_EQ(d.access_code, "40738");
  EXPECT_EQ(d.request_stamp, "0380");
  EXPECT_EQ(d.web_test_url1, "http://web-test.invalid/");
  EXPECT_EQ(d.web_test_url2, "http://198.51.100.1/");
  EXPECT_EQ(d.connect_timeout_ms, 3000);
  EXPECT_EQ(d.request_timeout_ms, 10000);

  // Every value differs from its default, so a setting that was not read would show. 600000 is the
  // upper end of the accepted range and has to pass.
  root.WriteSysIni("http://127.0.0.1:1",
                   "USB_ACCESS_CODE=12345\r\nUSB_REQUEST_STAMP=0001\r\n"
                   "WEB_TEST_URL1=http://127.0.0.1:5/\r\nWEB_TEST_URL2=https://127.0.0.2/\r\n"
                   "CONNECT_TIMEOUT_MS=250\r\nREQUEST_TIMEOUT_MS=600000\r\n");
  ProbeSettings s = LoadProbeSettings();
  EXPECT_EQ(s.access_code, "12345");
  EXPECT_EQ(s.request_stamp, "0001");
  EXPECT_EQ(s.web_test_url1, "http://127.0.0.1:5/");
  EXPECT_EQ(s.web_test_url2, "https://127.0.0.2/");
  EXPECT_EQ(s.connect_timeout_ms, 250);
  EXPECT_EQ(s.request_timeout_ms, 600000);

  // Anything that could change the request or the address falls back to the default.
  root.WriteSysIni("http://127.0.0.1:1",
                   "USB_ACCESS_CODE=1234&x=1\r\nUSB_REQUEST_STAMP=12345\r\n"
                   "WEB_TEST_URL1=ftp://127.0.0.1/\r\nWEB_TEST_URL2=http://a b/\r\n"
                   "CONNECT_TIMEOUT_MS=0\r\nREQUEST_TIMEOUT_MS=-5\r\n");
  // Each value breaks one rule: the code has other characters than digits, the stamp has five
  // digits instead of four, the first address is not http(s), the second has a blank in its host,
  // and both timeouts lie below 1.
  ProbeSettings bad = LoadProbeSettings();
  EXPECT_EQ(bad.access_code, "40738");
  EXPECT_EQ(bad.request_stamp, "0380");
  EXPECT_EQ(bad.web_test_url1, "http://web-test.invalid/");
  EXPECT_EQ(bad.web_test_url2, "http://198.51.100.1/");
  EXPECT_EQ(bad.connect_timeout_ms, 3000);
  EXPECT_EQ(bad.request_timeout_ms, 10000);
}

// The profile rules as the probe meets them, through the file and the front end.
TEST(Settings, UrlSettingThroughTheProfileRules) {
  SettingsRoot root;
  struct Case {
    const char* name;
    const char* file;  // nullptr: no sys.ini at all
    const char* want;  // nullptr: false and the buffer untouched
  } cases[] = {
      {"missing file", nullptr, nullptr},
      {"missing key", "[t_url]\r\nOTHER=http://127.0.0.1:1\r\n", nullptr},
      {"key in another section", "[t_uid]\r\nCGI_URL_HEADER=http://127.0.0.1:1\r\n", nullptr},
      {"names without regard to case", "[T_Url]\r\nCgi_Url_Header=http://127.0.0.1:2\r\n",
       "http://127.0.0.1:2"},
      {"first key wins",
       "[t_url]\r\nCGI_URL_HEADER=http://127.0.0.1:3\r\nCGI_URL_HEADER=http://127.0.0.1:4\r\n",
       "http://127.0.0.1:3"},
      {"first section wins",
       "[t_url]\r\nX=1\r\n[t_url]\r\nCGI_URL_HEADER=http://127.0.0.1:5\r\n", nullptr},
      {"trimmed", "  [ t_url ]\r\n\t CGI_URL_HEADER \t=  http://127.0.0.1:6 \t\r\n",
       "http://127.0.0.1:6"},
      {"one pair of quotes", "[t_url]\r\nCGI_URL_HEADER=\"'http://127.0.0.1:7'\"\r\n",
       "'http://127.0.0.1:7'"},
      {"quoted blanks kept", "[t_url]\r\nCGI_URL_HEADER=' x '\r\n", " x "},
      {"quotes around nothing", "[t_url]\r\nCGI_URL_HEADER=\"\"\r\n", nullptr},
  };
  for (const Case& c : cases) {
    // Without this, the file of the case before would still be there when a case wants no file at
    // all.
    root.Remove("sysconfig/sys.ini");
    if (c.file != nullptr) root.Write("sysconfig/sys.ini", c.file);
    char buf[64];
    // The '#' filling makes an untouched buffer recognisable: after a failed read the first byte
    // must still be '#', not NUL.
    std::fill(std::begin(buf), std::end(buf), '#');
    bool got = ReadUrlSetting("CGI_URL_HEADER", buf);
    if (c.want == nullptr) {
      EXPECT_FALSE(got) << c.name;
      EXPECT_EQ(buf[0], '#') << c.name;
    } else {
      EXPECT_TRUE(got) << c.name;
      EXPECT_STREQ(buf, c.want) << c.name;
    }
  }
}

TEST(AnsiText, CutsNeverSplitACharacter) {
  // The literal is split after \xC7 because a following c would be read as one more hex digit. The
  // characters start at bytes 0, 1, 2, 4 and 5 of 7, so a limit of 3 falls inside the third
  // character and gives 2, and a limit of 6 gives 5.
  const std::string s = "ab\xCA\xC7" "c\xB7\xF1";  // a b 是 c 否
  struct Case {
    size_t max, want;
  } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {6, 5}, {7, 7}, {100, 7}};
  for (const Case& c : cases) EXPECT_EQ(CutAtCharBoundary(s, c.max), c.want) << c.max;
  EXPECT_EQ(CutAtCharBoundary("a\xCA", 2), 2u);  // lone lead byte at the end: one unit
  // Trail bytes look like ASCII: "\x81\x41" is one character, not '\x81' and 'A'.
  EXPECT_EQ(CutAtCharBoundary("\x81\x41\x42", 1), 0u);
  char dest[4];
  // Four bytes leave room for three besides the NUL. The third would be the lead byte \xCA without
  // its trail byte, so only "ab" is copied.
  EXPECT_EQ(CopyBounded("ab\xCA\xC7", dest), 2u);
  EXPECT_STREQ(dest, "ab");
}

}  // namespace
