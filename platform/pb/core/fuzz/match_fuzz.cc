// Match() on arbitrary patterns and texts: it must never crash, must stay linear in the text,
// and anchoring must only ever narrow what matches.
//
// Input: pattern and text as UTF-8 (lossily decoded, so every byte string is usable), split at
// the first newline byte; without one the whole input is both pattern and text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = in.find('\n');
  const std::u16string pattern = pb::Utf8ToUtf16(in.substr(0, cut));
  const std::u16string text =
      cut == std::string_view::npos ? pattern : pb::Utf8ToUtf16(in.substr(cut + 1));
  const bool anywhere = pb::Match(text, pattern);
  if (!pattern.empty() && pattern[0] != u'^') {
    // "^p" accepts only what p accepts at position 1, so it cannot match where p does not.
    if (pb::Match(text, u"^" + pattern) && !anywhere) std::abort();
  }
  // The null-propagating form agrees with the plain one.
  const pb::Value v = pb::Match(pb::Value::Text(text), pb::Value::Text(pattern));
  if (v.is_null() || v.boolean() != anywhere) std::abort();
  return 0;
}
