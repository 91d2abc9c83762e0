// GetVersionExA: the Windows version the machine reports. Linux has none, so the version is
// the setting DORVEX_WINDOWS_VERSION ("major.minor" or "major.minor.build"), 6.1.7601 when
// unset. A value that does not parse makes the query fail, which is how tests reach the
// failure path.
#pragma once

#include "platform/win32/types.h"

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// REQUIRES: info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOA), else FALSE and nothing written.
// FALSE also when the version setting does not parse; the structure is then left as it was.
BOOL GetVersionExA(OSVERSIONINFOA* info);
