// Building the reply in three moves: every value (numbers included, formatted as the element
// shows them) is escaped; the values of each half are cut to fit its 1023 bytes beside the fixed
// text; then each half is formatted with snprintf into its own buffer and the three pieces are
// joined. Cutting works on the escaped text, one unit at a time (an entity or a character), so
// no entity and no character is ever split.
//
// The budget of a half is shared by lowering a common cap until the values fit ("water
// filling"): short values are never touched, and the long ones are cut to the same length.
#include "probe/reply.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "probe/ansi_text.h"
#include "probe/xml_use.h"

namespace {

constexpr char kHead[] = "<ValueObject RESULTCODE='0' RESULT='success'";

constexpr char kFirstHalf[] =
    " _1='%s' _2='%s' _3='%s' _4='%s' _5='%s' _6='%s GHz' _7='%s GB' _8='%s' _9='%s' _10='%s'"
    " _11='%s' _12='%s' _13='%s' _14='%s' _15='%s' _16='%s' _17='%s' _18='%s' _19='%s'"
    " _20='%s' ";
constexpr int kFirstHalfValues = 20;

constexpr char kSecondHalf[] =
    " _21='%s' _22='%s' _23='%s' _24='%s' _25='%s' _26='%s' _27='%s' _28='%s' _29='%s' _30=''"
    " _31='%s' _32='%s' _33='%s' _34='%s' _35='%s' _36='%s' _37='%s' _38='%s' _39='%s'"
    " _40='%s' />";
constexpr int kSecondHalfValues = 19;

// A lead byte of the ANSI code page must be followed by a trail byte (taken as page 936 has them:
// 0x40 or above, never 0x7F or 0xFF; every byte that matters to markup lies below). A sibling
// that writes a lead byte before an apostrophe, '<' or '&' (or at the very end) would otherwise
// hide that byte inside a "character" from the escaping and from the host's decoder, and the
// attribute would end early; such a lead byte becomes '?'. In a single-byte page nothing changes.
std::string RepairLeadBytes(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!IsAnsiLeadByte(c)) continue;
    unsigned char t = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (t >= 0x40 && t != 0x7F && t != 0xFF) {
      ++i;
    } else {
      text[i] = '?';
    }
  }
  return text;
}

// Control characters in an attribute value: a conforming reader turns a literal tab, line feed
// or carriage return into a blank, and refuses the document for any other one. The first three
// become character references, so they read back as themselves; the others cannot be written in
// XML at all and become '?'. A byte below 0x20 is never part of a two-byte character.
std::string ReferenceControls(const std::string& escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    switch (c) {
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    }
  }
  return out;
}

std::string Escaped(const std::string& raw) {
  return ReferenceControls(EscapeReplyValue(RepairLeadBytes(raw)));
}

std::string Int(std::int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  return buf;
}

std::string Fixed2(double v) {
  char buf[400];  // %.2f of the largest double needs 312 bytes
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Length of the escaped unit starting at `pos`: an entity up to its ';', a two-byte character
// of the ANSI code page, or one byte.
size_t UnitLength(const std::string& s, size_t pos) {
  if (s[pos] == '&') {
    size_t semi = s.find(';', pos);
    if (semi != std::string::npos && semi - pos <= 8) return semi - pos + 1;
    return 1;
  }
  unsigned char c = static_cast<unsigned char>(s[pos]);
  if (IsAnsiLeadByte(c) && pos + 1 < s.size()) return 2;
  return 1;
}

void CutEscaped(std::string& s, size_t max_bytes) {
  size_t pos = 0;
  while (pos < s.size()) {
    size_t step = UnitLength(s, pos);
    if (pos + step > max_bytes) break;
    pos += step;
  }
  s.resize(pos);
}

// Cuts `values` so that their lengths sum to at most `budget`.
void FitValues(std::vector<std::string>& values, size_t budget) {
  size_t total = 0;
  for (const auto& v : values) total += v.size();
  if (total <= budget) return;
  // The largest cap with sum(min(len, cap)) <= budget; then cut, and since cuts land on unit
  // boundaries (at or below the cap) the sum can only shrink.
  size_t lo = 0, hi = 0;
  for (const auto& v : values) hi = std::max(hi, v.size());
  while (lo < hi) {
    size_t mid = (lo + hi + 1) / 2;
    size_t sum = 0;
    for (const auto& v : values) sum += std::min(v.size(), mid);
    if (sum <= budget) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  for (auto& v : values) {
    if (v.size() > lo) CutEscaped(v, lo);
  }
}

template <size_t N>
std::string FormatHalf(const char* format, size_t fixed_bytes, std::vector<std::string> values) {
  FitValues(values, kReplyHalfBytes - 1 - fixed_bytes);
  std::array<const char*, N> v{};
  for (size_t i = 0; i < N; ++i) v[i] = values[i].c_str();
  char buf[kReplyHalfBytes] = {};
  if constexpr (N == kFirstHalfValues) {
    std::snprintf(buf, sizeof buf, format, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                  v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19]);
  } else {
    std::snprintf(buf, sizeof buf, format, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                  v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18]);
  }
  return buf;
}

// Bytes of a format's fixed text: the format without its "%s" conversions.
constexpr size_t FixedBytes(const char* format, int values) {
  size_t n = 0;
  while (format[n] != '\0') ++n;
  return n - 2 * static_cast<size_t>(values);
}

}  // namespace

std::string BuildReply(const ProbeFindings& f) {
  const std::string empty;
  std::string first = FormatHalf<kFirstHalfValues>(
      kFirstHalf, FixedBytes(kFirstHalf, kFirstHalfValues),
      {Escaped(f.os_name), Escaped(f.os_language), Escaped(f.service_pack),
       Escaped(f.usb_chipset), Escaped(f.usb_count_text), Fixed2(f.cpu_ghz),
       Fixed2(f.memory_gb), Int(f.firewall_set), Int(f.firewall_state), Int(f.antivirus),
       Int(f.antivirus_on), Int(f.adapter_count), Int(f.web_flag), Int(f.adapter_present),
       Escaped(f.net_text), Escaped(f.adapter_type), Int(f.dhcp), Escaped(f.ip),
       Escaped(f.netmask), Escaped(f.gateway)});
  std::string second = FormatHalf<kSecondHalfValues>(
      kSecondHalf, FixedBytes(kSecondHalf, kSecondHalfValues),
      {Escaped(f.signal_word), Escaped(f.encrypt), Escaped(f.key_type), Escaped(f.wlan_answer),
       empty, empty, empty, empty, empty, empty, empty, Int(f.browser_installed),
       Escaped(f.ie_type), Escaped(f.ie_version), Escaped(f.ie_proxy), Escaped(f.default_link),
       Int(f.ping), Int(f.dns_flag), Int(f.web_flag)});
  return kHead + first + second;
}
