// The one export of libDorvex.so. The host calls it by the plain name "Dorvex"; everything else
// of the library is hidden (version script), so the statically linked layers beneath cannot
// clash with the host's symbols.
//
// The sibling libraries are taken from the folder this library was loaded from, found through
// dladdr on the export itself: the host ships them side by side, and no search path is trusted.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win32/codepage.h"
#include "probe/check.h"
#include "probe/reply.h"

extern "C" bool Dorvex(char16_t* out, std::int32_t outChars);

namespace {

std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Dorvex), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  // A bare name (no folder known) gives no folder: the siblings are then not loaded at all.
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool Dorvex(char16_t* out,
                                                             std::int32_t outChars) {
  if (out == nullptr || outChars <= 0) return false;
  try {
    char reply[kReplyBytes] = {};
    if (!RunSystemCheck(reply, OwnFolder())) return false;
    char16_t wide[kReplyBytes] = {};
    int n = MultiByteToWideChar(CP_THREAD_ACP, 0, reply, -1, wide, static_cast<int>(kReplyBytes));
    if (n <= 0) wide[0] = u'\0';
    wide[kReplyBytes - 1] = u'\0';
    // lstrcpynW: at most outChars - 1 characters, then a NUL.
    std::size_t len = 0;
    while (wide[len] != u'\0' && len + 1 < static_cast<std::size_t>(outChars)) ++len;
    std::memcpy(out, wide, len * sizeof(char16_t));
    out[len] = u'\0';
    return true;
  } catch (...) {
    out[0] = u'\0';
    return false;
  }
}
