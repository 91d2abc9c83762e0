// Display formats of columns and computed fields: the text a user sees for a value.
//
// Formats as the Parts use them: "[GENERAL]" (or none) shows the value as String() writes it;
// number masks of '0', '#', ',' and '.' with an optional '%' (the value times 100); ';' separates
// the mask of positive values from that of negative ones; date masks of yyyy, yy, mm, dd, hh,
// mm (minutes after hh), ss and literal characters; "@" masks show text as it is. Rounding is
// half away from zero on the exact decimal of the value. A null shows as "".
#pragma once

#include <string>
#include <string_view>

#include "platform/pb/core/value.h"

namespace pb {

std::u16string FormatForDisplay(const Value& v, std::u16string_view format);

}  // namespace pb
