// A reading position in a NUL-terminated ANSI text, shared by the parser, the attribute finder and
// the declaration sniffer, and the name comparison they use. Multi-byte characters are stepped
// whole by the lead bytes of the ANSI code page; nothing is read past the terminator.
#pragma once

#include <cstdint>
#include <string>

namespace xml {

inline constexpr std::uint32_t kCursorIgnoreCase = 0x8;
inline constexpr std::uint32_t kCursorQuotedValue = 0x8000;

// Compares n bytes as signed characters: the difference of the first unequal pair, else 0. With
// ignoreCase an unequal pair is compared again with ASCII letters folded, until an equal byte above
// 0x7F has been passed. Stops at the first unequal pair, so a shorter NUL-terminated operand is
// never read past its NUL.
std::int32_t CompareNames(const char* a, const char* b, std::int32_t n, bool ignoreCase);

// True when c is whitespace in this class: space, tab, line feed, carriage return.
inline bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Byte classes of the tokenizer's scanning loops. The terminator is in every stop class, so a
// loop over a terminated text needs no separate bound check.
inline constexpr unsigned char kClassLead = 0x1;         // lead byte of the ANSI code page
inline constexpr unsigned char kClassTextStop = 0x2;     // '<', '>', NUL
inline constexpr unsigned char kClassNameStop = 0x4;     // whitespace, '>', '/', NUL
inline constexpr unsigned char kClassSectionStop = 0x8;  // '>', NUL
inline constexpr unsigned char kClassAttrStop = 0x10;    // '=', '<', '>', NUL
inline constexpr unsigned char kClassUnquotedStop = 0x20;  // whitespace, '<', '>', NUL
// Member classes: the terminator is in neither, so a loop over members stops there too.
inline constexpr unsigned char kClassSpace = 0x40;     // whitespace
inline constexpr unsigned char kClassAttrName = 0x80;  // a-z A-Z 0-9 '_' ':' '.' '-'

// The lead bytes of the ANSI code page as at most three ranges [lo, lo + span], for the vector
// scan of text runs; count -1 when the page's lead bytes do not fit that form or include a byte
// that ends text ('<', '>', NUL), and the scan falls back to the byte table.
struct LeadRanges {
  int count = 0;
  bool high = true;  // every lead byte is above 0x7F (count 0: there are none)
  unsigned char lo[3] = {};
  unsigned char span[3] = {};
};

struct TokenCursor {
  // REQUIRES: text[length] == '\0'. The text is borrowed and must outlive the cursor.
  TokenCursor(const char* text, std::int32_t length, std::uint32_t flags);

  std::int32_t tokenStart = 0;
  std::int32_t tokenEnd = -1;  // inclusive; -1 = no token
  std::int32_t position = 0;
  const char* text;
  std::int32_t length;
  std::uint32_t flags;
  std::int32_t savedTokenOffset = 0;
  std::int32_t savedWhitespace = 0;
  const unsigned char* leads;  // lead-byte table of the ANSI code page (entries 0 or 1)
  const unsigned char* classes;  // kClass* bits per byte, for the tokenizer's scanning loops
  const LeadRanges* leadRanges;  // the same lead bytes as ranges

  char At(std::int32_t i) const { return text[i]; }
  // Bytes of the character at i (1 or 2), never past the terminator. REQUIRES: i < length.
  std::int32_t CharLen(std::int32_t i) const {
    // Branch-free: lead-byte entries are 0 or 1, and GBK text alternates unpredictably.
    const unsigned char lead = leads[static_cast<unsigned char>(text[i])];
    return 1 + (lead & static_cast<unsigned char>(i + 1 < length));
  }

  // Skips whitespace; an empty token at the position; true when a non-NUL character follows.
  bool SkipWhitespace();
  // The next word, or a single word-ending character; false at the end of the text.
  bool NextWord();
  // The token equals `name` over the token's length, and name ends there (NUL, ' ', '=', '/',
  // '[' or ']').
  bool TokenEquals(const char* name) const;
  std::string TokenText() const;
  std::int32_t TokenLength() const { return tokenEnd - tokenStart + 1; }
};

}  // namespace xml
