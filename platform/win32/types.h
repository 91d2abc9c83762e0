// The handful of Windows scalar types that the probe's calls pass, with their Win32 widths.
// Our own definitions, so that the probe compiles on Linux as it would against the real API.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using CHAR = char;
using WCHAR = char16_t;  // UTF-16 unit; wchar_t is 32-bit on Linux
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPBOOL = BOOL*;
using HMODULE = void*;
using HINSTANCE = void*;
using FARPROC = void (*)();

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr DWORD MAX_PATH = 260;
