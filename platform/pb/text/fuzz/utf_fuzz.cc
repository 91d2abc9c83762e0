// Invariants: lossy decoding never fails, strict decoding agrees with it on valid input, and
// valid UTF-8 survives a round trip byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/pb/text/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::u16string lossy = pb::Utf8ToUtf16(in);
  if (const auto strict = pb::Utf8ToUtf16Strict(in)) {
    if (*strict != lossy || pb::Utf16ToUtf8(*strict) != in) std::abort();
  }
  const std::string back = pb::Utf16ToUtf8(lossy);
  if (!pb::Utf8ToUtf16Strict(back)) std::abort();
  return 0;
}
