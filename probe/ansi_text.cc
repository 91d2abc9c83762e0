// A forward scan from the start: double-byte trail bytes overlap ASCII letters, so a boundary
// cannot be found by looking backwards from the cut.
#include "probe/ansi_text.h"

#include "platform/win32/codepage.h"
#include "platform/win32/mbcs.h"

bool IsAnsiLeadByte(unsigned char c) { return IsDBCSLeadByteEx(CP_THREAD_ACP, c) != FALSE; }

size_t CutAtCharBoundary(std::string_view text, size_t max_bytes) {
  size_t pos = 0;
  while (pos < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    size_t step = (IsAnsiLeadByte(c) && pos + 1 < text.size()) ? 2 : 1;
    if (pos + step > max_bytes) break;
    pos += step;
  }
  return pos;
}
