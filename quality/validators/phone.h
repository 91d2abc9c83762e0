// gf_phone_check: the telephone-number field test.
//
// A telephone text is any sequence of the ASCII digits, "转" (extension), "呼" (pager) and "、"
// (between two numbers); there is no rule on length or order, so an empty text passes. Anything
// else (blank, hyphen, brackets, plus sign, full-width digits, letters) is a fault.
#pragma once

#include <string_view>

#include "platform/pb/core/value.h"

namespace quality {

// TRUE when `as_phone` holds at least one unit outside the set above (a fault), FALSE otherwise.
// Allocates nothing.
bool gf_phone_check(std::u16string_view as_phone);

// The runtime's form: a boolean value, null when `as_phone` is null.
// REQUIRES: as_phone.kind() == pb::Kind::Text.
pb::Value gf_phone_check(const pb::Value& as_phone);

}  // namespace quality
