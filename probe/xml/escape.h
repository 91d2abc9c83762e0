// Markup escaping of texts in the ANSI code page. Multi-byte characters are copied whole, so a
// trail byte that looks like markup is never escaped.
#pragma once

#include <cstdint>
#include <string>

namespace xml {

inline constexpr std::uint32_t kEscapeKeepEntities = 0x8;  // copy "&name;", "&#9;", "&#x9;" unchanged
inline constexpr std::uint32_t kEscapeAttribute = 0x100;   // also '"' and '\''

// '<', '&', '>' (and with kEscapeAttribute '"', '\'') as entity references. A null text gives "".
std::string EscapeText(const char* text, std::uint32_t flags);

// The text as CDATA: every "]]>" inside is split across two sections.
std::string WrapCdata(const char* text);

}  // namespace xml
