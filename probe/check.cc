// The check sequence. The order of calls and log requests is the host's contract: its web
// service reads the log lines as progress, so every step ends with its log text even when the
// step delivered nothing. Each export is tested before it is called (a missing library or
// export leaves its fields empty or 0), every buffer is zero-filled right before the call and
// terminated right after it, since an export writes into it without knowing its size.
#include "probe/check.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "probe/cgi_request.h"
#include "probe/reply.h"
#include "probe/settings.h"
#include "probe/siblings.h"
#include "probe/xml_use.h"
#include "platform/win32/version.h"

namespace {

// The probe's own words, in code page 936: 个 (counting word), 是 (yes), 否 (no).
constexpr char kCountWord[] = "\xB8\xF6";
constexpr char kYes[] = "\xCA\xC7";
constexpr char kNo[] = "\xB7\xF1";

template <size_t N>
struct Text {
  char buf[N] = {};  // zero from the start too: a buffer may be passed on unfilled
  // Zero-fills; called right before each export that writes into the buffer.
  char* Fresh() {
    std::memset(buf, 0, N);
    return buf;
  }
  // The text the export left, never running past the buffer.
  std::string Str() {
    buf[N - 1] = '\0';
    return buf;
  }
};

using Text256 = Text<broadband::kTextBytes>;
using Text17 = Text<broadband::kShortTextBytes>;

// fn(args...) when the export exists, else `fallback`.
template <typename Fn, typename... A>
auto CallOr(Fn fn, decltype(fn(std::declval<A>()...)) fallback, A... args) {
  return fn != nullptr ? fn(args...) : fallback;
}

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

class Logger {
 public:
  Logger(const char* prefix, const ProbeSettings& settings)
      : base_(std::string(prefix) + "/Entry.cgi?service=WRITE_LOG&app=pavora&pass="),
        settings_(settings) {}
  void Log(const std::string& text) const {
    std::string url = base_ + text;
    SendCgiRequest(url.c_str(), text.c_str(), settings_);
  }

 private:
  const std::string base_;
  const ProbeSettings& settings_;
};

}  // namespace

int GetOsClass() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) {
    info = OSVERSIONINFOA{};
  }
  if (info.dwMajorVersion == 5 && info.dwMinorVersion == 0) return 1;
  if (info.dwMajorVersion > 5) return 3;
  return 2;
}

const char* SignalWord(std::int32_t level) {
  if (level == 0) return "";
  if (level > -100 && level < -90) return "No Signal";
  if (level > -90 && level < -81) return "Very Low";
  if (level > -81 && level < -71) return "Low";
  if (level > -71 && level < -67) return "Good";
  if (level > -57) return "Very Good";
  return "";
}

std::string StartLogText(const SYSTEMTIME& t) {
  char buf[100] = {};
  std::snprintf(buf, sizeof buf, "****-check-start-%d-%d-%d_%d-%d-%d-****", t.wYear, t.wMonth,
                t.wDay, t.wHour, t.wMinute, t.wSecond);
  std::string text = buf;
  text += "&datatime=380";
  return text;
}

