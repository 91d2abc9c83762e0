// What Linux offers for the sibling doubles' answers when no profile says otherwise. Every
// function reads local sources only (/proc, /sys, /etc, getifaddrs); none sends traffic.
#pragma once

#include <cstdint>
#include <string>

namespace broadband::linux_facts {

std::string OsName();          // PRETTY_NAME of /etc/os-release, else "Linux"
std::string OsLanguage();      // LANG (or LC_ALL), else "C"
std::string OsRelease();       // uname release
std::int32_t CpuMhz();         // first "cpu MHz" of /proc/cpuinfo, else 0
double MemoryGb();             // MemTotal in GiB
std::int32_t AdapterCount();   // interfaces of /sys/class/net except lo
bool AnyAdapterUp();           // a non-loopback interface that is up and running
std::string DefaultRouteInterface();  // the interface of the IPv4 default route, else ""
bool HasNameServer();          // a "nameserver" line in /etc/resolv.conf
std::string UsbControllerName();      // product of the first USB root hub, else ""
std::int32_t UsbDeviceCount();        // USB devices of /sys/bus/usb/devices
std::string ProxyServer();            // http_proxy of the environment, else ""
std::string BrowserName();            // BROWSER of the environment, else ""
bool IsWireless(const std::string& ifname);
// First non-loopback IPv4 interface: its name, address, netmask, and the default gateway.
struct NetInfo {
  std::string name, ip, mask, gateway;
};
NetInfo PrimaryNetInfo();
// Link level in dBm of the first interface of /proc/net/wireless; 0 when none.
std::int32_t WirelessLevel();
std::string WirelessInterface();  // "" when there is none

// TCP reachability of an http(s) address whose host is a literal IPv4 address or "localhost";
// any other host is not tried (a double resolves no names). Waits at most `timeout_ms`.
bool CanConnect(const char* address, int timeout_ms);

}  // namespace broadband::linux_facts
