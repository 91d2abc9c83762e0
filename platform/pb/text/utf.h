// UTF-8 <-> UTF-16 conversion at the edges of the runtime.
//
// The runtime keeps every text as UTF-16 code units; SQLite, files and the terminal speak UTF-8.
// These run on every text cell a retrieval reads, so they are plain loops with no allocation
// beyond the result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pb {

// Malformed input (bad lead or trail bytes, overlongs, surrogates encoded in UTF-8, code points
// above U+10FFFF) gives nullopt.
std::optional<std::u16string> Utf8ToUtf16Strict(std::string_view utf8);

// As above, but every malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Appends to `out` instead of returning a new string.
void AppendUtf16AsUtf8(std::u16string_view utf16, std::string& out);

}  // namespace pb
