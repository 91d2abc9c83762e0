// The probe's reply: one ValueObject element with a result code, a result text and 40 numbered
// attributes, built from the findings of one check.
//
// The element is written as the host's parser expects it: one line, single-quoted attributes in
// a fixed order, two halves formatted separately. Values are escaped for an attribute value
// (apostrophes included; tab, line feed and carriage return as character references, other
// control characters as '?'), so a sibling's text cannot break the element; each half is bounded to
// 1023 bytes by cutting values (never the fixed text) at character and entity boundaries, the
// longest values first, so the element is always whole and at most 2090 bytes.
#pragma once

#include <cstdint>
#include <string>

struct ProbeFindings {
  std::string os_name;          // _1
  std::string os_language;      // _2
  std::string service_pack;     // _3
  std::string usb_chipset;      // _4
  std::string usb_count_text;   // _5, "%d个" in code page 936
  double cpu_ghz = 0;           // _6
  double memory_gb = 0;         // _7
  std::int32_t firewall_set = 0;    // _8
  std::int32_t firewall_state = 0;  // _9
  std::int32_t antivirus = 0;       // _10
  std::int32_t antivirus_on = 0;    // _11
  std::int32_t adapter_count = 0;   // _12
  std::int32_t web_flag = 0;        // _13 and _40
  std::int32_t adapter_present = 0; // _14
  std::string net_text;         // _15
  std::string adapter_type;     // _16
  std::int32_t dhcp = 0;        // _17
  std::string ip;               // _18
  std::string netmask;          // _19
  std::string gateway;          // _20
  std::string signal_word;      // _21
  std::string encrypt;          // _22
  std::string key_type;         // _23
  std::string wlan_answer;      // _24, "是" or "否" in code page 936
  std::int32_t browser_installed = 0;  // _33
  std::string ie_type;          // _34
  std::string ie_version;       // _35
  std::string ie_proxy;         // _36
  std::string default_link;     // _37
  std::int32_t ping = 0;        // _38
  std::int32_t dns_flag = 0;    // _39
};

inline constexpr size_t kReplyHalfBytes = 1024;  // each half, NUL included
inline constexpr size_t kReplyBytes = 4096;      // the whole reply, NUL included

// The reply text (ANSI), at most kReplyBytes - 1 bytes.
std::string BuildReply(const ProbeFindings& f);
