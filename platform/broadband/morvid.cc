// Double of the sibling library Morvid: the current wireless network's name and signal level.
// Without a profile: "(null)" when Linux shows no wireless interface (as the host's library
// writes when there is no network), else the interface name standing in for the SSID, and the
// link level of /proc/net/wireless.
#include "platform/broadband/double_profile.h"
#include "platform/broadband/exports.h"
#include "platform/broadband/linux_facts.h"

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace lf = broadband::linux_facts;

DOUBLE_EXPORT void loadssid(char* out) {
  broadband::AnswerText("loadssid", out, broadband::kTextBytes, [] {
    std::string name = lf::WirelessInterface();
    return name.empty() ? std::string("(null)") : name;
  });
}
DOUBLE_EXPORT void wifixh(std::int32_t* level) {
  if (level != nullptr) *level = broadband::AnswerInt("wifixh", lf::WirelessLevel);
}
