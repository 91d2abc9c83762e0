// The tokenizer of CXmlDoc: one node per call, read whole characters at a time; and the loop of
// the parse that enters the nodes into the element index.
//
// A small state machine: which opener has been read ('<', "<!", "<!-", "<!["), whether a
// construct is open with its end marker, the attribute state of a start tag (so that '>' inside a
// quoted value does not end it), and the quoting of declarations nested in a document type. End
// markers longer than one character are matched on the last two *characters*, so a GBK trail byte
// such as ']' never completes "]]>".
#include "probe/xml/xml_doc.h"

#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "probe/xml/open_names.h"

namespace xml {

namespace {

enum class State { kStart, kWhitespace, kLt, kLtBang, kLtBangDash, kLtBangBracket, kDoctype, kBody };
enum class Attr { kNone, kAfterEq, kDouble, kSingle, kUnquoted };

bool IsNameStart(unsigned char c) {
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || c > 0x60;
}

const char* UnterminatedType(std::int32_t type, bool doctype) {
  if (doctype) return "document_type";
  switch (type) {
    case kNodeStartTag: return "start_tag";
    case kNodeEndTag: return "end_tag";
    case kNodeCdata: return "cdata_section";
    case kNodeProcessingInstruction: return "processing_instruction";
    case kNodeComment: return "comment";
    default: return "tag";
  }
}

// What the scans read of a cursor, copied once per parse so that it stays in registers while the
// element index is written.
struct Scan {
  explicit Scan(const TokenCursor& c)
      : t(c.text),
        len(c.length),
        cls(c.classes),
        ranges(c.leadRanges),
        leadsHigh(c.leadRanges->high) {}
  const char* t;
  std::int32_t len;
  const unsigned char* cls;
  const LeadRanges* ranges;
  bool leadsHigh;  // no byte below 0x80 is a lead byte
  unsigned char Class(std::int32_t i) const { return cls[static_cast<unsigned char>(t[i])]; }
  // As TokenCursor::CharLen, from the lead bit of the classes.
  std::int32_t CharLen(std::int32_t i) const {
    return 1 + (Class(i) & kClassLead & static_cast<unsigned char>(i + 1 < len));
  }
};

// The end of a text run that starts at `from`, a character boundary: the first '<', '>' or NUL
// that is no trail byte, or the terminator at c.length whatever precedes it. A position after a
// byte that is no lead byte is always a character boundary, so the lead bytes before a stop byte
// pair up from there, and an odd count means the stop byte is a trail byte, swallowed by the
// character before it.
std::int32_t TextStopByTable(const Scan& c, std::int32_t from) {
  // The C library's set scan (which also stops at the terminator), then the lead bytes right
  // before the stop counted back: each byte is looked at once forwards and at most once
  // backwards.
  const char* t = c.t;
  const unsigned char* cls = c.cls;
  for (;;) {
    const std::int32_t q = from + static_cast<std::int32_t>(std::strcspn(t + from, "<>"));
    std::int32_t boundary = q;
    while (boundary > from &&
           (cls[static_cast<unsigned char>(t[boundary - 1])] & kClassLead) != 0) {
      --boundary;
    }
    if (((q - boundary) & 1) == 0 || q >= c.len) return q;
    from = q + 1;  // a trail byte: the character ends here
  }
}

#if defined(__SSE2__)

// The scans read whole aligned or in-page blocks past the end of what they decide on, which the
// address sanitizer (GCC's and Clang's) is told to let be.
#if defined(__SANITIZE_ADDRESS__)
#define DORVEX_XML_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORVEX_XML_ASAN 1
#endif
#endif
#if defined(DORVEX_XML_ASAN)
#define DORVEX_XML_BLOCK_READ [[gnu::no_sanitize_address, gnu::noinline]]
#else
#define DORVEX_XML_BLOCK_READ [[gnu::always_inline]] inline
#endif

// The trail bytes of a block (bit i: byte i), from its lead bytes: a lead byte that is itself a
// trail byte starts nothing. Runs of lead bytes that start on an odd bit are added into, so that
// the carry of the addition moves each such run's start to the bit after it; the parity of each
// bit then tells lead from trail. `carry` (0 or 1) says whether the block's first byte is a trail
// byte, and comes back for the next block.
template <typename M>
inline M Trails(M leads, M& carry) {
  constexpr M kEven = static_cast<M>(0x5555555555555555ull);
  const M leading = static_cast<M>(leads & ~carry);
  const M follows = static_cast<M>(static_cast<M>(leading << 1) | carry);
  const M oddStarts = static_cast<M>(leading & ~kEven & ~follows);
  M evenStarts;
  carry = __builtin_add_overflow(oddStarts, leading, &evenStarts) ? 1 : 0;
  return static_cast<M>((kEven ^ static_cast<M>(evenStarts << 1)) & follows);
}

DORVEX_XML_BLOCK_READ __m128i Aligned16(const char* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// A load of 16 bytes at p stays inside p's page.
inline bool Within16(const char* p) {
  return (reinterpret_cast<std::uintptr_t>(p) & 4095) <= 4096 - 16;
}

DORVEX_XML_BLOCK_READ __m128i Bytes(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Masks of the stop bytes and of the lead bytes of 16 bytes.
template <int kRanges>
struct BlockMasks {
  explicit BlockMasks(const LeadRanges& r) {
    for (int k = 0; k < kRanges; ++k) {
      lo[k] = _mm_set1_epi8(static_cast<char>(r.lo[k]));
      span[k] = _mm_set1_epi8(static_cast<char>(r.span[k]));
    }
  }
  std::uint32_t Stops(__m128i x) const {
    const __m128i s = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('<')), _mm_cmpeq_epi8(x, _mm_set1_epi8('>'))),
        _mm_cmpeq_epi8(x, _mm_setzero_si128()));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(s));
  }
  std::uint32_t Leads(__m128i x) const {
    __m128i l = _mm_setzero_si128();
    for (int k = 0; k < kRanges; ++k) {
      const __m128i d = _mm_sub_epi8(x, lo[k]);
      l = _mm_or_si128(l, _mm_cmpeq_epi8(_mm_min_epu8(d, span[k]), d));
    }
    return static_cast<std::uint32_t>(_mm_movemask_epi8(l));
  }
  __m128i lo[kRanges > 0 ? kRanges : 1];
  __m128i span[kRanges > 0 ? kRanges : 1];
};

