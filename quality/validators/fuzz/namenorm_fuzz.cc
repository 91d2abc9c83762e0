// Name-norm checks under arbitrary texts: agreement with the character-by-character script
// formulation, and the two lists differing only in the enumeration comma.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "quality/validators/fuzz/fuzz_text.h"
#include "quality/validators/namenorm.h"
#include "quality/validators/script_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string name = quality::fuzz::FuzzText(data, size);
  const bool check = quality::gf_namenorm_check(name);
  const bool check_m = quality::gf_namenorm_check_m(name);
  if (check_m && !check) std::abort();
  if (check && !check_m && name.find(u'\u3001') == std::u16string::npos) std::abort();
  if (name.size() <= 64) {  // the script form is quadratic; keep the run fast
    if (check != quality::script_reference::NameNormCheck(name, false)) std::abort();
    if (check_m != quality::script_reference::NameNormCheck(name, true)) std::abort();
  }
  return 0;
}
