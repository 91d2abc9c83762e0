// Escaping. The ANSI lead-byte table is fetched once per call; a lead byte right before the
// terminator is copied alone.
#include "probe/xml/escape.h"

#include <cstring>

#include "platform/win32/mbcs.h"

namespace xml {

namespace {

bool IsRefStart(unsigned char c) {
  return c == '#' || c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
         c >= 0x80;
}

bool IsRefChar(unsigned char c) {
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == ':' || (c >= 'A' && c <= 'Z') ||
         c == '_' || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// Length of the entity reference at `p` ('&' ... ';'), 0 when there is none.
size_t ReferenceLength(const char* p) {
  if (!IsRefStart(static_cast<unsigned char>(p[1]))) return 0;
  size_t i = 2;
  while (p[i] != ';') {
    if (p[i] == '\0' || !IsRefChar(static_cast<unsigned char>(p[i]))) return 0;
    ++i;
  }
  return i + 1;
}

}  // namespace

std::string EscapeText(const char* text, std::uint32_t flags) {
  std::string out;
  if (text == nullptr) return out;
  const size_t len = std::strlen(text);
  out.reserve(len + len / 10 + 7);
  const unsigned char* leads = win32::LeadByteTable();
  const char* end = text + len;
  for (const char* p = text; p < end;) {
    switch (*p) {
      case '<': out += "&lt;"; ++p; continue;
      case '>': out += "&gt;"; ++p; continue;
      case '&': {
        size_t ref = (flags & kEscapeKeepEntities) != 0 ? ReferenceLength(p) : 0;
        if (ref != 0) {
          out.append(p, ref);
          p += ref;
        } else {
          out += "&amp;";
          ++p;
        }
        continue;
      }
      case '"':
        if ((flags & kEscapeAttribute) != 0) {
          out += "&quot;";
          ++p;
          continue;
        }
        break;
      case '\'':
        if ((flags & kEscapeAttribute) != 0) {
          out += "&apos;";
          ++p;
          continue;
        }
        break;
      default:
        break;
    }
    size_t n = win32::CharLength(leads, p, end);
    out.append(p, n);
    p += n;
  }
  return out;
}

std::string WrapCdata(const char* text) {
  std::string out = "<![CDATA[";
  if (text != nullptr) {
    const unsigned char* leads = win32::LeadByteTable();
    const char* end = text + std::strlen(text);
    for (const char* p = text; p < end;) {
      if (p[0] == ']' && p[1] == ']' && p[2] == '>') {
        out += "]]]]><![CDATA[>";
        p += 3;
        continue;
      }
      size_t n = win32::CharLength(leads, p, end);  // a trail byte ']' starts no "]]>"
      out.append(p, n);
      p += n;
    }
  }
  out += "]]>";
  return out;
}

}  // namespace xml