// The same end by vector scans: from the stop and lead masks of each block, the trail bytes and
// so the first stop byte that is none. Most text runs are short, so the run's first blocks are
// of 16 bytes; from a 64-byte boundary on, blocks of 64. Blocks are aligned to their size, so no
// load crosses into a page the text does not reach; bytes before `from` and after the
// terminator are read but never decide anything.
//
// Before that, the first steps take 16 bytes from `from` itself, unaligned where the load stays
// inside the page, and decide by the lead bytes right before the first stop byte alone: those
// after the last byte that is no lead byte (a character boundary after it) or after `from` pair
// up, so an even count means the stop is no trail byte. A block without a stop byte hands on the
// next character boundary the same way. This costs no carry between blocks, and most runs end in
// the first or second step.
template <int kRanges>
DORVEX_XML_BLOCK_READ std::int32_t TextStopIn(const Scan& c, std::int32_t from) {
  const BlockMasks<kRanges> masks(*c.ranges);
  const char* const t = c.t;
  const char* const end = t + c.len;
  for (int step = 0; step < 4 && Within16(t + from); ++step) {
    const __m128i x = Bytes(t + from);
    const std::uint32_t stops = masks.Stops(x);
    const std::uint32_t leads = kRanges > 0 ? masks.Leads(x) : 0;
    const std::uint32_t before = stops != 0 ? (stops & -stops) - 1 : 0xFFFF;  // bytes before it
    const std::uint32_t plain = ~leads & before;
    const int boundary = plain != 0 ? 32 - __builtin_clz(plain) : 0;
    if (stops != 0) {
      const int first = __builtin_ctz(stops);
      if (((first - boundary) & 1) == 0 || t + from + first == end) return from + first;
      from += first + 1;  // a trail byte: the next byte starts a character
    } else {
      from += 16 + ((16 - boundary) & 1);
      if (t + from > end) return c.len;  // the terminator is a trail byte: it still ends the text
    }
  }
  const char* block = reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(t + from) &
                                                    ~std::uintptr_t{15});
  std::uint16_t carry16 = 0;
  auto valid = static_cast<std::uint16_t>(0xFFFFu << (t + from - block));
  for (;;) {
    const __m128i x = Aligned16(block);
    std::uint32_t hits = masks.Stops(x) & valid;
    if constexpr (kRanges > 0) {
      hits &= ~static_cast<std::uint32_t>(
          Trails(static_cast<std::uint16_t>(masks.Leads(x) & valid), carry16));
    }
    if (end >= block && end < block + 16) hits |= 1u << (end - block);
    if (hits != 0) return static_cast<std::int32_t>(block - t) + __builtin_ctz(hits);
    valid = 0xFFFF;
    block += 16;
    if ((reinterpret_cast<std::uintptr_t>(block) & 63) == 0) break;
  }
  std::uint64_t carry = carry16;
  for (;; block += 64) {
    std::uint64_t stops = 0, leads = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i x = Aligned16(block + 16 * i);
      stops |= static_cast<std::uint64_t>(masks.Stops(x)) << (16 * i);
      if constexpr (kRanges > 0) leads |= static_cast<std::uint64_t>(masks.Leads(x)) << (16 * i);
    }
    std::uint64_t hits = stops;
    if constexpr (kRanges > 0) hits &= ~Trails(leads, carry);
    if (end >= block && end < block + 64) hits |= std::uint64_t{1} << (end - block);
    if (hits != 0) return static_cast<std::int32_t>(block - t) + __builtin_ctzll(hits);
  }
}

