#include "app/dorvex/cli_util.h"

#include <cstdio>

#include "platform/pb/strings.h"
#include "platform/pb/utf.h"

namespace dorvex_cli {

bool ParseWhole(std::string_view text, std::uint64_t max, std::uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

bool ParseInt32(std::string_view text, std::int32_t& out) {
  std::uint64_t v = 0;
  if (!ParseWhole(text, 2147483647u, v)) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool ParseDay(std::string_view text, pb::Date& out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  std::uint64_t y = 0, m = 0, d = 0;
  if (!ParseWhole(text.substr(0, 4), 9999, y) || !ParseWhole(text.substr(5, 2), 99, m) ||
      !ParseWhole(text.substr(8, 2), 99, d)) {
    return false;
  }
  if (!pb::Date::IsValidYmd(int(y), int(m), int(d))) return false;
  out = pb::Date::FromYmd(int(y), int(m), int(d));
  return true;
}

void AppendJsonString(std::string_view s, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

std::string JsonString(std::string_view utf8) {
  std::string out;
  AppendJsonString(utf8, out);
  return out;
}

std::string JsonString(std::u16string_view text) { return JsonString(pb::Utf16ToUtf8(text)); }

std::string JsonValue(const pb::Value& v) {
  if (v.is_null()) return "null";
  if (v.is_numeric()) return pb::Utf16ToUtf8(pb::StringOf(v));
  return JsonString(pb::StringOf(v));
}

int Usage(std::string_view cmd, const char* usage, std::string_view problem) {
  if (problem.empty()) {
    std::fputs(usage, stdout);
    return 0;
  }
  std::fprintf(stderr, "dorvex %.*s: %.*s\n", static_cast<int>(cmd.size()), cmd.data(),
               static_cast<int>(problem.size()), problem.data());
  std::fputs(usage, stderr);
  return 2;
}

}  // namespace dorvex_cli
