// File access for the probe's runtime-library calls: Windows paths ('\' separators, relative to
// the current directory) opened as C streams, with failures in the Windows last-error slot.
//
// Only regular files are opened: a directory, FIFO, socket or device fails (ERROR_ACCESS_DENIED)
// instead of blocking or reading without end. Streams are owned by a FileHandle and always closed.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/win32/types.h"

namespace win32 {

// The path with every '\' turned into '/'; drive letters are not supported (kept as they are).
std::string LinuxPath(const char* windowsPath);

struct FileCloser {
  void operator()(std::FILE* f) const;
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// fopen with a Windows path and mode ("rb", "wb", "ab"; "r"/"w"/"a" are the same: streams are
// always binary). Null on failure, with SetLastError: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED (also for anything not a regular file), ERROR_INVALID_PARAMETER (null or
// empty path, unknown mode), ... (ErrorFromErrno).
FileHandle OpenFile(const char* path, const char* mode);

// Closes explicitly, reporting the result (false with the last error set when fclose fails).
bool CloseFile(FileHandle& file);

// Size of an open stream's file in bytes, -1 with the last error set on failure.
long long FileSize(std::FILE* file);

}  // namespace win32
