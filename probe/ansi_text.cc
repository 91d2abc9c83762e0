// A forward scan from the start: code page 936 trail bytes overlap ASCII letters, so a
// boundary cannot be found by looking backwards from the cut.
#include "probe/ansi_text.h"

size_t CutAtCharBoundary(std::string_view text, size_t max_bytes) {
  size_t pos = 0;
  while (pos < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    size_t step = (c >= 0x81 && c <= 0xFE && pos + 1 < text.size()) ? 2 : 1;
    if (pos + step > max_bytes) break;
    pos += step;
  }
  return pos;
}
