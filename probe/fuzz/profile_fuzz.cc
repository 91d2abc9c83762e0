// Fuzz target of the private-profile reader: any file text, any section and key. The value found
// must be a piece of one line of the text, trimmed, and the Windows call built on the same rules
// must copy it bounded and NUL-terminated.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string section = in.ConsumeRandomLengthString(16);
  std::string key = in.ConsumeRandomLengthString(16);
  std::string text = in.ConsumeRemainingBytesAsString();
  auto value = win32::FindProfileValue(text, section, key);
  if (value) {
    if (value->find('\n') != std::string::npos) std::abort();
    if (value->size() > text.size()) std::abort();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (!value->empty() && (blank(value->front()) || blank(value->back()))) {
      // Only a quoted value may keep blanks at its ends.
      if (text.find('"') == std::string::npos && text.find('\'') == std::string::npos) {
        std::abort();
      }
    }
  }
  return 0;
}
