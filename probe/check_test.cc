// The check sequence with fake sibling libraries (registered under a fake folder) and the
// web-service double: order of calls and requests, the rules of each step, missing libraries
// and exports, and the exact reply.
#include "probe/check.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <set>
#include <vector>

#include "platform/win32/library.h"
#include "platform/win32/localtime.h"
#include "platform/win32/setting.h"
#include "probe/probe_test_env.h"
#include "probe/reply.h"
#include "probe/reply_reader.h"
#include "probe/siblings.h"

namespace {

// Runs the whole check against five fake libraries and a local web service, then compares the
// recorded calls, the requests and the reply. The fake exports are plain functions without state
// of their own, so they take their answers from, and log their calls to, one structure reached
// through a global pointer that the fixture sets. A test changes answers, exports or service
// options, runs the check and inspects the traces. Windows version and local time are pinned,
// which makes the log texts and the ping rule repeatable. The last two tests call helper functions
// directly, without the fixture.
const char kFolder[] = "/fake-probe-folder";

// What the fake siblings answer, and what they were asked.
struct FakeSiblings {
  // The defaults describe an older system with a wireless network, so a plain run takes the older
  // anti-virus pair and asks for the signal level.
  std::string os = "Windows XP Professional", lang = "zh-CN", sp = "Service Pack 3";
  bool browser = true;
  // Divided by 1000 in the check and shown with two decimals: 2394 becomes "2.39 GHz".
  std::int32_t mhz = 2394;
  double memory = 1.5;
  std::int32_t firewall_state = 1, adapters = 2, dhcp = 1, ping = 7;
  std::string def_link = "ADSL";
  bool dns = true;
  std::vector<bool> web = {false, false};  // answers of the first and second CheckWeb
  std::string ie_type = "IE", ie_version = "8.0", ie_proxy = "";
  std::string net = "Realtek", ip = "10.0.0.5", mask = "255.255.255.0", gateway = "10.0.0.1";
  // The two pairs differ on purpose: 4 and 9 against 5 and 0 show in the reply which pair was
  // asked. The second value of a pair is reduced to a flag, so 9 arrives as 1.
  std::int32_t virus = 4, virus_on = 9, virus7 = 5, virus7_on = 0, firewall_set = 1;
  std::string usb_chipset = "Intel", adapter_type = "Ethernet";
  std::string encrypt = "", key_type = "";
  std::string ssid = "HomeNet";
  std::int32_t level = -70;

  std::vector<std::string> calls;
  std::vector<std::string> web_addresses;
  // The browser type that the version query was handed, which shows whether the text travels from
  // one export to the next.
  std::string ie_type_seen;
};
// Points at the running test's answers between SetUp and TearDown and is null otherwise, so the
// fake exports may run only in that span.
FakeSiblings* g = nullptr;

// Writes an export's answer; the probe must hand over every buffer zero-filled.
void Put(char* out, const std::string& s, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    ASSERT_EQ(out[i], '\0') << "buffer of " << size << " bytes not zero-filled at " << i;
  }
  // Room for the NUL is required, so 255 characters are the longest text for a 256-byte buffer. A
  // failed assertion returns from this function alone: the check goes on with an empty buffer and
  // the test is marked as failed.
  ASSERT_LT(s.size(), size);
  std::memcpy(out, s.c_str(), s.size() + 1);
}

