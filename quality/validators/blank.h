// f_replace_blank: strips the blanks out of a text, typically a personal name typed with a space
// between family and given name.
//
// Only U+0020 is a blank here. The ideographic space U+3000, tabs, line breaks and the no-break
// space are left alone: the client treats those as deliberate characters of the text.
#pragma once

#include <string>
#include <string_view>

#include "platform/pb/core/value.h"

namespace quality {

// `ls_xm` with every U+0020 removed, all other UTF-16 units kept in their order. Texts of any
// length are handled (the removal is a single pass, not one step per blank). Allocates the
// result once.
std::u16string f_replace_blank(std::u16string_view ls_xm);

// The runtime's form: a null text comes back null (of kind text).
// REQUIRES: ls_xm.kind() == pb::Kind::Text.
pb::Value f_replace_blank(const pb::Value& ls_xm);

}  // namespace quality
