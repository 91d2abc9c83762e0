// Lead-byte tables of the double-byte code pages. The tables are fixed by the pages' designs
// (as Windows' CPINFO LeadByte ranges) and built once per page on first use.
#include "platform/win32/mbcs.h"

#include <array>
#include <initializer_list>

#include "platform/win32/codepage.h"

namespace {

using Table = std::array<unsigned char, 256>;

struct Range {
  unsigned char lo, hi;
};

Table Build(std::initializer_list<Range> ranges) {
  Table t{};
  for (Range r : ranges) {
    for (unsigned c = r.lo; c <= r.hi; ++c) t[c] = 1;
  }
  return t;
}

const Table& TableFor(UINT page) {
  static const Table kNone{};
  static const Table kGbk = Build({{0x81, 0xFE}});  // 936, 949, 950, 54936 lead bytes
  static const Table kSjis = Build({{0x81, 0x9F}, {0xE0, 0xFC}});
  static const Table kJohab = Build({{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}});
  static const Table kEuc = Build({{0xA1, 0xFE}});
  switch (page) {
    case 936:
    case 949:
    case 950:
    case 54936: return kGbk;
    case 932: return kSjis;
    case 1361: return kJohab;
    case 20932:
    case 20936:
    case 51932:
    case 51936:
    case 51949: return kEuc;
    default: return kNone;
  }
}

UINT ResolvePage(UINT page) {
  return (page == CP_ACP || page == CP_OEMCP || page == CP_THREAD_ACP) ? GetACP() : page;
}

}  // namespace

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE c) {
  return TableFor(ResolvePage(codePage))[c] != 0 ? TRUE : FALSE;
}

std::size_t _mbclen(const unsigned char* c) { return win32::LeadByteTable()[*c] != 0 ? 2 : 1; }

int _ismbblead(unsigned int c) { return c < 256 && win32::LeadByteTable()[c] != 0; }

namespace win32 {

const unsigned char* LeadByteTable() { return TableFor(GetACP()).data(); }

}  // namespace win32