// Adds one entry per call. Fakes that receive a number put it into the name, so "CheckDns(0)"
// checks the argument together with the order.
#define REC(name) g->calls.push_back(name)
void FqueryOS(char* o) { REC("queryOS"); Put(o, g->os, 256); }
void FqueryOSL(char* o) { REC("queryOSL"); Put(o, g->lang, 256); }
void FqueryOSSPVersion(char* o) { REC("queryOSSPVersion"); Put(o, g->sp, 256); }
// Called twice in a run: the check ignores the first result and turns the second into the browser
// flag.
bool FisInstallBrowser() { REC("isInstallBrowser"); return g->browser; }
std::int32_t FgetCPUGHZ() { REC("getCPUGHZ"); return g->mhz; }
double FGetMemory() { REC("GetMemory"); return g->memory; }
std::int32_t FgetAdapterCount() { REC("getAdapterCount"); return g->adapters; }
std::int32_t Fnetisconnect() { REC("netisconnect"); return 1; }
std::int32_t FisDHCP() { REC("isDHCP"); return g->dhcp; }
void FgetBrowerDefLink(char* o) { REC("getBrowerDefLink"); Put(o, g->def_link, 256); }
std::int32_t FgetPint() { REC("getPint"); return g->ping; }
bool FCheckDns(std::int32_t f) { REC("CheckDns(" + std::to_string(f) + ")"); return g->dns; }
bool FCheckWeb(const char* a) {
  REC("CheckWeb");
  g->web_addresses.push_back(a);
  return g->web[g->web_addresses.size() - 1];
}
void FgetdefIEtype(char* o) { REC("getdefIEtype"); Put(o, g->ie_type, 256); }
void FgetIEBBLX(const char* t, char* o) {
  REC("getIEBBLX");
  g->ie_type_seen = t;
  Put(o, g->ie_version, 256);
}
void FgetIEDLFWQ(char* o) { REC("getIEDLFWQ"); Put(o, g->ie_proxy, 256); }
void FloadWKXX(char* t, char* i, char* m, char* gw) {
  REC("loadWKXX");
  Put(t, g->net, 256);
  Put(i, g->ip, 17);
  Put(m, g->mask, 17);
  Put(gw, g->gateway, 17);
}
std::int32_t Fgetviruswin7() { REC("getviruswin7"); return g->virus7; }
std::int32_t Fgetvirus() { REC("getvirus"); return g->virus; }
std::int32_t FgetvirusKQwin7() { REC("getvirusKQwin7"); return g->virus7_on; }
std::int32_t FgetvirusKQ() { REC("getvirusKQ"); return g->virus_on; }
std::int32_t FgetFireWallSet() { REC("getFireWallSet"); return g->firewall_set; }
void FgetUSBXPZ(char* o) { REC("getUSBXPZ"); Put(o, g->usb_chipset, 256); }
void FgetAdapterTypeRS(char* o) { REC("getAdapterTypeRS"); Put(o, g->adapter_type, 256); }
// Registered although the check takes its count from the web service. A call would show up in the
// recorded order, and 99 differs from the 3 that the service gives.
std::int32_t FgetUSBCount() { REC("getUSBCount"); return 99; }
void FgetFirewallState(std::int32_t* s) {
  // Records the value before overwriting it, which proves that the check passes in a variable set
  // to 0.
  REC("getFirewallState(" + std::to_string(*s) + ")");
  *s = g->firewall_state;
}
void FGetEncryptWay(char* e, char* k) {
  REC("GetEncryptWay");
  Put(e, g->encrypt, 120);
  Put(k, g->key_type, 100);
}
void Floadssid(char* o) { REC("loadssid"); Put(o, g->ssid, 256); }
void Fwifixh(std::int32_t* l) {
  REC("wifixh(" + std::to_string(*l) + ")");
  *l = g->level;
}
std::int32_t FGetModemSync() { REC("GetModemSync"); return 0; }
// Exports that fill their whole buffer and leave no terminating NUL.
void FqueryOSRunaway(char* o) { std::memset(o, 'r', 256); }
void FloadWKXXRunaway(char* t, char* i, char* m, char* gw) {
  std::memset(t, 'n', 256);
  // 17 bytes fill the address buffers completely. The check then overwrites the last one with a
  // NUL, so 16 nines remain.
  for (char* b : {i, m, gw}) std::memset(b, '9', 17);
}
void FGetEncryptWayRunaway(char* e, char* k) {
  std::memset(e, 'e', 120);
  std::memset(k, 'k', 100);
}
#undef REC

template <typename F>
FARPROC P(F f) {
  // A function pointer may be stored as another type but must be called as its own, so the
  // signature of a fake has to match the type through which the probe calls it.
  return reinterpret_cast<FARPROC>(f);
}

win32::FakeExports UlvaneExports() {
  // Builds a new table on each call, so a test can erase or replace entries without affecting
  // another test.
  return {{"queryOS", P(FqueryOS)},
          {"queryOSL", P(FqueryOSL)},
          {"queryOSSPVersion", P(FqueryOSSPVersion)},
          {"isInstallBrowser", P(FisInstallBrowser)},
          {"getCPUGHZ", P(FgetCPUGHZ)},
          {"GetMemory", P(FGetMemory)},
          {"getAdapterCount", P(FgetAdapterCount)},
          {"netisconnect", P(Fnetisconnect)},
          {"isDHCP", P(FisDHCP)},
          {"getBrowerDefLink", P(FgetBrowerDefLink)},
          {"getPint", P(FgetPint)},
          {"CheckDns", P(FCheckDns)},
          {"CheckWeb", P(FCheckWeb)},
          {"getdefIEtype", P(FgetdefIEtype)},
          {"getIEBBLX", P(FgetIEBBLX)},
          {"getIEDLFWQ", P(FgetIEDLFWQ)},
          {"loadWKXX", P(FloadWKXX)},
          {"getviruswin7", P(Fgetviruswin7)},
          {"getvirus", P(Fgetvirus)},
          {"getvirusKQwin7", P(FgetvirusKQwin7)},
          {"getvirusKQ", P(FgetvirusKQ)},
          {"getFireWallSet", P(FgetFireWallSet)},
          {"getUSBXPZ", P(FgetUSBXPZ)},
          {"getAdapterTypeRS", P(FgetAdapterTypeRS)},
          {"getUSBCount", P(FgetUSBCount)}};
}

// The key under which a fake is registered has to equal the path the probe builds from the folder,
// so registration, removal and the load-order test all use this one function.
std::string Path(const char* lib) { return std::string(kFolder) + "/" + SiblingFileName(lib); }

