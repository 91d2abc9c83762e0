// The sibling-library doubles, loaded as the probe loads them, and the web-service double.
#include <dlfcn.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/broadband/double_profile.h"
#include "platform/broadband/exports.h"
#include "platform/broadband/web_service.h"

namespace {

// The process id in the name keeps test processes running at the same time apart. Two calls with
// one tag in one process share a folder, so each test removes its folder at the end.
std::filesystem::path TempFolder(const char* tag) {
  auto p = std::filesystem::temp_directory_path() /
           (std::string(tag) + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(p);
  return p;
}

// Gives each test a folder of its own and freshly opened libraries. The profile path is set before
// any file exists there, so a lookup before Profile() finds no value and the export falls back to
// Linux.
class Siblings : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = TempFolder("broadband_siblings");
    profile_ = folder_ / "profile.txt";
    setenv("DORVEX_BROADBAND_PROFILE", profile_.c_str(), 1);
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test. RTLD_LOCAL
    // keeps one library's exports from satisfying another's, so each is reached through its own
    // handle.
    ulvane_ = dlopen(DORVEX_SIBLING_DIR "/libUlvane.so", RTLD_NOW | RTLD_LOCAL);
    morvid_ = dlopen(DORVEX_SIBLING_DIR "/libMorvid.so", RTLD_NOW | RTLD_LOCAL);
    tessal_ = dlopen(DORVEX_SIBLING_DIR "/libTessal.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(ulvane_, nullptr) << dlerror();
    ASSERT_NE(morvid_, nullptr) << dlerror();
    ASSERT_NE(tessal_, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when some handles may still be null.
    for (void* h : {ulvane_, morvid_, tessal_}) {
      if (h) dlclose(h);
    }
    unsetenv("DORVEX_BROADBAND_PROFILE");
    std::filesystem::remove_all(folder_);
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next export is called. It rewrites the file in place, which leaves its link count as it was.
  void Profile(const std::string& text) { std::ofstream(profile_, std::ios::binary) << text; }
  // The cast checks nothing: Fn must match the export's signature in exports.h, and the name must
  // have C linkage for dlsym to find it.
  template <typename Fn>
  Fn Get(void* h, const char* name) {
    return reinterpret_cast<Fn>(dlsym(h, name));
  }

  std::filesystem::path folder_, profile_;
  void* ulvane_ = nullptr;
  void* morvid_ = nullptr;
  void* tessal_ = nullptr;
};

TEST_F(Siblings, AnswerFromTheProfileInCodePage936) {
  // Keys that begin alike do not clash, because FindRaw wants '=' right after the key: "queryOS"
  // skips the queryOSL line, and "loadWKXX" skips "loadWKXX.ip=".
  Profile("# comment\nqueryOS=Windows 7 Professional\nqueryOSL=中文\ngetCPUGHZ=2394\n"
          "GetMemory=1.5\nCheckWeb=1\nloadWKXX=GetAdapterName\nloadWKXX.ip=10.0.0.1\n"
          "loadWKXX.mask=\nloadWKXX.gateway=10.0.0.254\nloadssid=(null)\nwifixh=-70\n");
  char buf[256];
  Get<broadband::TextFn>(ulvane_, "queryOS")(buf);
  EXPECT_STREQ(buf, "Windows 7 Professional");
  Get<broadband::TextFn>(ulvane_, "queryOSL")(buf);
  EXPECT_STREQ(buf, "\xD6\xD0\xCE\xC4");  // 中文 in GBK
  EXPECT_EQ(Get<broadband::IntFn>(ulvane_, "getCPUGHZ")(), 2394);
  EXPECT_DOUBLE_EQ(Get<broadband::DoubleFn>(ulvane_, "GetMemory")(), 1.5);
  // The address is from a range reserved for documentation, so a true answer has to come from
  // CheckWeb=1.
  EXPECT_TRUE(Get<broadband::CheckWebFn>(ulvane_, "CheckWeb")("http://198.51.100.1/"));
  char t[256], ip[17], mask[17], gw[17];
  Get<broadband::NetInfoFn>(ulvane_, "loadWKXX")(t, ip, mask, gw);
  EXPECT_STREQ(t, "GetAdapterName");
  EXPECT_STREQ(ip, "10.0.0.1");
  // A key with an empty value counts as present, so the answer is empty and not the Linux
  // fallback.
  EXPECT_STREQ(mask, "");
  EXPECT_STREQ(gw, "10.0.0.254");
  Get<broadband::TextFn>(morvid_, "loadssid")(buf);
  EXPECT_STREQ(buf, "(null)");
  std::int32_t level = 0;
  Get<broadband::IntOutFn>(morvid_, "wifixh")(&level);
  EXPECT_EQ(level, -70);
  // The file is reread when it changes.
  Profile("queryOS=Windows XP\n");
  // The descriptor held by the cache still refers to this file, and the new size, 19 bytes, is
  // what tells Changed to read it again.
  Get<broadband::TextFn>(ulvane_, "queryOS")(buf);
  EXPECT_STREQ(buf, "Windows XP");
}

// The doubles keep the profile open between lookups: a file put in its place by a rename (of
// the same size, so only the new file tells) or removed is noticed all the same.
TEST_F(Siblings, AProfileRenamedOverOrRemovedIsReadAnew) {
  char buf[256];
  auto query_os = Get<broadband::TextFn>(ulvane_, "queryOS");
  Profile("queryOS=A\n");
  query_os(buf);
  EXPECT_STREQ(buf, "A");
  const auto next = folder_ / "next.txt";
  std::ofstream(next, std::ios::binary) << "queryOS=B\n";
  // The rename takes the last link from the old file, so fstat on the kept descriptor reports a
  // link count of 0 and FindRaw opens the path anew.
  std::filesystem::rename(next, profile_);
  query_os(buf);
  EXPECT_STREQ(buf, "B");
  std::filesystem::remove(profile_);
  query_os(buf);
  EXPECT_STRNE(buf, "B");  // Linux answers now
  // The failed open after the removal left the cache without a descriptor, so this lookup starts
  // by opening the path again.
  Profile("queryOS=C\n");
  query_os(buf);
  EXPECT_STREQ(buf, "C");
}

TEST_F(Siblings, LongValuesStayInsideTheirBuffers) {
  std::string chinese;
  // Each character is three bytes in UTF-8 and two in GBK, so 600 bytes in the profile become 400
  // before WriteText cuts them.
  for (int i = 0; i < 200; ++i) chinese += "是";
  Profile("queryOS=" + std::string(400, 'o') + "\nloadWKXX.ip=" + std::string(40, '1') +
          "\nGetEncryptWay=" + chinese + "\nGetEncryptWay.keytype=" + std::string(300, 'k') +
          "\n");
  char buf[300];
  // The buffers here are larger than the exports' fixed sizes and filled with '#', so a write past
  // the limit shows. For queryOS, 255 characters and the NUL fill indexes 0 to 255, and index 256
  // must be untouched.
  std::memset(buf, '#', sizeof buf);
  Get<broadband::TextFn>(ulvane_, "queryOS")(buf);
  EXPECT_EQ(std::strlen(buf), 255u);
  EXPECT_EQ(buf[256], '#');
  char t[256], ip[20], mask[17], gw[17];
  std::memset(ip, '#', sizeof ip);
  Get<broadband::NetInfoFn>(ulvane_, "loadWKXX")(t, ip, mask, gw);
  EXPECT_EQ(std::strlen(ip), 16u);
  EXPECT_EQ(ip[17], '#');
  char enc[130], key[110];
  std::memset(enc, '#', sizeof enc);
  std::memset(key, '#', sizeof key);
  Get<broadband::EncryptFn>(tessal_, "GetEncryptWay")(enc, key);
  // One of the 120 bytes is kept for the NUL. After 118 bytes another pair would need 120, over
  // the limit of 119, so the cut leaves no half character.
  EXPECT_EQ(std::strlen(enc), 118u);  // 59 whole two-byte characters fit in 119 bytes
  EXPECT_EQ(enc[120], '#');
  EXPECT_EQ(std::strlen(key), 99u);
  EXPECT_EQ(key[100], '#');
}

// What is no profile is not read, and answers come from Linux: a device that never ends, a
// file past the bound (its first line would answer otherwise).
TEST_F(Siblings, WhatIsNoProfileIsNotRead) {
  const auto big = folder_ / "big.txt";
  {
    std::ofstream out(big, std::ios::binary);
    out << "queryOS=Big\n#" << std::string(broadband::kProfileMaxBytes, '#') << "\n";
  }
  for (const std::string& path : {big.string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    setenv("DORVEX_BROADBAND_PROFILE", path.c_str(), 1);
    char buf[256];
    Get<broadband::TextFn>(ulvane_, "queryOS")(buf);
    EXPECT_STRNE(buf, "Big");
    EXPECT_GT(std::strlen(buf), 0u);
  }
}

TEST_F(Siblings, WithoutAProfileLinuxAnswersAndNoNameIsResolved) {
  // ProfileValue reads the environment on every call, so this takes effect although the libraries
  // are already loaded.
  unsetenv("DORVEX_BROADBAND_PROFILE");
  char buf[256];
  Get<broadband::TextFn>(ulvane_, "queryOS")(buf);
  EXPECT_GT(std::strlen(buf), 0u);
  // Zero is allowed, as the machine running the test may have no adapter.
  EXPECT_GE(Get<broadband::IntFn>(ulvane_, "getAdapterCount")(), 0);
  EXPECT_GT(Get<broadband::DoubleFn>(ulvane_, "GetMemory")(), 0.0);
  auto check_web = Get<broadband::CheckWebFn>(ulvane_, "CheckWeb");
  EXPECT_FALSE(check_web("http://web-test.invalid/"));  // names are not looked up
  EXPECT_FALSE(check_web("ftp://127.0.0.1/"));
  EXPECT_FALSE(check_web(nullptr));
  broadband::WebServiceDouble web{broadband::WebServiceOptions{}};
  ASSERT_TRUE(web.Start());
  EXPECT_TRUE(check_web((web.BaseUrl() + "/").c_str()));
  EXPECT_TRUE(web.Requests().empty());  // a bare connection is no request
  web.Stop();
  // The same address fails once the double has stopped, which shows that the earlier true came
  // from its listening port.
  EXPECT_FALSE(check_web((web.BaseUrl() + "/").c_str()));
}

TEST(WebService, UsbCountOnlyWithTheRightCodeAndStamp) {
  auto root = TempFolder("broadband_web");
  broadband::WebServiceOptions o;
  o.settings_root = root.string();
  o.usb_count = 6;
  broadband::WebServiceDouble web(o);
  ASSERT_TRUE(web.Start());
  // Sends one request over a plain socket and returns only the status line. The read loop ends
  // when the double closes the connection. The checks inside are EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  auto post = [&](const std::string& target) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(web.port()));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    std::string req = "POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(send(fd, req.data(), req.size(), 0), static_cast<ssize_t>(req.size()));
    std::string answer;
    char buf[512];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<size_t>(n));
    close(fd);
    return answer.substr(0, answer.find("\r\n"));
  };
  // The stamp is the same as in the accepted request below, so only the code can cause the
  // refusal, which must also leave no uid.ini behind.
  EXPECT_EQ(post("/Entry.cgi?service=GET_USBCOUNT&app=pavora&pass=00000&dateTime=0380"),
            "HTTP/1.1 403 Forbidden");
  EXPECT_FALSE(std::filesystem::exists(root / "sysconfig/uid.ini"));
  EXPECT_EQ(post("/Entry.cgi?service=GET_USBCOUNT&app=pavora&pass=40738&dateTime=0380"),
            "HTTP/1.1 200 OK");
  std::ifstream in(root / "sysconfig/uid.ini", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The count is the usb_count set above, and reading in binary lets the comparison cover the CR
  // LF line ends.
  EXPECT_EQ(text, "[t_uid]\r\nTEMP_USBCOUNT=6\r\n");
  EXPECT_EQ(post("/Entry.cgi?service=NOPE"), "HTTP/1.1 404 Not Found");
  // Refused and unknown requests are recorded too, in order of arrival, so the first entry is the
  // one answered with 403.
  EXPECT_EQ(web.Requests().size(), 3u);
  EXPECT_EQ(web.Requests()[0].Service(), "GET_USBCOUNT");
  web.Stop();
  std::filesystem::remove_all(root);
}

}  // namespace