std::int32_t TextStop(const Scan& c, std::int32_t from) {
  switch (c.ranges->count) {
    case 0: return TextStopIn<0>(c, from);
    case 1: return TextStopIn<1>(c, from);
    case 2: return TextStopIn<2>(c, from);
    case 3: return TextStopIn<3>(c, from);
    default: return TextStopByTable(c, from);
  }
}

#else

std::int32_t TextStop(const Scan& c, std::int32_t from) { return TextStopByTable(c, from); }

#endif

// Names, attribute names and quoted values are short and of every length. Their loops step one
// byte at a time and look up nothing the next step depends on, so the processor runs ahead along
// the predicted path; a vector step would put its mask and bit search between each name and the
// next read.
//
// The end of a name that starts at q: the first name-stop byte, multi-byte characters whole.
// Single-byte name characters are taken in an inner loop; no stop byte is a lead byte.
inline std::int32_t NameEnd(const Scan& s, std::int32_t q) {
  for (;;) {
    unsigned char k;
    while (((k = s.Class(q)) & (kClassNameStop | kClassLead)) == 0) ++q;
    if ((k & kClassNameStop) != 0) return q;
    q += q + 1 < s.len ? 2 : 1;
  }
}

// The first byte at or after q that is no plain attribute name byte.
inline std::int32_t AttributeNameEnd(const Scan& s, std::int32_t q) {
  while ((s.Class(q) & kClassAttrName) != 0) ++q;
  return q;
}

// The first `quote` or NUL at or after q, multi-byte characters whole. Where no byte below 0x80
// is a lead byte, single-byte characters other than the quote are taken in an inner loop.
inline std::int32_t QuotedEnd(const Scan& s, std::int32_t q, char quote) {
  const char* t = s.t;
  for (;;) {
    if (s.leadsHigh) {
      while (static_cast<signed char>(t[q]) > 0 && t[q] != quote) ++q;
    }
    if (t[q] == quote || t[q] == '\0') return q;
    q += s.CharLen(q);
  }
}

// Two names of n bytes in the text that ends at `end` (its terminator) are spelled alike. Most
// names are short, so those of up to 8 bytes are compared as one word where both words lie in
// the text, instead of by a library call.
inline bool SameName(const char* a, const char* b, std::int32_t n, const char* end) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (n >= 0 && n <= 8 && a + 8 <= end + 1 && b + 8 <= end + 1) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    const std::uint64_t mask = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    return ((x ^ y) & mask) == 0;
  }
#endif
  return std::memcmp(a, b, static_cast<size_t>(n)) == 0;
}

// The text at pos, which starts with "</", goes on with the open name `in` and '>' (`n`: the
// name's length).
inline bool IsEndTagOf(const char* t, std::int32_t len, std::int32_t pos,
                       const OpenNames::Entry& in, std::int32_t& n) {
  n = in.length;
  return n <= len - pos - 3 && t[pos + 2 + n] == '>' &&
         SameName(t + pos + 2, t + in.offset, n, t + len);
}

// A node read without the state machine: its type, flags and end, and for tags the name.
struct CommonNode {
  std::int32_t type;
  std::uint32_t flags;
  std::int32_t end;        // the position after the node
  std::int32_t nameStart;  // tags only
  std::int32_t nameEnd;    // inclusive
};