class Check : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because the fakes registered below reach their answers through this pointer.
    g = &fake_;
    Register(UlvaneExports(), {{"GetModemSync", P(FGetModemSync)}},
             {{"loadssid", P(Floadssid)}, {"wifixh", P(Fwifixh)}},
             {{"GetEncryptWay", P(FGetEncryptWay)}}, {{"getFirewallState", P(FgetFirewallState)}});
    broadband::WebServiceOptions o;
    o.settings_root = root_.path();
    o.usb_count = 3;
    o.netcard_answer = "Intel(R) PRO/1000";
    web_.SetOptions(o);
    ASSERT_TRUE(web_.Start());
    // Two different addresses make the order of the web tests visible. Nothing connects to them,
    // since CheckWeb is a fake that just notes its argument.
    root_.WriteSysIni(web_.BaseUrl(), "WEB_TEST_URL1=http://127.0.0.1:1/a\r\n"
                                      "WEB_TEST_URL2=http://127.0.0.1:2/b\r\n");
    // Version 5.1 falls in class 2, so the ping answer of 7 reaches the reply; a version above 5
    // would force it to 1.
    win32::PinSetting(win32::kWindowsVersion, "5.1");
    // The third number is the day of the week and the fourth the day of the month, so this is 7
    // November 2011, 09:05:03.
    win32::PinLocalTime(SYSTEMTIME{2011, 11, 1, 7, 9, 5, 3, 0});
    libraries_before_ = win32::OpenLibraryCount();
  }
  void TearDown() override {
    // Compares with the number taken at the end of SetUp, so a handle left open by any run of the
    // test is noticed here.
    EXPECT_EQ(win32::OpenLibraryCount(), libraries_before_) << "a library was not freed";
    for (const char* lib : {"Ulvane", "Kestrin", "Morvid", "Tessal", "Quillon"}) {
      win32::UnregisterFakeLibrary(Path(lib));
    }
    // The pins belong to the process, not to the fixture, and would otherwise carry over into
    // later tests.
    win32::PinSetting(win32::kWindowsVersion, std::nullopt);
    win32::PinLocalTime(std::nullopt);
    g = nullptr;
  }
  // Registers the five fakes; an empty table with `drop` set leaves that library unloadable.
  void Register(win32::FakeExports u, win32::FakeExports k, win32::FakeExports m,
                win32::FakeExports t, win32::FakeExports q) {
    // Names and tables are matched by position, so both arrays must keep the order of the
    // parameters.
    const char* names[] = {"Ulvane", "Kestrin", "Morvid", "Tessal", "Quillon"};
    win32::FakeExports* tables[] = {&u, &k, &m, &t, &q};
    for (int i = 0; i < 5; ++i) win32::RegisterFakeLibrary(Path(names[i]), *tables[i]);
  }
  void Drop(const char* lib) { win32::UnregisterFakeLibrary(Path(lib)); }
  void DropExport(const char* lib, const char* name) {
    // Re-register the library without one export.
    win32::FakeExports e;
    // Starts from the full table again, so a second call for the same library brings back the
    // export dropped by the first. The names handled are Ulvane, Morvid and Tessal; any other
    // would be registered with an empty table.
    if (std::string(lib) == "Ulvane") e = UlvaneExports();
    if (std::string(lib) == "Morvid") e = {{"loadssid", P(Floadssid)}, {"wifixh", P(Fwifixh)}};
    if (std::string(lib) == "Tessal") e = {{"GetEncryptWay", P(FGetEncryptWay)}};
    e.erase(name);
    win32::RegisterFakeLibrary(Path(lib), e);
  }

  std::string Run() {
    char reply[kReplyBytes];
    // Filled with a non-zero byte so that a reply without its NUL shows up as trailing z
    // characters. strnlen below keeps the search inside the buffer even then.
    std::memset(reply, 'z', sizeof reply);
    EXPECT_TRUE(RunSystemCheck(reply, kFolder));
    return std::string(reply, strnlen(reply, sizeof reply));
  }
  std::map<std::string, std::string> RunAttributes() {
    auto a = ReadReplyAttributes(Run());
    // Two result attributes, RESULTCODE and RESULT, plus _1 to _40. The count holds for any
    // answers, because an empty value still gets its attribute.
    EXPECT_EQ(a.size(), 42u);
    return a;
  }
  // Compares whole entries, so for an export recorded with its argument the name must include it,
  // as in "wifixh(0)".
  bool Called(const std::string& name) const {
    for (const auto& c : fake_.calls) {
      if (c == name) return true;
    }
    return false;
  }
  std::vector<std::string> Services() const {
    std::vector<std::string> s;
    for (const auto& r : web_.Requests()) s.push_back(r.Service());
    return s;
  }

  FakeSiblings fake_;
  SettingsRoot root_;
  broadband::WebServiceDouble web_{broadband::WebServiceOptions{}};
  int libraries_before_ = 0;
};

