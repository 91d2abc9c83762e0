// Stand-in for xml_use.cc while the XML document class is not part of the build: the same
// escaping rules, and no file load (whose result the check does not use anyway).
#include "probe/xml_use.h"

std::string EscapeReplyValue(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 10 + 7);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
      continue;
    }
    switch (c) {
      case '<': out += "&lt;"; break;
      case '&': out += "&amp;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += static_cast<char>(c);
    }
  }
  return out;
}

void LoadClientConfig() {}
