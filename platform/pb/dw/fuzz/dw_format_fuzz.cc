// The definition file reader on any bytes: never a crash, and what it reads writes back as a
// text that reads to the same text again (write . read is a fixed point).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/pb/dw/dw_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  pb::DwParseResult r = pb::ParseDefinition(in);
  if (!r.definition) {
    if (r.message.empty()) std::abort();
    return 0;
  }
  const std::string once = pb::WriteDefinition(*r.definition);
  pb::DwParseResult again = pb::ParseDefinition(once);
  if (!again.definition) std::abort();
  if (pb::WriteDefinition(*again.definition) != once) std::abort();
  return 0;
}
