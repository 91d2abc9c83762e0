// Reading a reply back: the attributes of the ValueObject element, unescaped as a conforming XML
// reader would. For the tests and the dorvex command; the probe itself only writes replies.
#pragma once

#include <map>
#include <string>

// Attribute name -> value; empty map when the text is not one whole element of single-quoted
// attributes.
inline std::map<std::string, std::string> ReadReplyAttributes(const std::string& reply) {
  std::map<std::string, std::string> out;
  const std::string head = "<ValueObject";
  if (reply.rfind(head, 0) != 0 || reply.size() < 3 || reply.substr(reply.size() - 3) != " />") {
    return {};
  }
  size_t pos = head.size();
  const size_t end = reply.size() - 3;
  while (pos < end) {
    while (pos < end && reply[pos] == ' ') ++pos;
    if (pos >= end) break;
    size_t eq = reply.find("='", pos);
    if (eq == std::string::npos) return {};
    std::string name = reply.substr(pos, eq - pos);
    size_t close = reply.find('\'', eq + 2);
    if (close == std::string::npos) return {};
    std::string raw = reply.substr(eq + 2, close - eq - 2);
    if (raw.find('<') != std::string::npos) return {};
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        // Attribute-value normalisation: literal white space reads as a blank, and any other
        // control character makes the document unreadable.
        if (c == '\t' || c == '\n' || c == '\r') {
          value += ' ';
        } else if (c < 0x20) {
          return {};
        } else {
          value += raw[i];
        }
        continue;
      }
      size_t semi = raw.find(';', i);
      if (semi == std::string::npos) return {};
      std::string ent = raw.substr(i, semi - i + 1);
      if (ent == "&lt;") value += '<';
      else if (ent == "&gt;") value += '>';
      else if (ent == "&amp;") value += '&';
      else if (ent == "&quot;") value += '"';
      else if (ent == "&apos;") value += '\'';
      else if (ent.size() > 3 && ent[1] == '#') {
        // A decimal character reference to an ASCII character (the reply writes only those)
        // that XML can hold: of the control characters only tab, line feed and carriage return.
        unsigned code = 0;
        for (size_t k = 2; k + 1 < ent.size(); ++k) {
          if (ent[k] < '0' || ent[k] > '9' || code > 0x7F) return {};
          code = code * 10 + static_cast<unsigned>(ent[k] - '0');
        }
        if (code > 0x7F || (code < 0x20 && code != '\t' && code != '\n' && code != '\r')) {
          return {};
        }
        value += static_cast<char>(code);
      }
      else return {};
      i = semi;
    }
    out[name] = value;
    pos = close + 1;
  }
  return out;
}
