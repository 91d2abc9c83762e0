// libDorvex.so as the host uses it: dlopen, dlsym of "Dorvex", a call with a UTF-16 buffer.
// The library carries its own copy of the settings layer, so everything is configured through
// the environment: the settings root, the sibling doubles' profile, the Windows version.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/broadband/web_service.h"
#include "platform/pb/text/utf.h"

namespace {

using DorvexFn = bool (*)(char16_t*, std::int32_t);

const char kProfile[] =
    "queryOS=Windows XP Professional\n"
    "queryOSL=中文(简体)\n"
    "queryOSSPVersion=Service Pack 3\n"
    "isInstallBrowser=1\n"
    "getCPUGHZ=2395\n"
    "GetMemory=2\n"
    "getAdapterCount=1\n"
    "netisconnect=1\n"
    "isDHCP=0\n"
    "getBrowerDefLink=宽带连接\n"
    "getPint=0\n"
    "CheckDns=1\n"
    "CheckWeb=probe\n"
    "getdefIEtype=IE\n"
    "getIEBBLX=6.0\n"
    "getIEDLFWQ=\n"
    "loadWKXX=Realtek RTL8139 O'Brien & <Co>\n"
    "loadWKXX.ip=192.168.1.10\n"
    "loadWKXX.mask=255.255.255.0\n"
    "loadWKXX.gateway=192.168.1.1\n"
    "getvirus=1\n"
    "getvirusKQ=1\n"
    "getFireWallSet=1\n"
    "getUSBXPZ=Intel 82801\n"
    "getAdapterTypeRS=Ethernet\n"
    "loadssid=(null)\n"
    "wifixh=0\n"
    "GetEncryptWay=\n"
    "GetEncryptWay.keytype=\n"
    "getFirewallState=1\n";

const char kWantReply[] =
    "<ValueObject RESULTCODE='0' RESULT='success'"
    " _1='Windows XP Professional' _2='中文(简体)' _3='Service Pack 3' _4='Intel 82801'"
    " _5='3个' _6='2.40 GHz' _7='2.00 GB' _8='1' _9='1' _10='1' _11='1' _12='1' _13='1'"
    " _14='1' _15='Realtek RTL8139 O&apos;Brien &amp; &lt;Co&gt;' _16='Ethernet' _17='0'"
    " _18='192.168.1.10' _19='255.255.255.0' _20='192.168.1.1' "
    " _21='' _22='' _23='' _24='否' _25='' _26='' _27='' _28='' _29='' _30='' _31='' _32=''"
    " _33='1' _34='IE' _35='6.0' _36='' _37='宽带连接' _38='1' _39='1' _40='1' />";

class DorvexExport : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("dorvex_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "sysconfig");
    broadband::WebServiceOptions o;
    o.settings_root = root_.string();
    o.usb_count = 3;
    web_.SetOptions(o);
    ASSERT_TRUE(web_.Start());
    std::ofstream(root_ / "sysconfig/sys.ini", std::ios::binary)
        << "[t_url]\r\nCGI_URL_HEADER=" << web_.BaseUrl() << "\r\n[t_probe]\r\nWEB_TEST_URL1="
        << web_.BaseUrl() << "/\r\nWEB_TEST_URL2=" << web_.BaseUrl() << "/\r\n";
    std::ofstream(root_ / "profile.txt", std::ios::binary) << kProfile;
    setenv("DORVEX_SETTINGS_ROOT", root_.c_str(), 1);
    setenv("DORVEX_BROADBAND_PROFILE", (root_ / "profile.txt").c_str(), 1);
    setenv("DORVEX_WINDOWS_VERSION", "5.1", 1);
    unsetenv("DORVEX_ANSI_CODEPAGE");
    handle_ = dlopen(DORVEX_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    dorvex_ = reinterpret_cast<DorvexFn>(dlsym(handle_, "Dorvex"));
    ASSERT_NE(dorvex_, nullptr);
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
    unsetenv("DORVEX_SETTINGS_ROOT");
    unsetenv("DORVEX_BROADBAND_PROFILE");
    unsetenv("DORVEX_WINDOWS_VERSION");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::filesystem::path root_;
  broadband::WebServiceDouble web_{broadband::WebServiceOptions{}};
  void* handle_ = nullptr;
  DorvexFn dorvex_ = nullptr;
};

TEST_F(DorvexExport, ReplyInUtf16AsTheHostReadsIt) {
  char16_t out[4096];
  std::fill(std::begin(out), std::end(out), u'#');
  ASSERT_TRUE(dorvex_(out, 4096));
  EXPECT_EQ(pb::Utf16ToUtf8(out), kWantReply);
  EXPECT_EQ(web_.Requests().size(), 15u);  // 14 log requests and the USB count
  // Repeated calls are independent and give the same reply.
  char16_t again[4096] = {};
  ASSERT_TRUE(dorvex_(again, 4096));
  EXPECT_EQ(std::u16string(again), std::u16string(out));
}

// A host that unloads the library and loads it again: the second life starts clean (the
// siblings released at the unload are loaded anew) and answers the same.
TEST_F(DorvexExport, UnloadAndReloadAnswersTheSame) {
  char16_t out[4096] = {};
  ASSERT_TRUE(dorvex_(out, 4096));
  ASSERT_EQ(dlclose(handle_), 0);
  handle_ = dlopen(DORVEX_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle_, nullptr) << dlerror();
  dorvex_ = reinterpret_cast<DorvexFn>(dlsym(handle_, "Dorvex"));
  ASSERT_NE(dorvex_, nullptr);
  char16_t again[4096] = {};
  ASSERT_TRUE(dorvex_(again, 4096));
  EXPECT_EQ(pb::Utf16ToUtf8(again), kWantReply);
  EXPECT_EQ(web_.Requests().size(), 30u);
}

// Hosts may call from several threads at once; each call is independent of the others.
TEST_F(DorvexExport, CallsFromSeveralThreadsAtOnceEachGetTheWholeReply) {
  constexpr int kThreads = 4, kCalls = 3;
  std::vector<std::string> replies(kThreads * kCalls);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int c = 0; c < kCalls; ++c) {
        std::vector<char16_t> out(4096, u'#');
        if (dorvex_(out.data(), 4096)) replies[t * kCalls + c] = pb::Utf16ToUtf8(out.data());
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const std::string& r : replies) EXPECT_EQ(r, kWantReply);
  EXPECT_EQ(web_.Requests().size(), 15u * kThreads * kCalls);
}

TEST_F(DorvexExport, ShortBufferGetsTheBeginningAndANul) {
  char16_t out[16];
  std::fill(std::begin(out), std::end(out), u'#');
  ASSERT_TRUE(dorvex_(out, 10));
  EXPECT_EQ(std::u16string(out), u"<ValueObj");
  EXPECT_EQ(out[10], u'#');  // nothing past the capacity
  ASSERT_TRUE(dorvex_(out, 1));
  EXPECT_EQ(out[0], u'\0');
  EXPECT_EQ(out[1], u'V');
}

TEST_F(DorvexExport, NoBufferOrNoCapacityWritesNothing) {
  char16_t out[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_FALSE(dorvex_(out, 0));
  EXPECT_FALSE(dorvex_(out, -5));
  EXPECT_FALSE(dorvex_(nullptr, 4096));
  EXPECT_EQ(out[0], u'#');
  EXPECT_TRUE(web_.Requests().empty());  // no check ran
}

TEST_F(DorvexExport, ExportsOnlyDorvex) {
  for (const char* name : {"RunSystemCheck", "GetOsClass", "SendCgiRequest", "LoadLibraryA",
                           "GetPrivateProfileStringA", "MultiByteToWideChar", "theApp"}) {
    EXPECT_EQ(dlsym(handle_, name), nullptr) << name;
  }
  std::string cmd = std::string("nm -D --defined-only ") + DORVEX_PROBE_LIBRARY;
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[512];
  std::vector<std::string> symbols;
  while (std::fgets(line, sizeof line, p)) {
    std::string s = line;
    std::string name = s.substr(s.rfind(' ') + 1);
    name.erase(name.find_last_not_of("\r\n") + 1);
    symbols.push_back(name);
  }
  pclose(p);
  EXPECT_EQ(symbols, std::vector<std::string>{"Dorvex"});
}

// The siblings are looked for only in the folder the library itself was loaded from, never on
// the search path, so that a file planted elsewhere cannot stand in for one: a copy of the
// library alone in a folder finds none of them, although the siblings of the build's own copy
// are within this process's reach.
TEST_F(DorvexExport, SiblingsAreLoadedOnlyFromTheLibrarysOwnFolder) {
  std::filesystem::path lone = root_ / "lone";
  std::filesystem::create_directories(lone);
  std::filesystem::copy_file(DORVEX_PROBE_LIBRARY, lone / "libDorvex.so");
  void* h = dlopen((lone / "libDorvex.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  auto fn = reinterpret_cast<DorvexFn>(dlsym(h, "Dorvex"));
  ASSERT_NE(fn, nullptr);
  char16_t out[4096] = {};
  ASSERT_TRUE(fn(out, 4096));
  std::string reply = pb::Utf16ToUtf8(out);
  EXPECT_NE(reply.find(" _1='' "), std::string::npos) << reply;
  EXPECT_NE(reply.find(" _5='3个' "), std::string::npos) << reply;
  dlclose(h);
}

// Another module that defines "Dorvex" loaded globally before this one (here a second copy of
// the library, alone in a folder of its own): the siblings still come from this library's folder,
// never from the other module's.
TEST_F(DorvexExport, AGloballyLoadedForeignCopyDoesNotChooseTheSiblingsFolder) {
  dlclose(handle_);
  handle_ = nullptr;
  std::filesystem::path foreign = root_ / "foreign";
  std::filesystem::create_directories(foreign);
  std::filesystem::copy_file(DORVEX_PROBE_LIBRARY, foreign / "libDorvex.so");
  void* other = dlopen((foreign / "libDorvex.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(other, nullptr) << dlerror();
  handle_ = dlopen(DORVEX_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle_, nullptr) << dlerror();
  auto fn = reinterpret_cast<DorvexFn>(dlsym(handle_, "Dorvex"));
  ASSERT_NE(fn, nullptr);
  ASSERT_NE(reinterpret_cast<void*>(fn), dlsym(other, "Dorvex"));
  char16_t out[4096] = {};
  ASSERT_TRUE(fn(out, 4096));
  EXPECT_EQ(pb::Utf16ToUtf8(out), kWantReply);
  dlclose(handle_);
  handle_ = nullptr;
  dlclose(other);
}

// A host that loads the library by a relative name and then changes its working folder: the
// siblings still come from the folder the library was loaded from.
TEST_F(DorvexExport, RelativeLoadThenFolderChangeStillFindsTheSiblings) {
  const std::filesystem::path lib = DORVEX_PROBE_LIBRARY;
  std::filesystem::path copy = root_ / "copy";
  std::filesystem::create_directories(copy);
  std::filesystem::create_directories(root_ / "elsewhere");
  for (const char* name : {"libDorvex.so", "libUlvane.so", "libKestrin.so", "libMorvid.so",
                           "libTessal.so", "libQuillon.so"}) {
    std::filesystem::copy_file(lib.parent_path() / name, copy / name);
  }
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(root_);
  void* h = dlopen("copy/libDorvex.so", RTLD_NOW | RTLD_LOCAL);
  std::filesystem::current_path(root_ / "elsewhere");
  ASSERT_NE(h, nullptr) << dlerror();
  auto fn = reinterpret_cast<DorvexFn>(dlsym(h, "Dorvex"));
  ASSERT_NE(fn, nullptr);
  char16_t out[4096] = {};
  bool ok = fn(out, 4096);
  std::filesystem::current_path(cwd);
  dlclose(h);
  ASSERT_TRUE(ok);
  EXPECT_EQ(pb::Utf16ToUtf8(out), kWantReply);
}

}  // namespace
