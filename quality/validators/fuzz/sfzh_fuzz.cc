// gf_sfzh_check under arbitrary texts: agreement with the client's date-then-pattern
// formulation over the runtime's IsDate and Match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "quality/validators/fuzz/fuzz_text.h"
#include "quality/validators/script_reference.h"
#include "quality/validators/sfzh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string number = quality::fuzz::FuzzText(data, size);
  const bool fault = quality::gf_sfzh_check(number);
  if (fault != quality::script_reference::SfzhCheck(number)) std::abort();
  if (fault != quality::gf_sfzh_check(pb::Value::Text(number))) std::abort();
  return 0;
}
