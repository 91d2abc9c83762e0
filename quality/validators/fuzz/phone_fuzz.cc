// gf_phone_check under arbitrary texts: agreement with the runtime's match of the client's
// pattern, and the runtime form giving the same answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "quality/validators/fuzz/fuzz_text.h"
#include "quality/validators/phone.h"
#include "quality/validators/script_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string phone = quality::fuzz::FuzzText(data, size);
  const bool fault = quality::gf_phone_check(phone);
  if (fault != quality::script_reference::PhoneCheck(phone)) std::abort();
  const pb::Value v = quality::gf_phone_check(pb::Value::Text(phone));
  if (v.is_null() || v.boolean() != fault) std::abort();
  return 0;
}