TEST_F(Check, CallsAndLogRequestsInTheirOrder) {
  Run();
  // With the default answers isInstallBrowser appears twice by design, CheckWeb twice because the
  // first address fails, and the anti-virus pair is the one for older systems.
  const std::vector<std::string> want_calls = {
      "queryOS", "queryOSL", "queryOSSPVersion", "isInstallBrowser", "getCPUGHZ", "GetMemory",
      "getFirewallState(0)", "getAdapterCount", "netisconnect", "isDHCP", "isInstallBrowser",
      "getBrowerDefLink", "getPint", "CheckDns(0)", "CheckWeb", "CheckWeb", "getdefIEtype",
      "getIEBBLX", "getIEDLFWQ", "loadWKXX", "getvirus", "getvirusKQ", "getFireWallSet",
      "getUSBXPZ", "getAdapterTypeRS", "GetEncryptWay", "loadssid", "wifixh(0)"};
  EXPECT_EQ(fake_.calls, want_calls);
  EXPECT_EQ(fake_.ie_type_seen, "IE");
  EXPECT_EQ(fake_.web_addresses,
            (std::vector<std::string>{"http://127.0.0.1:1/a", "http://127.0.0.1:2/b"}));

  const std::string log = "/Entry.cgi?service=WRITE_LOG&app=pavora&pass=";
  const std::vector<std::string> texts = {
      "****-check-start-2011-11-7_9-5-3-****&datatime=380",
      "check-os-success&datatime=3480",
      "check-os-language-success",
      "--os-service-pack-",
      "--usb-chipset-and-cpu-",
      "--sysytem-memory-",
      "--firewall-state-",
      "-adaptercount-connectionstate-bDhcp-isBrowser-",
      "-defaultconnect-pingdns-web-",
      "-ietype-ievsersion-",
      "-netinfomation-isokvirus-ip-netmask-",
      "",  // GET_USBCOUNT
      "-usbcount-",
      "-get_AdapterType-",
      "-wlan-infomation-"};
  auto reqs = web_.Requests();
  // Fourteen log requests and one USB query make 15. The empty entry at index 11 holds the place
  // of the query, so the indexes of both lists stay in step.
  ASSERT_EQ(reqs.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(reqs[i].method, "POST") << i;
    if (i == 11) {
      EXPECT_EQ(reqs[i].target,
                "/Entry.cgi?service=GET_USBCOUNT&app=pavora&pass=40738&dateTime=0380");
      EXPECT_EQ(reqs[i].body, "");
      continue;
    }
    // A log text goes out twice, at the end of the address and as the body. It is appended
    // unescaped, so "&datatime=380" is part of both.
    EXPECT_EQ(reqs[i].target, log + texts[i]) << i;
    EXPECT_EQ(reqs[i].body, texts[i]) << i;
  }
}

TEST_F(Check, LibrariesLoadedInOrderFromTheFolderAndAllFreed) {
  std::vector<std::string> loads;
  win32::WatchLoads(&loads);
  Run();
  // The watcher writes into a local vector, so it has to be switched off before that vector goes
  // out of scope.
  win32::WatchLoads(nullptr);
  EXPECT_EQ(loads, (std::vector<std::string>{Path("Ulvane"), Path("Kestrin"), Path("Morvid"),
                                             Path("Tessal"), Path("Quillon")}));
  // TearDown checks that every handle was freed.
}

TEST_F(Check, ExactReply) {
  // Level -70 lies between -71 and -67 and gives "Good". The two blanks before _21 mark where the
  // halves of the reply meet: the first ends with a blank and the second begins with one.
  EXPECT_EQ(Run(),
            "<ValueObject RESULTCODE='0' RESULT='success'"
            " _1='Windows XP Professional' _2='zh-CN' _3='Service Pack 3' _4='Intel'"
            " _5='3\xB8\xF6' _6='2.39 GHz' _7='1.50 GB' _8='1' _9='1' _10='4' _11='1' _12='2'"
            " _13='0' _14='1' _15='Realtek' _16='Ethernet' _17='1' _18='10.0.0.5'"
            " _19='255.255.255.0' _20='10.0.0.1' "
            " _21='Good' _22='' _23='' _24='\xCA\xC7' _25='' _26='' _27='' _28='' _29=''"
            " _30='' _31='' _32='' _33='1' _34='IE' _35='8.0' _36='' _37='ADSL'"
            " _38='7' _39='1' _40='0' />");
}

