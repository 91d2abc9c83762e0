// The token cursor. Word-ending characters are fixed sets tested per byte.
#include "probe/xml/token_cursor.h"

#include "platform/win32/mbcs.h"

namespace xml {

// Scans a text by byte position and marks the current token with tokenStart and an inclusive
// tokenEnd. SkipWhitespace places an empty token, NextWord extends it over one word, and
// TokenEquals and TokenText read whatever token was set last. TokenEquals relies on CompareNames,
// which returns 0 when n bytes match and otherwise the difference at the first mismatch. The
// constructor ties a cursor to class tables shared by the cursors of a thread.
std::int32_t CompareNames(const char* a, const char* b, std::int32_t n, bool ignoreCase) {
  bool passedHigh = false;
  for (std::int32_t i = 0; i < n; ++i) {
    auto ca = static_cast<signed char>(a[i]);
    auto cb = static_cast<signed char>(b[i]);
    if (ca == cb) {
      // After a high byte, letter values may be second halves of double-byte characters: 81 41 and
      // 81 61 are two different characters, so case is no longer ignored from here on.
      if (static_cast<unsigned char>(ca) > 0x7F) passedHigh = true;
      continue;
    }
    if (ignoreCase && !passedHigh) {
      auto fa = static_cast<signed char>(ca >= 'a' && ca <= 'z' ? ca - 'a' + 'A' : ca);
      auto fb = static_cast<signed char>(cb >= 'a' && cb <= 'z' ? cb - 'a' + 'A' : cb);
      if (fa == fb) continue;
      return fa - fb;
    }
    return ca - cb;
  }
  return 0;
}

namespace {

struct ScanTables {
  const unsigned char* built = nullptr;
  unsigned char classes[256];
  LeadRanges ranges;
};

// The class table and lead ranges of a lead-byte table, built once per thread and code page.
const ScanTables& TablesFor(const unsigned char* leads) {
  thread_local ScanTables tables;
  if (tables.built != leads) {
    unsigned char* table = tables.classes;
    for (int b = 0; b < 256; ++b) {
      unsigned char k = leads[b] != 0 ? kClassLead : 0;
      if (b == '<' || b == '>' || b == 0) k |= kClassTextStop;
      if (b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '>' || b == '/' || b == 0) {
        k |= kClassNameStop;
      }
      if (b == '>' || b == 0) k |= kClassSectionStop;
      if (b == '=' || b == '<' || b == '>' || b == 0) k |= kClassAttrStop;
      if (b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '<' || b == '>' || b == 0) {
        k |= kClassUnquotedStop;
      }
      if (b == ' ' || b == '\t' || b == '\n' || b == '\r') k |= kClassSpace;
      if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' ||
          b == ':' || b == '.' || b == '-') {
        k |= kClassAttrName;
      }
      table[b] = k;
    }
    LeadRanges& r = tables.ranges;
    r = LeadRanges{};
    for (int b = 0; b < 256 && r.count >= 0;) {
      if (leads[b] == 0) {
        ++b;
        continue;
      }
      int e = b;
      while (e + 1 < 256 && leads[e + 1] != 0) ++e;
      if (r.count == 3 || b <= '>') {  // '<', '>' and NUL lie below every range kept
        r.count = -1;
        break;
      }
      r.lo[r.count] = static_cast<unsigned char>(b);
      r.span[r.count] = static_cast<unsigned char>(e - b);
      ++r.count;
      b = e + 1;
    }
    r.high = r.count == 0 || (r.count > 0 && r.lo[0] >= 0x80);
    tables.built = leads;
  }
  return tables;
}

}  // namespace

TokenCursor::TokenCursor(const char* t, std::int32_t len, std::uint32_t f)
    : text(t), length(len), flags(f), leads(win32::LeadByteTable()) {
  const ScanTables& tables = TablesFor(leads);
  classes = tables.classes;
  leadRanges = &tables.ranges;
}

bool TokenCursor::SkipWhitespace() {
  while (position < length && IsXmlSpace(text[position])) ++position;
  tokenStart = position;
  tokenEnd = position - 1;
  return position < length && text[position] != '\0';
}

namespace {

bool EndsWord(char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\r': case '!': case '"': case '\'': case '/':
    case ';': case '<': case '=': case '>': case '?': case '\\': case '\0':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TokenCursor::NextWord() {
  if (!SkipWhitespace()) return false;
  // A word-ending character is a word of its own, so '=' comes back alone. Other words advance by
  // CharLen, so that a trail byte such as 5C, the backslash, does not end them.
  if (EndsWord(text[position])) {
    ++position;
  } else {
    while (position < length && !EndsWord(text[position])) position += CharLen(position);
  }
  tokenEnd = position - 1;
  return true;
}

bool TokenCursor::TokenEquals(const char* name) const {
  std::int32_t n = TokenLength();
  if (n < 0 || name == nullptr) return false;
  if (CompareNames(text + tokenStart, name, n, (flags & kCursorIgnoreCase) != 0) != 0) {
    return false;
  }
  // Only the token's length was compared, so name must end here too: the token meta does not equal
  // metadata, whose next character is d.
  char after = name[n];
  return after == '\0' || after == ' ' || after == '=' || after == '/' || after == '[' ||
         after == ']';
}

std::string TokenCursor::TokenText() const {
  std::int32_t n = TokenLength();
  return n > 0 ? std::string(text + tokenStart, static_cast<size_t>(n)) : std::string();
}

}  // namespace xml
