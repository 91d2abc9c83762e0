// Multi-byte character stepping of the C runtime (_mbclen and friends), by the lead bytes of the
// ANSI code page (GetACP). Double-byte pages step two bytes from a lead byte; every other page,
// UTF-8 included (the runtime has no UTF-8 multi-byte mode), steps one byte.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

// True when `c` is a lead byte of a double-byte character in `codePage` (CP_ACP: the ANSI page).
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE c);

// 1 or 2: the length of the character at `c` by its first byte alone, in the ANSI code page.
// REQUIRES: c points at a readable byte. The trail byte is not looked at: callers that may hold
// a cut character (a lead byte before the NUL or the end) must use win32::CharLength.
std::size_t _mbclen(const unsigned char* c);

// Non-zero when `c` is a lead byte in the ANSI code page.
int _ismbblead(unsigned int c);

namespace win32 {

// Lead-byte table of the ANSI code page at the time of the call (256 entries, 1 for lead bytes,
// else 0). The pointer stays valid for the process; hot loops fetch it once.
const unsigned char* LeadByteTable();

// The bytes of the character at `p` by `leads`, never beyond `end` and never past a NUL: a lead
// byte whose trail would be the NUL or lie at or beyond `end` steps one byte. REQUIRES: p < end.
inline std::size_t CharLength(const unsigned char* leads, const char* p, const char* end) {
  return (leads[static_cast<unsigned char>(*p)] != 0 && p + 1 < end && p[1] != '\0') ? 2 : 1;
}

}  // namespace win32