TEST_F(Check, EmptyTextsAndZeroes) {
  fake_ = FakeSiblings{};
  fake_.os = fake_.lang = fake_.sp = fake_.def_link = fake_.ie_type = fake_.ie_version = "";
  fake_.net = fake_.ip = fake_.mask = fake_.gateway = fake_.usb_chipset = "";
  fake_.adapter_type = fake_.ssid = "";
  fake_.browser = fake_.dns = false;
  fake_.mhz = 0;
  fake_.memory = 0;
  fake_.firewall_state = fake_.adapters = fake_.dhcp = fake_.ping = 0;
  fake_.virus = fake_.virus_on = fake_.firewall_set = 0;
  fake_.level = 0;
  auto o = web_.Options();
  // No count is set and the new settings folder holds none, so the query finds nothing and the
  // text becomes 0 with the counting word.
  o.usb_count.reset();
  web_.SetOptions(o);
  EXPECT_EQ(Run(),
            "<ValueObject RESULTCODE='0' RESULT='success'"
            " _1='' _2='' _3='' _4='' _5='0\xB8\xF6' _6='0.00 GHz' _7='0.00 GB' _8='0' _9='0'"
            " _10='0' _11='0' _12='0' _13='0' _14='0' _15='' _16='' _17='0' _18='' _19=''"
            " _20='' "
            " _21='' _22='' _23='' _24='\xB7\xF1' _25='' _26='' _27='' _28='' _29='' _30=''"
            " _31='' _32='' _33='0' _34='' _35='' _36='' _37='' _38='0' _39='0' _40='0' />");
  EXPECT_TRUE(Called("wifixh(0)"));  // an empty name still asks for the level
}

TEST_F(Check, FullLengthTextsKeepTheElementWhole) {
  // The lengths here are the longest that fit with a NUL: 255 for buffers of 256 bytes, 16 for 17,
  // 119 for 120 and 99 for 100.
  std::string t255(255, 'w');
  fake_.os = fake_.lang = fake_.sp = fake_.def_link = fake_.ie_type = fake_.ie_version = t255;
  fake_.ie_proxy = fake_.net = fake_.usb_chipset = fake_.adapter_type = t255;
  fake_.ip = fake_.mask = fake_.gateway = std::string(16, '9');
  fake_.encrypt = std::string(119, 'e');
  fake_.key_type = std::string(99, 'k');
  std::string reply = Run();
  EXPECT_LE(reply.size(), kReplyBytes - 1);
  auto a = ReadReplyAttributes(reply);
  ASSERT_EQ(a.size(), 42u);
  EXPECT_EQ(a["_18"], std::string(16, '9'));
  // The key type is not empty, so this word replaces the adapter type of 255 characters before the
  // reply is laid out.
  EXPECT_EQ(a["_16"], "WLAN");
  EXPECT_EQ(a["_35"].size(), a["_34"].size());
  EXPECT_EQ(a["_1"].size(), a["_15"].size());
  EXPECT_EQ(a["_1"], std::string(a["_1"].size(), 'w'));

  // Byte for byte: each half keeps its fixed text and short values whole and fits 1023 bytes by
  // cutting its long values to one common length (162 in the first half, 163 in the second).
  const std::string w1(162, 'w'), w2(163, 'w');
  // Everything except the five long values takes 210 bytes. 210 + 5 * 162 = 1020 fits into 1023,
  // while 163 for each would give 1025.
  const std::string first =
      " _1='" + w1 + "' _2='" + w1 + "' _3='" + w1 + "' _4='" + w1 +
      "' _5='3\xB8\xF6' _6='2.39 GHz' _7='1.50 GB' _8='1' _9='1' _10='4' _11='1' _12='2'"
      " _13='0' _14='1' _15='" + w1 + "' _16='WLAN' _17='1' _18='9999999999999999'"
      " _19='9999999999999999' _20='9999999999999999' ";
  // Here 371 bytes are taken before the four long values, including the encryption texts of 119
  // and 99 characters, which stay whole. 371 + 4 * 163 = 1023 uses the limit exactly.
  const std::string second =
      " _21='Good' _22='" + std::string(119, 'e') + "' _23='" + std::string(99, 'k') +
      "' _24='\xCA\xC7' _25='' _26='' _27='' _28='' _29='' _30='' _31='' _32='' _33='1' _34='" +
      w2 + "' _35='" + w2 + "' _36='" + w2 + "' _37='" + w2 + "' _38='7' _39='1' _40='0' />";
  EXPECT_EQ(reply, "<ValueObject RESULTCODE='0' RESULT='success'" + first + second);
  EXPECT_LE(first.size(), kReplyHalfBytes - 1);
  EXPECT_LE(second.size(), kReplyHalfBytes - 1);
}

// Whether the check opened clientconfig/default.xml under the working folder, seen through
// inotify: the check uses nothing of the file, so its open is the only trace of the load.
class XmlOpenWatch {
 public:
  // The order matters: the file must exist before it can be watched, and it is written before the
  // watch starts so that its own creation is not counted. The working folder changes because the
  // check opens the file by a relative path; the old one is saved first.
  explicit XmlOpenWatch(const std::filesystem::path& folder) : old_cwd_(std::filesystem::current_path()) {
    std::filesystem::create_directories(folder / "clientconfig");
    std::ofstream(folder / "clientconfig/default.xml") << "<?xml version=\"1.0\"?><c/>";
    std::filesystem::current_path(folder);
    // Non-blocking, so that reading an empty queue returns at once and ends the loop in Opened
    // instead of waiting for an event.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(fd_, "clientconfig/default.xml", IN_OPEN);
  }
  ~XmlOpenWatch() {
    // Closing the descriptor also removes its watch. The working folder is shared by the whole
    // process and has to be put back for later tests.
    close(fd_);
    std::filesystem::current_path(old_cwd_);
  }
  // True when the file was opened since the last call.
  bool Opened() {
    // The kernel writes inotify_event records into this buffer, hence the alignment. Reading until
    // nothing is left empties the queue, so the next call reports new opens alone.
    alignas(inotify_event) char buf[4096];
    bool opened = false;
    while (read(fd_, buf, sizeof buf) > 0) opened = true;
    return opened;
  }

