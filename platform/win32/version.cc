// The version setting parsed strictly: decimal numbers separated by dots, nothing else.
#include "platform/win32/version.h"

#include <charconv>
#include <cstring>
#include <string>

#include "platform/win32/setting.h"

namespace {

// Turns the version setting into the numbers of the caller's structure. One position moves through
// the text as the numbers parse, and the results stay in locals until the whole text is accepted,
// so a refusal leaves the structure untouched.
bool ParseNumber(const char*& p, const char* end, DWORD& out) {
  auto [next, ec] = std::from_chars(p, end, out);
  if (ec != std::errc() || next == p) return false;
  p = next;
  return true;
}

}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return FALSE;
  std::string text = win32::ReadSetting(win32::kWindowsVersion).value_or("6.1.7601");
  const char* p = text.data();
  const char* end = p + text.size();
  DWORD major = 0, minor = 0, build = 0;
  if (!ParseNumber(p, end, major) || p == end || *p++ != '.' || !ParseNumber(p, end, minor)) {
    return FALSE;
  }
  // A dot here commits the text to a third number, so "6.1." is refused while "6.1" passes with
  // build 0.
  if (p != end && (*p++ != '.' || !ParseNumber(p, end, build))) return FALSE;
  if (p != end) return FALSE;
  info->dwMajorVersion = major;
  info->dwMinorVersion = minor;
  info->dwBuildNumber = build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}
