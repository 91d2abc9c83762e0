// gf_sfzh_check: the form test of a resident identity-card number.
//
// Two forms are known. The 15-character form: six digits or "*", a two-digit year read as 19YY,
// month, day, three digits or "*". The 18-character form: six digits or "*", a four-digit year
// whose first digit is 1 or 2 and second 8, 9 or 0, month, day, three digits or "*", and a last
// character that is a digit, a capital "X" or "*". The birth date must be a day of the Gregorian
// calendar (leap years included; 1900 is a common year). "Digit" means an ASCII digit; a
// lower-case x is a fault anywhere.
//
// Deliberately not tested: the check character of the 18-character form (no checksum is
// computed), what the area and sequence digits stand for, whether the birth date lies in the past.
#pragma once

#include <string_view>

#include "platform/pb/core/value.h"

namespace quality {

// TRUE when `as_sfzh` is malformed (any length but 15 or 18 included), FALSE when it passes.
// Allocates nothing.
bool gf_sfzh_check(std::u16string_view as_sfzh);

// The runtime's form: a null number gives TRUE.
// REQUIRES: as_sfzh.kind() == pb::Kind::Text.
bool gf_sfzh_check(const pb::Value& as_sfzh);

}  // namespace quality
