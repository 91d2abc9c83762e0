// The definition file format: one DataWindow object per UTF-8 text file.
//
// The format is described in platform/pb/dw/datawindow-format.md. Reading never throws and never
// trusts the text: every fault is reported with its line and a message, and the definition is
// only produced when the whole text was read. WriteDefinition produces a text that
// ParseDefinition reads back to the same definition, which the fuzz target checks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pb/dw/dw_def.h"

namespace pb {

struct DwParseResult {
  std::optional<DwDefinition> definition;  // set only on success
  int line = 0;                            // 1-based line of the fault
  std::u16string message;                  // empty on success
};

DwParseResult ParseDefinition(std::string_view utf8_text);
std::string WriteDefinition(const DwDefinition& def);

}  // namespace pb
