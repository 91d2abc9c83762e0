// Escaping. The ANSI lead-byte table is fetched once per call; a lead byte right before the
// terminator is copied alone.
#include "probe/xml/escape.h"

#include <cstring>

#include "platform/win32/mbcs.h"

namespace xml {

namespace {

bool IsNameStart(unsigned char c) {
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || IsNameStart(c);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Length of the reference at `p` ('&' ... ';'), 0 when there is none. A name is read in whole
// characters, so a trail byte is never taken for the ';' or refused as a name character. A
// character reference needs its digits ("&#" decimal ";" or "&#x" hexadecimal ";"): anything
// less would be kept as markup that no reader accepts.
size_t ReferenceLength(const char* p, const char* end, const unsigned char* leads) {
  const char* q = p + 1;
  if (*q == '#') {
    ++q;
    const bool hex = *q == 'x';
    if (hex) ++q;
    const char* digits = q;
    while (hex ? IsHexDigit(*q) : IsDigit(*q)) ++q;
    return q != digits && *q == ';' ? static_cast<size_t>(q + 1 - p) : 0;
  }
  if (q >= end || !IsNameStart(static_cast<unsigned char>(*q))) return 0;
  q += win32::CharLength(leads, q, end);
  while (*q != ';') {
    if (q >= end || !IsNameChar(static_cast<unsigned char>(*q))) return 0;
    q += win32::CharLength(leads, q, end);
  }
  return static_cast<size_t>(q + 1 - p);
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
        size_t ref = (flags & kEscapeKeepEntities) != 0 ? ReferenceLength(p, end, leads) : 0;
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
