// gf_replaceall: the client's global text replacement, which the data-quality library calls to
// escape quotes before it hands a SELECT to a DataWindow Modify.
//
// The library relies on exactly this contract: every occurrence of `old` is replaced, scanning
// from left to right, and the text a replacement inserted is never searched again, so that
// replacing "'" by "~'" cannot loop or double an escape.
#pragma once

#include <string>
#include <string_view>

namespace client {

// `text` with every occurrence of `old` replaced by `with`, left to right; matches never
// overlap and inserted text is not searched again. An empty `old` returns `text` unchanged.
std::u16string gf_replaceall(std::u16string_view text, std::u16string_view old,
                             std::u16string_view with);

}  // namespace client