bool RunSystemCheck(char* reply, const std::string& library_folder) {
  SiblingLibraries libs(library_folder);
  const SiblingExports& x = libs.exports();
  const ProbeSettings settings = LoadProbeSettings();
  ProbeFindings f;

  char prefix[1024] = {};
  ReadUrlSetting("CGI_URL_HEADER", prefix);
  const Logger log(prefix, settings);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  log.Log(StartLogText(now));

  Text256 t;
  // 1-3: operating system
  if (x.queryOS) x.queryOS(t.Fresh());
  f.os_name = x.queryOS ? t.Str() : "";
  log.Log("check-os-success&datatime=3480");
  if (x.queryOSL) x.queryOSL(t.Fresh());
  f.os_language = x.queryOSL ? t.Str() : "";
  log.Log("check-os-language-success");
  if (x.queryOSSPVersion) x.queryOSSPVersion(t.Fresh());
  f.service_pack = x.queryOSSPVersion ? t.Str() : "";
  log.Log("--os-service-pack-");

  // 4-6: processor, memory, firewall state
  if (x.isInstallBrowser) x.isInstallBrowser();
  f.cpu_ghz = CallOr(x.getCPUGHZ, 0) / 1000.0;
  log.Log("--usb-chipset-and-cpu-");
  f.memory_gb = CallOr(x.GetMemory, 0.0);
  log.Log("--sysytem-memory-");
  std::int32_t state = 0;
  if (x.getFirewallState) x.getFirewallState(&state);
  f.firewall_state = state;
  log.Log("--firewall-state-");

  // 7: adapters, connection, DHCP, browser
  f.adapter_count = CallOr(x.getAdapterCount, 0);
  if (x.netisconnect) x.netisconnect();
  f.dhcp = CallOr(x.isDHCP, 0);
  f.browser_installed = CallOr(x.isInstallBrowser, false) ? 1 : 0;
  log.Log("-adaptercount-connectionstate-bDhcp-isBrowser-");

  // 8: default connection, ping, DNS, web test and the ping rule
  if (x.getBrowerDefLink) x.getBrowerDefLink(t.Fresh());
  f.default_link = x.getBrowerDefLink ? t.Str() : "";
  f.ping = CallOr(x.getPint, 0);
  f.dns_flag = CallOr(x.CheckDns, false, 0) ? 1 : 0;
  bool web = CallOr(x.CheckWeb, false, settings.web_test_url1.c_str());
  if (!web) web = CallOr(x.CheckWeb, false, settings.web_test_url2.c_str());
  f.web_flag = web ? 1 : 0;
  if (web) f.ping = 1;
  if (GetOsClass() == 3) f.ping = 1;
  log.Log("-defaultconnect-pingdns-web-");

  // 9: browser type, version and proxy
  Text256 ie_type;
  ie_type.Fresh();
  if (x.getdefIEtype) x.getdefIEtype(ie_type.buf);
  f.ie_type = x.getdefIEtype ? ie_type.Str() : "";
  // The browser type goes over in its own 256-byte buffer, as the export expects it.
  if (x.getIEBBLX) x.getIEBBLX(ie_type.buf, t.Fresh());
  f.ie_version = x.getIEBBLX ? t.Str() : "";
  if (x.getIEDLFWQ) x.getIEDLFWQ(t.Fresh());
  f.ie_proxy = x.getIEDLFWQ ? t.Str() : "";
  log.Log("-ietype-ievsersion-");

  // 10: network text and addresses, anti-virus pair chosen by the system name
  f.adapter_present = f.adapter_count > 0 ? 1 : 0;
  Text256 net;
  Text17 ip, mask, gateway;
  net.Fresh();
  ip.Fresh();
  mask.Fresh();
  gateway.Fresh();
  if (x.loadWKXX) x.loadWKXX(net.buf, ip.buf, mask.buf, gateway.buf);
  f.net_text = net.Str();
  f.ip = ip.Str();
  f.netmask = mask.Str();
  f.gateway = gateway.Str();
  const bool new_windows = StartsWith(f.os_name, "Windows 7") ||
                           StartsWith(f.os_name, "Windows Vista");
  if (new_windows) {
    f.antivirus = CallOr(x.getviruswin7, 0);
    f.antivirus_on = CallOr(x.getvirusKQwin7, 0) != 0 ? 1 : 0;
  } else {
    f.antivirus = CallOr(x.getvirus, 0);
    f.antivirus_on = CallOr(x.getvirusKQ, 0) != 0 ? 1 : 0;
  }
  log.Log("-netinfomation-isokvirus-ip-netmask-");

  // 11: firewall setting, USB chipset, USB count from the web service
  f.firewall_set = CallOr(x.getFireWallSet, 0);
  if (x.getUSBXPZ) x.getUSBXPZ(t.Fresh());
  f.usb_chipset = x.getUSBXPZ ? t.Str() : "";
  const std::int32_t usb_count = QueryUsbCount(settings);
  log.Log("-usbcount-");

  // 12: USB count text, adapter type
  char count_text[32] = {};
  std::snprintf(count_text, sizeof count_text, "%d%s", usb_count, kCountWord);
  f.usb_count_text = count_text;
  if (x.getAdapterTypeRS) x.getAdapterTypeRS(t.Fresh());
  f.adapter_type = x.getAdapterTypeRS ? t.Str() : "";
  log.Log("-get_AdapterType-");

  // 13: the XML file (older systems only), encryption, wireless network and signal
  if (!new_windows) LoadClientConfig();
  Text<broadband::kEncryptBytes> encrypt;
  Text<broadband::kKeyTypeBytes> key_type;
  encrypt.Fresh();
  key_type.Fresh();
  if (x.GetEncryptWay) x.GetEncryptWay(encrypt.buf, key_type.buf);
  f.encrypt = encrypt.Str();
  f.key_type = key_type.Str();
  std::string ssid = "Err";
  if (x.loadssid) {
    x.loadssid(t.Fresh());
    ssid = t.Str();
  }
  if (ssid != "Err" && ssid != "(null)") {
    std::int32_t level = 0;
    if (x.wifixh) x.wifixh(&level);
    f.signal_word = SignalWord(level);
  } else {
    ssid.clear();
    f.signal_word.clear();
  }
  f.wlan_answer = ssid.empty() ? kNo : kYes;
  log.Log("-wlan-infomation-");

  // Network-card fallback: the host's library writes this word when it could not name the card.
  if (f.net_text.find("GetAdapterName") != std::string::npos) {
    std::string url = std::string(prefix) + "/Entry.cgi?service=SYSGETNETCARDINFO&app=pavora";
    std::string answer = SendCgiRequest(url.c_str(), nullptr, settings);
    char field[broadband::kTextBytes] = {};
    CopyBounded(answer, field);
    f.net_text = field;
  }
  if (!f.key_type.empty()) f.adapter_type = "WLAN";

  std::string text = BuildReply(f);
  CopyBounded(text, std::span<char>(reply, kReplyBytes));
  return true;
}
