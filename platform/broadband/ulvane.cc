// Double of the sibling library Ulvane: system, browser, network, anti-virus, firewall and USB
// data. Each export answers from the profile (double_profile.h) or, by default, from Linux.
#include "platform/broadband/double_profile.h"
#include "platform/broadband/exports.h"
#include "platform/broadband/linux_facts.h"

#include <cstdlib>

namespace lf = broadband::linux_facts;
using broadband::AnswerDouble;
using broadband::AnswerInt;
using broadband::AnswerText;
using broadband::kShortTextBytes;
using broadband::kTextBytes;

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

DOUBLE_EXPORT void queryOS(char* out) { AnswerText("queryOS", out, kTextBytes, lf::OsName); }
DOUBLE_EXPORT void queryOSL(char* out) {
  AnswerText("queryOSL", out, kTextBytes, lf::OsLanguage);
}
DOUBLE_EXPORT void queryOSSPVersion(char* out) {
  AnswerText("queryOSSPVersion", out, kTextBytes, lf::OsRelease);
}
DOUBLE_EXPORT bool isInstallBrowser() {
  return AnswerInt("isInstallBrowser", [] { return lf::BrowserName().empty() ? 0 : 1; }) != 0;
}
DOUBLE_EXPORT std::int32_t getCPUGHZ() { return AnswerInt("getCPUGHZ", lf::CpuMhz); }
DOUBLE_EXPORT double GetMemory() { return AnswerDouble("GetMemory", lf::MemoryGb); }
DOUBLE_EXPORT std::int32_t getAdapterCount() {
  return AnswerInt("getAdapterCount", lf::AdapterCount);
}
DOUBLE_EXPORT std::int32_t netisconnect() {
  return AnswerInt("netisconnect", [] { return lf::AnyAdapterUp() ? 1 : 0; });
}
// No natural local source for DHCP use; 0 unless the profile says so.
DOUBLE_EXPORT std::int32_t isDHCP() { return AnswerInt("isDHCP", 0); }
DOUBLE_EXPORT void getBrowerDefLink(char* out) {
  AnswerText("getBrowerDefLink", out, kTextBytes, lf::DefaultRouteInterface);
}
// A ping needs raw sockets and sends traffic; the double answers 0 unless the profile says so.
DOUBLE_EXPORT std::int32_t getPint() { return AnswerInt("getPint", 0); }
DOUBLE_EXPORT bool CheckDns(std::int32_t) {
  return AnswerInt("CheckDns", [] { return lf::HasNameServer() ? 1 : 0; }) != 0;
}
// "probe" (or no profile key): a real TCP connect to the address given, literal addresses only.
DOUBLE_EXPORT bool CheckWeb(const char* address) {
  auto v = broadband::ProfileValue("CheckWeb");
  if (v && *v != "probe") return std::atoi(v->c_str()) != 0;
  return lf::CanConnect(address, 2000);
}
DOUBLE_EXPORT void getdefIEtype(char* out) {
  AnswerText("getdefIEtype", out, kTextBytes, lf::BrowserName);
}
DOUBLE_EXPORT void getIEBBLX(const char*, char* out) {
  AnswerText("getIEBBLX", out, kTextBytes, [] { return std::string(); });
}
DOUBLE_EXPORT void getIEDLFWQ(char* out) {
  AnswerText("getIEDLFWQ", out, kTextBytes, lf::ProxyServer);
}
DOUBLE_EXPORT void loadWKXX(char* text, char* ip, char* mask, char* gateway) {
  lf::NetInfo info;
  bool need_linux = !broadband::ProfileValue("loadWKXX") || !broadband::ProfileValue("loadWKXX.ip") ||
                    !broadband::ProfileValue("loadWKXX.mask") ||
                    !broadband::ProfileValue("loadWKXX.gateway");
  if (need_linux) info = lf::PrimaryNetInfo();
  AnswerText("loadWKXX", text, kTextBytes, [&] { return info.name; });
  AnswerText("loadWKXX.ip", ip, kShortTextBytes, [&] { return info.ip; });
  AnswerText("loadWKXX.mask", mask, kShortTextBytes, [&] { return info.mask; });
  AnswerText("loadWKXX.gateway", gateway, kShortTextBytes, [&] { return info.gateway; });
}
// No anti-virus or firewall product on the Linux side: 0 unless the profile says so.
DOUBLE_EXPORT std::int32_t getviruswin7() { return AnswerInt("getviruswin7", 0); }
DOUBLE_EXPORT std::int32_t getvirus() { return AnswerInt("getvirus", 0); }
DOUBLE_EXPORT std::int32_t getvirusKQwin7() { return AnswerInt("getvirusKQwin7", 0); }
DOUBLE_EXPORT std::int32_t getvirusKQ() { return AnswerInt("getvirusKQ", 0); }
DOUBLE_EXPORT std::int32_t getFireWallSet() { return AnswerInt("getFireWallSet", 0); }
DOUBLE_EXPORT void getUSBXPZ(char* out) {
  AnswerText("getUSBXPZ", out, kTextBytes, lf::UsbControllerName);
}
DOUBLE_EXPORT void getAdapterTypeRS(char* out) {
  AnswerText("getAdapterTypeRS", out, kTextBytes, [] {
    std::string ifname = lf::DefaultRouteInterface();
    if (ifname.empty()) return std::string();
    return std::string(lf::IsWireless(ifname) ? "Wireless" : "Ethernet");
  });
}
DOUBLE_EXPORT std::int32_t getUSBCount() { return AnswerInt("getUSBCount", lf::UsbDeviceCount); }
