// How many terminal columns a UTF-8 text takes, so that text tables keep their columns under
// their headers when a cell holds Chinese.
//
// Characters of the East Asian Wide and Fullwidth classes (CJK ideographs, kana, Hangul,
// fullwidth forms and punctuation such as "：" and "、") take two columns, combining marks and
// zero-width characters none, everything else one. Ambiguous-width characters count as one, as
// terminals outside East Asian locales draw them. Bytes that are not valid UTF-8 count one each.
#pragma once

#include <string>
#include <string_view>

namespace dorvex_cli {

// The columns of one code point.
int CodePointWidth(char32_t c);
// The columns of a UTF-8 text.
int DisplayWidth(std::string_view utf8);

// `text` followed (PadRight) or preceded (PadLeft) by blanks up to `width` columns; unchanged
// when it is already as wide or wider.
std::string PadRight(std::string_view text, int width);
std::string PadLeft(std::string_view text, int width);

}  // namespace dorvex_cli
