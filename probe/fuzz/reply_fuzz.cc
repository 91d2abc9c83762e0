// Fuzz target of the reply builder: arbitrary byte texts (apostrophes, entities, lone lead bytes,
// any length) and numbers in every field. The reply must stay one whole element within its
// bounds, and every value read back must be a prefix of what was put in (after the repair of
// lead bytes without a trail byte and of control characters, which become '?').
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "probe/reply.h"
#include "probe/reply_reader.h"

namespace {

void Check(bool ok, const char* what, const std::string& reply) {
  if (ok) return;
  std::fprintf(stderr, "reply check failed: %s\n%s\n", what, reply.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  ProbeFindings f;
  std::string* texts[] = {&f.os_name,     &f.os_language,   &f.service_pack, &f.usb_chipset,
                          &f.usb_count_text, &f.net_text,   &f.adapter_type, &f.ip,
                          &f.netmask,     &f.gateway,       &f.signal_word,  &f.encrypt,
                          &f.key_type,    &f.wlan_answer,   &f.ie_type,      &f.ie_version,
                          &f.ie_proxy,    &f.default_link};
  for (std::string* t : texts) {
    *t = in.ConsumeRandomLengthString(600);
    // The texts come from NUL-terminated buffers.
    t->resize(t->find('\0') == std::string::npos ? t->size() : t->find('\0'));
  }
  f.cpu_ghz = in.ConsumeFloatingPoint<double>();
  f.memory_gb = in.ConsumeFloatingPoint<double>();
  for (std::int32_t* n : {&f.firewall_set, &f.firewall_state, &f.antivirus, &f.antivirus_on,
                          &f.adapter_count, &f.web_flag, &f.adapter_present, &f.dhcp,
                          &f.browser_installed, &f.ping, &f.dns_flag}) {
    *n = in.ConsumeIntegral<std::int32_t>();
  }
  std::string reply = BuildReply(f);
  Check(reply.size() <= kReplyBytes - 1, "total size", reply);
  size_t split = reply.find("  _21='");
  Check(split != std::string::npos, "two blanks before _21", reply);
  Check(split + 1 - 44 <= kReplyHalfBytes - 1, "first half size", reply);
  Check(reply.size() - (split + 1) <= kReplyHalfBytes - 1, "second half size", reply);
  auto a = ReadReplyAttributes(reply);
  Check(a.size() == 42, "42 attributes read back", reply);
  const std::pair<const char*, const std::string*> fields[] = {
      {"_1", &f.os_name},  {"_2", &f.os_language}, {"_3", &f.service_pack},
      {"_4", &f.usb_chipset}, {"_5", &f.usb_count_text}, {"_15", &f.net_text},
      {"_16", &f.adapter_type}, {"_18", &f.ip}, {"_19", &f.netmask}, {"_20", &f.gateway},
      {"_21", &f.signal_word}, {"_22", &f.encrypt}, {"_23", &f.key_type},
      {"_24", &f.wlan_answer}, {"_34", &f.ie_type}, {"_35", &f.ie_version},
      {"_36", &f.ie_proxy}, {"_37", &f.default_link}};
  for (const auto& [name, raw] : fields) {
    const std::string& got = a[name];
    bool prefix = got.size() <= raw->size();
    for (size_t i = 0; prefix && i < got.size(); ++i) {
      const unsigned char r = static_cast<unsigned char>((*raw)[i]);
      // '?' stands for a lead byte without its trail byte, or a control character XML cannot
      // hold (tab, line feed and carriage return read back as themselves).
      prefix = got[i] == (*raw)[i] ||
               (got[i] == '?' && (r >= 0x81 || (r < 0x20 && r != '\t' && r != '\n' && r != '\r')));
    }
    Check(prefix, name, reply);
  }
  return 0;
}