// The nodes that make up most documents, taken without the state machine: whitespace before a
// tag, text, end tags without whitespace, and start tags whose attributes are plain names with
// quoted values. The answer is the one the state machine gives for them; anything else (and any
// node that would record a result) is left to it (false, `n` undefined). The answer goes into a
// caller's local, so that a caller that takes it inline keeps it in registers.
[[gnu::always_inline]] inline bool ReadCommonNode(const Scan& s, std::int32_t start,
                                                  CommonNode& n) {
  const char* t = s.t;
  std::int32_t q = start;
  n.flags = 0;
  const char ch = t[q];
  if (ch == '<') {
    const auto next = static_cast<unsigned char>(t[q + 1]);
    if (next == '/') {
      const std::int32_t end = NameEnd(s, q + 2);
      if (t[end] != '>') return false;
      n.nameStart = q + 2;
      n.nameEnd = end - 1;
      n.end = end + 1;
      n.type = kNodeEndTag;
      return true;
    }
    if (!IsNameStart(next)) return false;
    const std::int32_t nameEnd = NameEnd(s, q + 1);
    q = nameEnd;
    char last = 0;  // the last character of the attribute area
    for (;;) {
      const char x = t[q];
      if ((s.Class(q) & kClassSpace) == 0) {
        if (x == '>') break;
        if (x != '/' || t[q + 1] != '>') return false;
        last = '/';
        ++q;
        break;
      }
      ++q;
      while ((s.Class(q) & kClassSpace) != 0) ++q;
      if ((s.Class(q) & kClassAttrName) == 0) {
        if (t[q] != '>' && t[q] != '/') return false;
        last = t[q - 1];
        continue;
      }
      q = AttributeNameEnd(s, q + 1);
      if (t[q] != '=') return false;
      const char quote = t[q + 1];
      if (quote != '"' && quote != '\'') return false;
      q = QuotedEnd(s, q + 2, quote);
      if (t[q] != quote) return false;
      ++q;  // the closing quote
      last = quote;
    }
    if (last == '/') n.flags = kNodeEmptyElement;
    n.nameStart = start + 1;
    n.nameEnd = nameEnd - 1;
    n.end = q + 1;
    n.type = kNodeStartTag;
    return true;
  }
  if ((s.Class(q) & kClassSpace) != 0) {
    ++q;
    while ((s.Class(q) & kClassSpace) != 0) ++q;
    if (t[q] != '<' && !(t[q] == '\0' && q >= s.len)) return false;
    n.end = q;
    n.type = kNodeWhitespace;
    return true;
  }
  if (ch == '\0' || ch == '>') return false;
  // Text: the stop byte after the first character, with the lead bytes before it counted back
  // as in the state machine.
  q = TextStop(s, q + s.CharLen(q));
  n.end = t[q] == '>' ? q + 1 : q;
  n.type = kNodeText;
  return true;
}

// ReadCommonNode for a cursor and a node.
inline bool ParseCommonNode(TokenCursor& c, ParsedNode& node) {
  CommonNode n;
  const std::int32_t start = c.position;
  if (!ReadCommonNode(Scan(c), start, n)) return false;
  if (n.type == kNodeStartTag || n.type == kNodeEndTag) {
    c.tokenStart = n.nameStart;
    c.tokenEnd = n.nameEnd;
  }
  node.start = start;
  node.flags = n.flags;
  node.type = n.type;
  node.length = n.end - start;
  c.position = n.end;
  return true;
}

