// Turns a fuzzer's bytes into a runtime text. Seeds are readable UTF-8 files; a first byte of
// 0xFF switches to raw little-endian UTF-16 units, so that unpaired surrogates, NULs and every
// other unit reach the validators too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pb/text/utf.h"

namespace quality::fuzz {

inline std::u16string FuzzText(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 0xFF) {
    std::u16string s;
    s.reserve((size - 1) / 2);
    for (std::size_t i = 1; i + 1 < size; i += 2) {
      s.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    return s;
  }
  return pb::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace quality::fuzz
