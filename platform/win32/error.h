// The thread's last-error code and the system's message texts for it, as the probe's Windows
// calls report failures. Codes are Windows codes; errno values of the Linux calls beneath are
// mapped onto them by ErrorFromErrno, so callers see what they would see on Windows.
#pragma once

#include <cstdarg>

#include "platform/win32/types.h"

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_DATA = 13;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_READ_FAULT = 30;
inline constexpr DWORD ERROR_HANDLE_EOF = 38;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
inline constexpr DWORD ERROR_DIRECTORY = 267;
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x100;

// The calling thread's last-error code (0 at thread start).
DWORD GetLastError();
void SetLastError(DWORD code);

// FORMAT_MESSAGE_FROM_SYSTEM only (other sources and ALLOCATE_BUFFER fail with
// ERROR_INVALID_PARAMETER); inserts are never expanded. Writes the system text of `messageId`,
// ending in "\r\n" as Windows texts do, NUL-terminated into `buffer` of `size` bytes and returns
// its length without the NUL. Returns 0 and sets the last error on failure: ERROR_MR_MID_NOT_FOUND
// for a code without text, ERROR_INSUFFICIENT_BUFFER when text and NUL do not fit.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     LPSTR buffer, DWORD size, va_list* arguments);

namespace win32 {

// The Windows code for an errno value of a file or memory call (unknown ones: ERROR_INVALID_FUNCTION).
DWORD ErrorFromErrno(int err);

}  // namespace win32
