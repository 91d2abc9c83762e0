// The one export of libDorvex.so. The host calls it by the plain name "Dorvex"; everything else
// of the library is hidden (version script), so the statically linked layers beneath cannot
// clash with the host's symbols.
//
// The sibling libraries are taken from the folder this library was loaded from, found through
// dladdr when the library is loaded: the host ships them side by side, and no search path is
// trusted.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win32/codepage.h"
#include "probe/check.h"
#include "probe/reply.h"

extern "C" bool Dorvex(char16_t* out, std::int32_t outChars);

// The host reads the result as one byte and the buffer as 16-bit characters.
static_assert(sizeof(bool) == 1 && sizeof(char16_t) == 2);

namespace {

std::string OwnFolder();

// The address dladdr is asked about must be one that only this library can give. The export's
// address would not do: taken from inside the library it goes through the symbol table, and
// another module that defines "Dorvex" and was loaded globally first would answer for it (a second
// copy of this library, say), so the siblings would come from that module's folder. A function
// with internal linkage is addressed directly and cannot be interposed.
void* AddressInsideThisLibrary() { return reinterpret_cast<void*>(&OwnFolder); }

std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(AddressInsideThisLibrary(), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  // The loader keeps the name the host passed; a relative one would be read against whatever
  // folder is current at the time of the call, so it is made absolute now, as the loader saw it
  // (links are not followed: the siblings lie beside the name the host loaded).
  // A bare name (no folder known) gives no folder: the siblings are then not loaded at all.
  if (std::strchr(info.dli_fname, '/') == nullptr) return "";
  std::error_code ec;
  std::string path = std::filesystem::absolute(info.dli_fname, ec).string();
  if (ec) return "";
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Taken once when the library is loaded: the folder is the one the library came from, not one
// the host (or anyone) may change to later.
const std::string g_own_folder = OwnFolder();

}  // namespace

extern "C" __attribute__((visibility("default"))) bool Dorvex(char16_t* out,
                                                             std::int32_t outChars) {
  if (out == nullptr || outChars <= 0) return false;
  try {
    char reply[kReplyBytes] = {};
    if (!RunSystemCheck(reply, g_own_folder)) return false;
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
