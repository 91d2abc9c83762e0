// The personal-name norm: a name keeps to it when none of its UTF-16 units is below 128 (no
// blank, Latin letter, digit, ASCII sign or control character) and none is one of the Chinese
// punctuation marks of the norm's list.
//
// The marks are compared by code point: look-alikes that are not listed (full-width hyphen-minus
// U+FF0D, middle dot U+00B7, ideographic space U+3000, full-width Latin letters) pass, so that
// transliterated names written with the middle dot are accepted.
#pragma once

#include <string_view>

#include "platform/pb/core/value.h"

namespace quality {

// TRUE when `as_name` breaks the norm (a fault); FALSE for a name that keeps to it and for an
// empty name. Looks at each unit once and allocates nothing.
bool gf_namenorm_check(std::u16string_view as_name);

// As gf_namenorm_check, but the enumeration comma "、" (U+3001) is accepted, for fields that may
// list several names.
bool gf_namenorm_check_m(std::u16string_view as_name);

// The runtime's forms: a null name gives FALSE.
// REQUIRES: as_name.kind() == pb::Kind::Text.
bool gf_namenorm_check(const pb::Value& as_name);
bool gf_namenorm_check_m(const pb::Value& as_name);

}  // namespace quality