// Any node, by the state machine. Kept out of line so that the common nodes pay nothing for its
// setup.
[[gnu::noinline]] std::int32_t ParseNodeByStates(TokenCursor& c, ParsedNode& node) {
  // REQUIRES (as for every cursor): t[len] is the terminator, which stops every scanning loop.
  const char* t = c.text;
  const std::int32_t len = c.length;
  const unsigned char* cls = c.classes;
  std::int32_t pos = c.position;
  node.start = pos;
  node.flags = 0;

  std::int32_t type = kNodeBadTag;
  State state = State::kStart;
  const char* marker = "";
  std::int32_t markerLen = 0;
  bool nested = false;       // a construct nested in a document type is open
  bool inDoctype = false;    // the node is a document type
  bool declQuoting = false;  // a nested declaration: quotes toggle
  char declQuote = 0;
  bool nameOpen = false;
  std::int32_t nameStart = 0;
  bool attrs = false;  // the attribute area of a start tag or a bad tag is being read
  Attr attr = Attr::kNone;
  char last = 0, prev = 0;       // last two characters of the attribute area
  std::int32_t p1 = -1, p2 = -1;  // starts of the last two characters read

  auto open = [&](std::int32_t ty, const char* m, std::int32_t ml) {
    type = ty;
    marker = m;
    markerLen = ml;
    state = State::kBody;
    attr = Attr::kNone;
    last = prev = 0;
  };
  auto bad = [&](const char* result) {
    AddResult(node.results, result, nullptr, 0, node.start, -1);
    open(kNodeBadTag, ">", 1);
    attrs = true;
  };
  auto step = [&](std::int32_t n) {
    p2 = p1;
    p1 = pos;
    pos += n;
  };

  for (;;) {
    char ch = pos < len ? t[pos] : '\0';
    if (ch == '\0') {
      if (pos == node.start) {
        node.type = 0;
        node.length = 0;
        c.position = pos;
        return kNodeEnd;
      }
      if (!inDoctype && (state == State::kWhitespace ||
                         (state == State::kBody && type == kNodeText))) {
        break;
      }
      AddResult(node.results, "unterminated_tag_syntax", UnterminatedType(type, inDoctype),
                kResultType, node.start, -1);
      type = kNodeBadTag;
      break;
    }
    const auto uc = static_cast<unsigned char>(ch);
    switch (state) {
      case State::kStart:
        if (ch == '<') {
          state = State::kLt;
          step(1);
        } else if (IsXmlSpace(ch)) {
          type = kNodeWhitespace;
          state = State::kWhitespace;
          step(1);
        } else {
          open(kNodeText, "<", 1);
          step(c.CharLen(pos));
        }
        continue;
      case State::kWhitespace:
        if (ch == '<') goto done;
        if (!IsXmlSpace(ch)) open(kNodeText, "<", 1);
        step(c.CharLen(pos));
        continue;
      case State::kLt:
        if (IsNameStart(uc)) {
          open(kNodeStartTag, ">", 1);
          nameOpen = true;
          nameStart = pos;
          step(c.CharLen(pos));
        } else if (ch == '/') {
          open(kNodeEndTag, ">", 1);
          nameOpen = true;
          nameStart = pos + 1;
          step(1);
        } else if (ch == '!') {
          state = State::kLtBang;
          step(1);
        } else if (ch == '?') {
          open(kNodeProcessingInstruction, "?>", 2);
          nameOpen = true;
          nameStart = pos + 1;
          step(1);
        } else {
          bad("first_tag_syntax");  // the character is read again as part of the bad tag
        }
        continue;
      case State::kLtBang:
        if (ch == '-') {
          state = State::kLtBangDash;
          step(1);
        } else if (nested) {
          if (ch == 'A' || ch == 'E' || ch == 'N') {
            open(kNodeDocumentType, ">", 1);
            declQuoting = true;
            declQuote = 0;
            step(1);
          } else {
            bad("doctype_tag_syntax");
          }
        } else if (ch == '[') {
          state = State::kLtBangBracket;
          step(1);
        } else if (ch == 'D') {
          type = kNodeDocumentType;
          inDoctype = true;
          state = State::kDoctype;
          step(1);
        } else {
          bad("exclamation_tag_syntax");
        }
        continue;
      case State::kLtBangDash:
        if (ch == '-') {
          open(kNodeComment, "-->", 3);
          step(1);
        } else {
          bad("comment_tag_syntax");
        }
        continue;
      case State::kLtBangBracket:
        if (ch == 'C') {
          open(kNodeCdata, "]]>", 3);
          step(1);
        } else {
          bad("cdata_section_syntax");
        }
        continue;
      case State::kDoctype:
        if (ch == '<') {
          nested = true;
          state = State::kLt;
          step(1);
          continue;
        }
        if (ch == '>') {
          step(1);
          type = kNodeDocumentType;
          goto done;
        }
        step(c.CharLen(pos));
        continue;
      case State::kBody:
        break;
    }

    // A construct is open. The loops below take the long runs (names, text, quoted values,
    // bodies of comments and sections) without the general per-character dispatch.
    if (nameOpen) {
      std::int32_t q = pos;
      for (;;) {
        const unsigned char k = cls[static_cast<unsigned char>(t[q])];
        if ((k & kClassNameStop) != 0) break;
        p2 = p1;
        p1 = q;
        q += 1 + (k & kClassLead & static_cast<unsigned char>(q + 1 < len));
      }
      pos = q;
      if (q >= len || t[q] == '\0') continue;  // the text ends inside the name
      c.tokenStart = nameStart;
      c.tokenEnd = pos - 1;
      nameOpen = false;
      last = prev = 0;
      if (type == kNodeStartTag) attrs = true;
      ch = t[pos];
    }
    if (!nested) {
      if (type == kNodeText) {
        // Text runs are long: one vector scan to the stop byte.
        const std::int32_t q = TextStop(Scan(c), pos);
        if (t[q] == '<') {
          pos = q;
          goto done;
        }
        if (t[q] == '>') {
          pos = q + 1;
          goto done;
        }
        pos = q;
        continue;
      }
      if (type == kNodeComment || type == kNodeCdata || type == kNodeProcessingInstruction ||
          type == kNodeEndTag) {
        std::int32_t q = pos;
        for (;;) {
          const unsigned char k = cls[static_cast<unsigned char>(t[q])];
          if ((k & kClassSectionStop) != 0) break;
          p2 = p1;
          p1 = q;
          q += 1 + (k & kClassLead & static_cast<unsigned char>(q + 1 < len));
        }
        pos = q;
        if (q >= len || t[q] == '\0') continue;
        ch = '>';
      }
    }
    if (attrs && (attr == Attr::kDouble || attr == Attr::kSingle)) {
      const char quote = attr == Attr::kDouble ? '"' : '\'';
      std::int32_t q = pos, lastStart = -1;
      while (q < len) {
        const char x = t[q];
        if (x == quote || x == '\0' || (x == '<' && type == kNodeBadTag)) break;
        lastStart = q;
        q += c.CharLen(q);
      }
      if (lastStart >= 0) {
        prev = lastStart > pos ? t[lastStart - 1] : last;  // only `last` matters at the quote
        last = t[lastStart];
        p2 = lastStart;
        p1 = lastStart;
      }
      pos = q;
      if (q >= len || t[q] == '\0') continue;
      ch = t[q];
    }
    if (attrs && (attr == Attr::kNone || attr == Attr::kUnquoted)) {
      // Between attributes and inside unquoted values most characters only become the last
      // character read; the loop stops at every byte that can change the state or end the tag.
      const unsigned char stop = attr == Attr::kNone ? kClassAttrStop : kClassUnquotedStop;
      std::int32_t q = pos, lastStart = -1, prevStart = -1;
      for (;;) {
        const unsigned char k = cls[static_cast<unsigned char>(t[q])];
        if ((k & stop) != 0) break;
        prevStart = lastStart;
        lastStart = q;
        q += 1 + (k & kClassLead & static_cast<unsigned char>(q + 1 < len));
      }
      if (lastStart >= 0) {
        prev = prevStart >= 0 ? t[prevStart] : last;
        last = t[lastStart];
        p2 = prevStart >= 0 ? prevStart : p1;
        p1 = lastStart;
      }
      pos = q;
      if (q >= len || t[q] == '\0') continue;
      ch = t[q];
    }
    const bool quoted = (attrs && (attr == Attr::kDouble || attr == Attr::kSingle)) ||
                        (declQuoting && declQuote != 0);
    if (ch == '>' && !quoted) {
      bool ends = markerLen == 1;
      if (!ends && pos - node.start > markerLen) {
        if (markerLen == 2) {
          ends = p1 == pos - 1 && t[p1] == marker[0];
        } else {
          ends = p1 == pos - 1 && p2 == pos - 2 && t[p2] == marker[0] && t[p1] == marker[1];
        }
      }
      if (ends) {
        if (!nested && type == kNodeStartTag && last == '/' &&
            !(attr == Attr::kUnquoted && !IsXmlSpace(prev) && prev != '"' && prev != '\'')) {
          node.flags |= kNodeEmptyElement;
        }
        step(1);
        if (nested) {
          nested = false;
          declQuoting = false;
          attrs = false;
          type = kNodeDocumentType;
          state = State::kDoctype;
          continue;
        }
        goto done;
      }
    }
    if (ch == '<' && (type == kNodeText || type == kNodeBadTag)) goto done;
    if (attrs) {
      switch (attr) {
        case Attr::kDouble:
          if (ch == '"') attr = Attr::kNone;
          break;
        case Attr::kSingle:
          if (ch == '\'') attr = Attr::kNone;
          break;
        case Attr::kAfterEq:
          if (ch == '"') {
            attr = Attr::kDouble;
          } else if (ch == '\'') {
            attr = Attr::kSingle;
          } else if (!IsXmlSpace(ch)) {
            attr = Attr::kUnquoted;
          }
          break;
        case Attr::kUnquoted:
          if (IsXmlSpace(ch)) attr = Attr::kNone;
          break;
        case Attr::kNone:
          if (ch == '=' && last != '=') attr = Attr::kAfterEq;
          break;
      }
      prev = last;
      last = ch;
    } else if (declQuoting) {
      if (ch == '"' && declQuote != '\'') {
        declQuote = declQuote == '"' ? 0 : '"';
      } else if (ch == '\'' && declQuote != '"') {
        declQuote = declQuote == '\'' ? 0 : '\'';
      }
    }
    step(c.CharLen(pos));
  }
done:
  c.position = pos;
  node.type = type;
  node.length = pos - node.start;
  return type;
}

}  // namespace