 private:
  std::filesystem::path old_cwd_;
  int fd_ = -1;
};

TEST_F(Check, AntivirusPairAndXmlChoiceFollowTheSystemName) {
  XmlOpenWatch xml(std::filesystem::path(root_.path()) / "work");
  // The name must start with "Windows 7" or "Windows Vista" in exactly this case: "My Windows 7"
  // and "windows 7" therefore count as older systems, and so does an empty name.
  struct Case {
    const char* os;
    bool win7;
  } cases[] = {{"Windows 7 Professional", true}, {"Windows Vista Home", true},
               {"Windows XP Professional", false}, {"My Windows 7", false},
               {"windows 7", false}, {"", false}};
  for (const Case& c : cases) {
    fake_.calls.clear();
    fake_.web_addresses.clear();
    fake_.os = c.os;
    auto a = RunAttributes();
    EXPECT_EQ(Called("getviruswin7"), c.win7) << c.os;
    EXPECT_EQ(Called("getvirusKQwin7"), c.win7) << c.os;
    EXPECT_EQ(Called("getvirus"), !c.win7) << c.os;
    EXPECT_EQ(a["_10"], c.win7 ? "5" : "4") << c.os;
    EXPECT_EQ(a["_11"], c.win7 ? "0" : "1") << c.os;
    // Asked once per case, which also clears the events, so an open in one case cannot be mistaken
    // for one in the next.
    EXPECT_EQ(xml.Opened(), !c.win7) << c.os;
  }
}

TEST_F(Check, WebTestAndPingRule) {
  // Ping keeps the library's 7 unless a web test succeeds or the version class is 3. So 5.1
  // without web gives 7, 6.1 without web gives 1, and "bad" falls into class 2 and gives 7. A
  // success at the first address saves the second try.
  struct Case {
    const char* version;
    bool first, second;
    int tries;
    const char* flag;
    const char* ping;
  } cases[] = {{"5.1", false, false, 2, "0", "7"}, {"6.1", false, false, 2, "0", "1"},
               {"5.1", true, false, 1, "1", "1"},  {"5.1", false, true, 2, "1", "1"},
               {"5.0", false, false, 2, "0", "7"}, {"bad", false, false, 2, "0", "7"}};
  for (const Case& c : cases) {
    fake_.web = {c.first, c.second};
    // The length of this list is the number of tries compared below, so it starts empty for each
    // case.
    fake_.web_addresses.clear();
    win32::PinSetting(win32::kWindowsVersion, c.version);
    auto a = RunAttributes();
    EXPECT_EQ(static_cast<int>(fake_.web_addresses.size()), c.tries) << c.version;
    // The web result is reported twice, as _13 and again as _40.
    EXPECT_EQ(a["_13"], c.flag) << c.version;
    EXPECT_EQ(a["_40"], c.flag) << c.version;
    EXPECT_EQ(a["_38"], c.ping) << c.version << c.first << c.second;
  }
}

TEST_F(Check, AdapterCountAndPresence) {
  // The count is passed on as it came, even -1, but presence requires more than 0: -1 gives "-1"
  // and "0".
  for (auto [count, want12, want14] : {std::tuple{0, "0", "0"}, std::tuple{2, "2", "1"},
                                       std::tuple{-1, "-1", "0"}}) {
    fake_.adapters = count;
    auto a = RunAttributes();
    EXPECT_EQ(a["_12"], want12);
    EXPECT_EQ(a["_14"], want14);
  }
}

TEST_F(Check, SignalWords) {
  // The limits themselves belong to no range: -90, -81 and -71 give no word, nor does anything
  // from -67 to -57. Zero is handled before the ranges, otherwise it would count as "Very Good"
  // like 5.
  struct Case {
    std::int32_t level;
    const char* word;
  } cases[] = {{0, ""},           {-95, "No Signal"}, {-100, ""},        {-91, "No Signal"},
               {-90, ""},         {-85, "Very Low"},  {-81, ""},         {-75, "Low"},
               {-71, ""},         {-70, "Good"},      {-67, ""},         {-60, ""},
               {-57, ""},         {-56, "Very Good"}, {-40, "Very Good"}, {5, "Very Good"}};
  for (const Case& c : cases) EXPECT_STREQ(SignalWord(c.level), c.word) << c.level;
  fake_.level = -85;
  EXPECT_EQ(RunAttributes()["_21"], "Very Low");
}

