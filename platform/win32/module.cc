// The executable's name from /proc/self/exe, which is what the Windows module base name is.
#include "platform/win32/module.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace {
char g_current_process_tag;
}

HANDLE GetCurrentProcess() { return &g_current_process_tag; }

DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR buf, DWORD size) {
  if (process != &g_current_process_tag || module != nullptr || buf == nullptr || size == 0) {
    return 0;
  }
  // Read once: the executable of a process is fixed at its start, as the loader's record of it
  // is on Windows, and the probe asks for it before every request.
  static const std::string name = [] {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    path[n] = '\0';
    const char* base = std::strrchr(path, '/');
    return std::string(base ? base + 1 : path);
  }();
  if (name.empty()) return 0;
  const char* base = name.c_str();
  size_t len = name.size();
  if (len > size - 1) len = size - 1;
  std::memcpy(buf, base, len);
  buf[len] = '\0';
  return static_cast<DWORD>(len);
}

BOOL PathRemoveExtensionA(LPSTR path) {
  if (path == nullptr) return FALSE;
  char* last_sep = nullptr;
  for (char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') last_sep = p;
  }
  char* dot = std::strrchr(last_sep ? last_sep : path, '.');
  if (dot == nullptr) return FALSE;
  *dot = '\0';
  return TRUE;
}
