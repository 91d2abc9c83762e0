// Describe and Modify of a DataWindow object's properties.
//
// Describe takes one or more attribute paths separated by blanks and answers one line per path
// ("\n" between them): the value, "?" for an attribute that has no value, "!" for an object or
// attribute the DataWindow object does not have. Modify takes one or more assignments
// `path = value`, the value bare or quoted with ' or " and read with the runtime's tilde escapes
// (~' ~" ~~ ~r ~n ~t; any other ~x stays as written), and applies them in order; it answers ""
// or, at the first fault, an error text naming the line and column (earlier assignments stay).
//
// Objects are named "DataWindow", a column (by name or "#n"), a computed field or a text object;
// names compare without regard to case. Attribute names as the runtime spells them: see
// datawindow-format.md for the list.
#pragma once

#include <string>
#include <string_view>

#include "platform/pb/dw/dw_def.h"

namespace pb {

std::u16string DescribeDefinition(const DwDefinition& def, std::u16string_view attributes);

// Changes `def`. A new table select must be exactly one SELECT; a refused assignment leaves
// the definition as the assignments before it left it.
std::u16string ModifyDefinition(DwDefinition& def, std::u16string_view assignments);

// The runtime's tilde escapes read out of `text` (no surrounding quotes).
std::u16string ReadTildeEscapes(std::u16string_view text);

}  // namespace pb