TEST_F(Check, WirelessNameDecidesTheLevelQuery) {
  // Both words stand for "no network": the level is not asked for, and the signal word stays
  // empty.
  for (const char* ssid : {"(null)", "Err"}) {
    fake_.calls.clear();
    fake_.ssid = ssid;
    auto a = RunAttributes();
    EXPECT_FALSE(Called("wifixh(0)")) << ssid;
    EXPECT_EQ(a["_21"], "") << ssid;
    EXPECT_EQ(a["_24"], "\xB7\xF1") << ssid;
  }
  fake_.calls.clear();
  // An empty name differs from those two words. The level is still queried and yields "Good",
  // while the answer about the wireless network is no, because that depends on the name being
  // non-empty.
  fake_.ssid = "";
  auto a = RunAttributes();
  EXPECT_TRUE(Called("wifixh(0)"));
  EXPECT_EQ(a["_24"], "\xB7\xF1");
  EXPECT_EQ(a["_21"], "Good");

  fake_.calls.clear();
  fake_.ssid = "HomeNet";
  // Without the export the name keeps its initial "Err", so the result is the same as for a
  // library that reports it.
  DropExport("Morvid", "loadssid");
  a = RunAttributes();
  EXPECT_FALSE(Called("wifixh(0)"));
  EXPECT_EQ(a["_21"], "");
  EXPECT_EQ(a["_24"], "\xB7\xF1");

  fake_.calls.clear();
  DropExport("Morvid", "wifixh");  // name present, level query missing: level stays 0
  a = RunAttributes();
  EXPECT_TRUE(Called("loadssid"));
  EXPECT_EQ(a["_21"], "");
  EXPECT_EQ(a["_24"], "\xCA\xC7");
}

TEST_F(Check, EncryptionOverridesTheAdapterType) {
  fake_.encrypt = "WPA2-PSK";
  fake_.key_type = "AES";
  auto a = RunAttributes();
  EXPECT_EQ(a["_16"], "WLAN");
  EXPECT_EQ(a["_22"], "WPA2-PSK");
  EXPECT_EQ(a["_23"], "AES");
  // The key type alone decides: the encryption text is still set, yet the adapter type stays
  // "Ethernet".
  fake_.key_type = "";
  EXPECT_EQ(RunAttributes()["_16"], "Ethernet");
  fake_.key_type = "AES";
  // With the export gone its two buffers stay zero-filled, so the key type set above does not
  // reach the check and the override does not apply.
  DropExport("Tessal", "GetEncryptWay");
  a = RunAttributes();
  EXPECT_EQ(a["_16"], "Ethernet");
  EXPECT_EQ(a["_22"], "");
}

TEST_F(Check, NetworkCardFallback) {
  Run();
  auto before = Services();
  EXPECT_EQ(std::count(before.begin(), before.end(), "SYSGETNETCARDINFO"), 0);

  web_.ClearRequests();
  // The word is searched for anywhere in the text, so an error message around it also triggers the
  // fallback.
  fake_.net = "err: GetAdapterName failed";
  auto a = RunAttributes();
  auto s = Services();
  // The usual 15 requests plus the network-card request, which is sent after the last log line and
  // is therefore at the end.
  ASSERT_EQ(s.size(), 16u);
  EXPECT_EQ(s.back(), "SYSGETNETCARDINFO");
  EXPECT_EQ(std::count(s.begin(), s.end(), "SYSGETNETCARDINFO"), 1);
  EXPECT_EQ(web_.Requests().back().target, "/Entry.cgi?service=SYSGETNETCARDINFO&app=pavora");
  EXPECT_EQ(web_.Requests().back().body, "");
  EXPECT_EQ(a["_15"], "Intel(R) PRO/1000");

  // A long answer is cut to the 255 characters of the field, a failed one empties it.
  auto o = web_.Options();
  o.netcard_answer = std::string(1000, 'c');
  web_.SetOptions(o);
  EXPECT_EQ(RunAttributes()["_15"], std::string(255, 'c'));
  // A quote and markup characters would break the element if written as they are; the attribute
  // read back must equal the original text.
  o.netcard_answer = "it's <b>&";
  web_.SetOptions(o);
  EXPECT_EQ(RunAttributes()["_15"], "it's <b>&");
  o.status = 500;
  web_.SetOptions(o);
  EXPECT_EQ(RunAttributes()["_15"], "");
}

TEST_F(Check, MissingLibrariesDeliverNothingAndTheCheckGoesOn) {
  // With no library loaded the exports are null, so the check falls back to empty texts and zeroes
  // without a single call.
  for (const char* lib : {"Ulvane", "Kestrin", "Morvid", "Tessal", "Quillon"}) Drop(lib);
  auto a = RunAttributes();
  EXPECT_TRUE(fake_.calls.empty());
  EXPECT_EQ(a["_1"], "");
  EXPECT_EQ(a["_6"], "0.00 GHz");
  EXPECT_EQ(a["_5"], "3\xB8\xF6");  // the web service still counts
  EXPECT_EQ(a["_24"], "\xB7\xF1");
  EXPECT_EQ(a["_38"], "0");
  EXPECT_EQ(a["RESULTCODE"], "0");
  EXPECT_EQ(a["RESULT"], "success");
  // The number equals that of a complete run: a step still sends its log line when it delivered
  // nothing.
  EXPECT_EQ(web_.Requests().size(), 15u);
}

