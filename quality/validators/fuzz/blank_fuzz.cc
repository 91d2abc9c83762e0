// f_replace_blank under arbitrary texts: the result never holds a blank, keeps every other unit
// in order, and the runtime form gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "quality/validators/blank.h"
#include "quality/validators/fuzz/fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string in = quality::fuzz::FuzzText(data, size);
  const std::u16string out = quality::f_replace_blank(in);
  if (out.find(u' ') != std::u16string::npos) std::abort();
  std::size_t k = 0;
  for (const char16_t c : in) {
    if (c == u' ') continue;
    if (k >= out.size() || out[k] != c) std::abort();
    ++k;
  }
  if (k != out.size()) std::abort();
  const pb::Value v = quality::f_replace_blank(pb::Value::Text(in));
  if (v.is_null() || v.text() != out) std::abort();
  return 0;
}