std::int32_t CXmlDoc::ParseNode(TokenCursor& c, ParsedNode& node) {
  if (ParseCommonNode(c, node)) return node.type;
  return ParseNodeByStates(c, node);
}

std::int32_t CXmlDoc::ParseElements(std::int32_t parent, TokenCursor& cursor) {
  cursor.position = 0;
  std::int32_t c = parent;
  const std::int32_t base = slots_[parent].level;
  std::int32_t first = 0;
  OpenNames open(cursor.text, (cursor.flags & kCursorIgnoreCase) != 0);  // innermost last
  const Scan s(cursor);
  const char* t = s.t;
  const bool ignoreCase = (cursor.flags & kCursorIgnoreCase) != 0;
  const auto len = s.len;

  // The log is bounded, so names are only copied while results can still be recorded.
  auto nameOf = [&](const OpenNames::Entry& n) {
    return log_.size() < 1000 ? std::string(t + n.offset, static_cast<size_t>(n.length))
                              : std::string();
  };
  // Closes the open elements deeper than `depth`, innermost first. Each close hangs the children
  // after the element, so at the end everything after the outermost closed element in its
  // parent's list was moved there and gets that parent in one pass: closing many nested
  // elements stays linear.
  auto closeDownTo = [&](size_t depth, std::int32_t offset2) {
    std::int32_t outer = 0;
    while (open.depth() > depth) {
      const std::int32_t x = c;
      CloseUnended(x, offset2, parent, nameOf(open.innermost()));
      open.Pop();
      outer = x;
      c = slots_[x].parent;
    }
    if (outer == 0) return;
    const std::int32_t p = slots_[outer].parent;
    for (std::int32_t y = slots_[outer].nextSibling; y != 0; y = slots_[y].nextSibling) {
      slots_[y].parent = p;
    }
  };

  // The slots of the current parent `c`, of its first child and of its last child `li` (null:
  // no children), so that entering a child does not look them up again; valid until an
  // allocation or recovery moves slots or changes `c`'s children, when enter() takes them anew.
  // Each open element keeps its parent's in `saved`, so that its end tag gives them back without
  // a look-up: then the parent's last child is the element just closed. An allocation bumps
  // `era`, and what was saved before it is taken anew.
  ElementSlot* cp = nullptr;
  ElementSlot* fp = nullptr;
  ElementSlot* lp = nullptr;
  std::int32_t li = 0;
  struct Saved {
    ElementSlot* cp;
    ElementSlot* fp;
    std::uint32_t era;
  };
  std::vector<Saved> saved;
  std::uint32_t era = 0;
  auto enter = [&] {
    cp = &slots_[c];
    const std::int32_t f = cp->firstChild;
    if (f == 0) {
      fp = lp = nullptr;
      return;
    }
    fp = &slots_[f];
    li = fp->prevSibling;
    lp = &slots_[li];
  };
  enter();

  // The node's fields live in locals, so that the common nodes never go through memory; the
  // state machine's answer is copied into them.
  ParsedNode node;
  std::int32_t pos = 0;
  std::int32_t depth = 0;  // open.depth()
  for (;;) {
    const std::int32_t start = pos;
    CommonNode n;
    std::int32_t type;
    bool results = false;  // the node has syntax results in node.results
    bool closesInnermost = false;
    std::int32_t innermostLength = 0;
    if (t[pos] == '<' && t[pos + 1] == '/' && depth >= 1 && !ignoreCase &&
        IsEndTagOf(t, len, pos, open.innermost(), innermostLength)) {
      // Most end tags close the innermost element with the same spelling, and then that name is
      // the whole name the tokenizer would read (it holds no stop byte and ends at a character
      // boundary): one comparison, no scan.
      closesInnermost = true;
      n.type = type = kNodeEndTag;
      n.flags = 0;
      n.nameStart = pos + 2;
      n.nameEnd = pos + 1 + innermostLength;
      n.end = pos + 3 + innermostLength;
    } else if (ReadCommonNode(s, pos, n)) {
      type = n.type;
    } else {
      cursor.position = pos;
      if (!node.results.empty()) node.results.clear();
      type = ParseNodeByStates(cursor, node);
      if (type == kNodeEnd) break;
      results = !node.results.empty();
      n.flags = node.flags;
      n.end = cursor.position;
      n.nameStart = cursor.tokenStart;
      n.nameEnd = cursor.tokenEnd;
    }
    pos = n.end;
    const std::int32_t length = n.end - start;
    if (type == kNodeStartTag) {
      cursor.tokenStart = n.nameStart;
      cursor.tokenEnd = n.nameEnd;
      std::int32_t e;
      if (slotsInUse_ < slots_.count()) {
        e = slotsInUse_++;
      } else {
        NewSlot(e);
        enter();  // the last segment may have moved
        ++era;
      }
      if (first == 0) first = e;
      ElementSlot& es = slots_[e];
      if (fp == nullptr) {
        cp->firstChild = e;
        es.prevSibling = e;
        es.flags = kSlotFirstChild;
        fp = &es;
      } else {
        lp->nextSibling = e;
        es.prevSibling = li;
        fp->prevSibling = e;
        es.flags = 0;
      }
      lp = &es;
      li = e;
      es.parent = c;
      es.nextSibling = 0;
      es.firstChild = 0;
      es.level = base + depth;
      es.start = start;
      es.startTagLength = length;
      es.endTagLength = 0;
      es.length = length;
      if ((n.flags & kNodeEmptyElement) == 0) {
        open.Push(n.nameStart, n.nameEnd - n.nameStart + 1, e);
        saved.push_back({cp, fp, era});
        ++depth;
        c = e;
        cp = &es;
        fp = lp = nullptr;
      }
    } else if (type == kNodeEndTag) {
      cursor.tokenStart = n.nameStart;
      cursor.tokenEnd = n.nameEnd;
      const char* name = t + n.nameStart;
      const std::int32_t nl = n.nameEnd - n.nameStart + 1;
      size_t k = 0;
      if (closesInnermost || (depth >= 1 && !ignoreCase && open.innermost().length == nl &&
                              SameName(name, t + open.innermost().offset, nl, t + len))) {
        k = static_cast<size_t>(depth);
      } else {
        k = open.FindClosed(n.nameStart, nl);
      }
      if (k >= 1) {
        if (open.depth() > k) {
          // Recovery changes the lists inside the element this tag closes, not its parent's.
          closeDownTo(k, n.nameStart - 1);
          saved.resize(k);
        }
        const std::int32_t m = open.innermost().slot;
        ElementSlot& ms = slots_[m];
        ms.length = start + length - ms.start;
        ms.endTagLength = length;
        c = ms.parent;
        open.Pop();
        depth = static_cast<std::int32_t>(open.depth());
        const Saved back = saved.back();
        saved.pop_back();
        if (back.era == era) {
          cp = back.cp;
          fp = back.fp;
          lp = &ms;
          li = m;
        } else {
          enter();
        }
      } else {
        slots_[parent].flags |= kSlotNotWellFormed;
        slots_[c].flags |= kSlotHasError;
        if (log_.size() < 1000) {
          std::string nm(name, static_cast<size_t>(nl > 0 ? nl : 0));
          AddResult(log_, "lone_end_tag", nm.c_str(), 0, start, -1);
        }
      }
    } else if (type == kNodeBadTag || results) {
      // A bad tag, or a document type with a malformed declaration inside (the node is still
      // the whole document type): its results are taken now, before the next node clears them.
      slots_[parent].flags |= kSlotNotWellFormed;
      slots_[c].flags |= kSlotHasError;
      if (log_.size() < 1000) log_ += node.results;
    }
  }
  closeDownTo(0, len);
  return first;
}

}  // namespace xml
