// Local facts for the doubles. Plain file reads; each answer is small and read on demand.
#include "platform/broadband/linux_facts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace broadband::linux_facts {
namespace {

// A file that cannot be opened makes getline fail and leaves the string empty, so a missing source
// and an empty first line give the same answer.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string Env(const char* name) {
  // getenv returns null for an unset variable, and building a std::string from null is undefined.
  // Unset and empty therefore look alike to the callers, which is what their fallbacks test.
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::string OsName() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      // The prefix is 12 characters long. A value such as "Some Linux" in double quotes loses just
      // the outer pair; the size check keeps a lone quote character from being taken for both
      // ends.
      std::string v = line.substr(12);
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return "Linux";
}

std::string OsLanguage() {
  // LC_ALL comes first because it overrides LANG in the locale rules. An LC_ALL that is set but
  // empty falls through to LANG as well.
  std::string v = Env("LC_ALL");
  if (v.empty()) v = Env("LANG");
  return v.empty() ? "C" : v;
}

std::string OsRelease() {
  utsname u{};
  if (uname(&u) != 0) return "";
  return u.release;
}

std::int32_t CpuMhz() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("cpu MHz", 0) == 0) {
      size_t colon = line.find(':');
      // atof skips the blanks after the colon and the cast drops the fraction, so "cpu MHz :
      // 2399.998" gives 2399. Only the first such line with a colon counts; the other cores are
      // not averaged.
      if (colon != std::string::npos) return static_cast<std::int32_t>(std::atof(line.c_str() + colon + 1));
    }
  }
  return 0;
}

double MemoryGb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long kb = 0;
  while (in >> key) {
    if (key == "MemTotal:") {
      in >> kb;
      // MemTotal is in units of 1024 bytes, so dividing by 1024 twice gives GiB: 16384000 becomes
      // 15.625.
      return static_cast<double>(kb) / (1024.0 * 1024.0);
    }
    // Discards the rest of the current line, so that the next extraction starts at a key again and
    // not at a number or unit.
    std::getline(in, key);
  }
  return 0;
}

std::int32_t AdapterCount() {
  std::int32_t n = 0;
  std::error_code ec;
  // With the error_code overload a directory that cannot be opened gives an end iterator instead
  // of an exception, so the loop is skipped and the count is 0.
  for (const auto& e : std::filesystem::directory_iterator("/sys/class/net", ec)) {
    if (e.path().filename() != "lo") ++n;
  }
  return n;
}

bool AnyAdapterUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // IFF_UP only says the interface is enabled; IFF_RUNNING adds that it is operational. An
    // enabled port without a cable thus does not normally count.
    if ((a->ifa_flags & IFF_LOOPBACK) == 0 && (a->ifa_flags & IFF_UP) &&
        (a->ifa_flags & IFF_RUNNING)) {
      up = true;
    }
  }
  freeifaddrs(list);
  return up;
}

namespace {
// The default IPv4 route's interface and gateway from /proc/net/route.
bool DefaultRoute(std::string& ifname, std::string& gateway) {
  std::ifstream in("/proc/net/route");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string name, dest, gw;
    if (!(s >> name >> dest >> gw)) continue;
    // An all-zero destination marks the default route. The first one listed wins; metrics are not
    // compared.
    if (dest == "00000000") {
      ifname = name;
      in_addr a{};
      // The kernel prints the address's network-order word as a native integer, so the parsed
      // number goes into s_addr without htonl. On a little-endian machine 0100007F is stored as
      // bytes 7F 00 00 01, which is 127.0.0.1.
      a.s_addr = static_cast<in_addr_t>(std::strtoul(gw.c_str(), nullptr, 16));
      char buf[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &a, buf, sizeof buf);
      gateway = buf;
      return true;
    }
  }
  return false;
}
}  // namespace

std::string DefaultRouteInterface() {
  std::string ifname, gw;
  return DefaultRoute(ifname, gw) ? ifname : "";
}

bool HasNameServer() {
  std::ifstream in("/etc/resolv.conf");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("nameserver", 0) == 0) return true;
  }
  return false;
}

std::string UsbControllerName() { return FirstLine("/sys/bus/usb/devices/usb1/product"); }