TEST_F(Check, MissingExportsOfUlvaneAreSkipped) {
  DropExport("Ulvane", "queryOS");
  DropExport("Ulvane", "CheckWeb");  // DropExport re-registers: both gone would need one table
  // One table without four exports is registered in a single step, which replaces whatever the two
  // calls above left behind.
  win32::FakeExports u = UlvaneExports();
  u.erase("queryOS");
  u.erase("CheckWeb");
  u.erase("loadWKXX");
  u.erase("getdefIEtype");
  win32::RegisterFakeLibrary(Path("Ulvane"), u);
  // A marker that tells two cases apart: it would survive if the version export were not called,
  // whereas a call with an empty type overwrites it.
  fake_.ie_type_seen = "not called";
  auto a = RunAttributes();
  EXPECT_EQ(fake_.ie_type_seen, "");  // the version query still gets an empty browser type
  EXPECT_EQ(a["_34"], "");
  EXPECT_EQ(a["_35"], "8.0");
  EXPECT_EQ(a["_1"], "");
  EXPECT_EQ(a["_13"], "0");
  EXPECT_EQ(a["_15"], "");
  EXPECT_EQ(a["_2"], "zh-CN");
  EXPECT_TRUE(Called("getvirus"));  // an empty name is not a new Windows
}

TEST_F(Check, BuffersAreTerminatedAfterEachExport) {
  // These fakes fill their buffers to the last byte, so the texts end properly only because the
  // check sets that byte to NUL after the call. The name can thus have 255 characters at most, and
  // the reply may shorten it further to fit its half.
  win32::FakeExports u = UlvaneExports();
  u["queryOS"] = P(FqueryOSRunaway);
  u["loadWKXX"] = P(FloadWKXXRunaway);
  win32::RegisterFakeLibrary(Path("Ulvane"), u);
  win32::RegisterFakeLibrary(Path("Tessal"), {{"GetEncryptWay", P(FGetEncryptWayRunaway)}});
  auto a = RunAttributes();
  EXPECT_EQ(a["_1"], std::string(a["_1"].size(), 'r'));
  EXPECT_LE(a["_1"].size(), 255u);
  EXPECT_EQ(a["_18"], std::string(16, '9'));
  EXPECT_EQ(a["_19"], std::string(16, '9'));
  EXPECT_EQ(a["_23"].substr(0, 1), "k");
  EXPECT_LE(a["_23"].size(), 99u);
  EXPECT_LE(a["_22"].size(), 119u);
}

TEST_F(Check, UnreachableServiceStillCompletes) {
  // Every request now fails and answers empty. The check does not look at the result of a log
  // request, so the values from the libraries still arrive.
  web_.Stop();
  auto a = RunAttributes();
  EXPECT_EQ(a["_1"], "Windows XP Professional");
  // Without sys.ini the addresses have no host and cannot be opened. The count file is still
  // consulted but holds no number, which gives 0.
  root_.Remove("sysconfig/sys.ini");  // no prefix at all
  a = RunAttributes();
  EXPECT_EQ(a["_5"], "0\xB8\xF6");
}

TEST(StartText, Format) {
  // Numbers are written without leading zeros, and the third field, the day of the week, does not
  // appear: day 7 is printed, not 1.
  EXPECT_EQ(StartLogText(SYSTEMTIME{2011, 11, 1, 7, 9, 5, 3, 0}),
            "****-check-start-2011-11-7_9-5-3-****&datatime=380");
  EXPECT_EQ(StartLogText(SYSTEMTIME{2026, 12, 1, 31, 23, 59, 59, 999}),
            "****-check-start-2026-12-31_23-59-59-****&datatime=380");
}

TEST(OsClass, FromTheVersion) {
  // Class 1 is 5.0 alone and class 3 begins at 6.0; 4.0 shares class 2 with 5.1 and 5.2. Texts
  // that do not parse leave a zeroed version, which is neither 5.0 nor above 5 and so lands in
  // class 2 as well.
  struct Case {
    const char* version;
    int want;
  } cases[] = {{"5.0", 1}, {"5.1", 2}, {"5.2", 2}, {"4.0", 2}, {"6.0", 3},
               {"6.1", 3}, {"10.0", 3}, {"garbage", 2}, {"", 2}};
  for (const Case& c : cases) {
    win32::PinSetting(win32::kWindowsVersion, c.version);
    EXPECT_EQ(GetOsClass(), c.want) << c.version;
  }
  // This test has no fixture to undo the pin, so it does so itself.
  win32::PinSetting(win32::kWindowsVersion, std::nullopt);
}

}  // namespace
