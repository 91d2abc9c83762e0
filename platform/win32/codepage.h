// Code-page services of the probe's Windows layer: the ANSI code page and the two conversion
// calls between code pages and UTF-16, with the Windows contracts the probe relies on.
//
// The conversions run over glibc's iconv. A code page that glibc has no converter for fails as an
// unknown page fails on Windows (0, ERROR_INVALID_PARAMETER), and so do the Unicode pages that
// Windows refuses in these two calls (1200, 1201, 12000, 12001). WCHAR is char16_t (UTF-16).
#pragma once

#include "platform/win32/types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF7 = 65000;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// The system's ANSI code page: a pinned page, else the setting DORVEX_ANSI_CODEPAGE (a decimal
// number, read once per process), else 936.
// CP_ACP, CP_OEMCP and CP_THREAD_ACP all resolve to it.
UINT GetACP();

// Converts `cbMultiByte` bytes of `src` (-1: up to and including its NUL) from `codePage` into
// UTF-16. With `cchWideChar` 0 only counts. Returns the units written (or needed); 0 on failure
// with GetLastError() set: ERROR_INVALID_PARAMETER (bad page, null source, bad flags),
// ERROR_INSUFFICIENT_BUFFER (output too small; what fitted is written), ERROR_NO_UNICODE_TRANSLATION
// (invalid input with MB_ERR_INVALID_CHARS). Without that flag invalid input becomes U+FFFD
// (UTF-8) or '?' (other pages), one per byte that cannot start a character.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst,
                        int cchWideChar);

// Converts `cchWideChar` units of `src` (-1: up to and including its NUL) from UTF-16 into
// `codePage`. With `cbMultiByte` 0 only counts. A character the page cannot hold becomes
// `defaultChar` (first byte; '?' when null) and sets *usedDefaultChar; UTF-7/UTF-8 and the pages
// that take no default character refuse a non-null `defaultChar` or `usedDefaultChar`
// (ERROR_INVALID_PARAMETER). A lone surrogate becomes U+FFFD in UTF-8, the default elsewhere.
// Errors as for MultiByteToWideChar.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);

namespace win32 {

inline constexpr const char* kAnsiCodePage = "DORVEX_ANSI_CODEPAGE";

// Pins the ANSI code page for this process (0 removes the pin: the setting counts again).
void SetAnsiCodePage(UINT codePage);

// The iconv name for a Windows code page, or nullptr when this layer converts no such page.
// Resolves CP_ACP/CP_OEMCP/CP_THREAD_ACP first.
const char* IconvName(UINT codePage);

// True for the pages that take no default character in WideCharToMultiByte.
bool RefusesDefaultChar(UINT codePage);

}  // namespace win32