std::int32_t UsbDeviceCount() {
  std::int32_t n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/sys/bus/usb/devices", ec)) {
    std::string name = e.path().filename();
    // Names with a colon, such as 1-1:1.0, are interfaces of a device, and usb1 or usb2 are root
    // hubs. Of usb1, 1-1 and 1-1:1.0 only 1-1 counts.
    if (name.find(':') == std::string::npos && name.rfind("usb", 0) != 0) ++n;
  }
  return n;
}

std::string ProxyServer() {
  std::string v = Env("http_proxy");
  return v.empty() ? Env("HTTP_PROXY") : v;
}

std::string BrowserName() { return Env("BROWSER"); }

bool IsWireless(const std::string& ifname) {
  // The name becomes a path component below, so an empty one or one with a slash would test some
  // other path.
  if (ifname.empty() || ifname.find('/') != std::string::npos) return false;
  struct stat st{};
  return stat(("/sys/class/net/" + ifname + "/wireless").c_str(), &st) == 0;
}

NetInfo PrimaryNetInfo() {
  NetInfo info;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      // ifa_addr can be null for an interface without an address, so it is tested before the
      // family is read. Skipping other families also makes the sockaddr_in casts below valid.
      if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET ||
          (a->ifa_flags & IFF_LOOPBACK)) {
        continue;
      }
      char buf[INET_ADDRSTRLEN] = {};
      info.name = a->ifa_name;
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, buf, sizeof buf);
      info.ip = buf;
      if (a->ifa_netmask) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr, buf,
                  sizeof buf);
        info.mask = buf;
      }
      break;
    }
    freeifaddrs(list);
  }
  std::string ifname;
  // The gateway comes from the routing table, independently of the loop above: it can belong to
  // another interface than info.name, and it is filled even if no address was found. The route's
  // interface name is dropped.
  DefaultRoute(ifname, info.gateway);
  return info;
}

std::int32_t WirelessLevel() {
  std::ifstream in("/proc/net/wireless");
  std::string line;
  // The table starts with two header lines; both are skipped before the first interface row.
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    // "wlan0: 0000   70.  -40.  -256 ..." : status, link, level
    std::istringstream s(line);
    std::string name, status, link, level;
    if (s >> name >> status >> link >> level) return static_cast<std::int32_t>(std::atof(level.c_str()));
  }
  return 0;
}

std::string WirelessInterface() {
  std::ifstream in("/proc/net/wireless");
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  if (std::getline(in, line)) {
    std::istringstream s(line);
    std::string name;
    s >> name;
    // The kernel writes the name with a trailing colon, which must go before the name can be used
    // elsewhere: "wlan0:" becomes "wlan0".
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name;
  }
  return "";
}

bool CanConnect(const char* address, int timeout_ms) {
  if (address == nullptr) return false;
  std::string a = address;
  int port = 80;
  if (a.rfind("http://", 0) == 0) {
    a = a.substr(7);
  } else if (a.rfind("https://", 0) == 0) {
    a = a.substr(8);
    port = 443;
  } else {
    return false;
  }
  std::string host = a.substr(0, a.find_first_of("/?#"));
  size_t colon = host.rfind(':');
  if (colon != std::string::npos) {
    char* end = nullptr;
    long p = std::strtol(host.c_str() + colon + 1, &end, 10);
    // Rejects trailing characters ("80x"), an empty port, which parses as 0, and numbers that
    // would not fit the 16-bit cast below.
    if (*end != '\0' || p <= 0 || p > 65535) return false;
    port = static_cast<int>(p);
    host = host.substr(0, colon);
  }
  if (host == "localhost") host = "127.0.0.1";
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &sa.sin_addr) != 1) return false;
  // The socket is non-blocking so that connect returns at once and the poll below, not the
  // system's own connect timeout, bounds the wait.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool ok = false;
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (rc == 0) {
    ok = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, timeout_ms) == 1) {
      int err = 0;
      socklen_t len = sizeof err;
      // A socket also becomes writable when its connect fails, so SO_ERROR decides between success
      // and, say, a refused connection. A timeout or a poll error skips this and leaves ok false.
      ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
  }
  close(fd);
  return ok;
}

}  // namespace broadband::linux_facts
