// Last-error slot and message texts. The texts are the English system texts of the codes that
// the probe's calls can set; Windows keeps them in its message tables, we keep the few we need.
#include "platform/win32/error.h"

#include <cerrno>
#include <cstring>

namespace {

// Keeps one last-error code per thread, turns codes into English text and maps errno values to
// Windows codes. A failing call stores its code with SetLastError, often after passing errno
// through win32::ErrorFromErrno, and the caller reads it with GetLastError on the same thread.
// FormatMessageA looks the code up in a constant table and reports its own failures through the
// same slot, so a failed lookup replaces the code being described.
thread_local DWORD t_lastError = 0;

struct Message {
  DWORD code;
  const char* text;
};

constexpr Message kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NO_UNICODE_TRANSLATION,
     "No mapping for the Unicode character exists in the target multi-byte code page."},
};

}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD code) { t_lastError = code; }

// Accepts only requests for system text into a caller's buffer. FORMAT_MESSAGE_IGNORE_INSERTS
// makes no difference, since texts are copied verbatim. Success leaves the last-error slot as it
// was.
DWORD FormatMessageA(DWORD flags, const void* /*source*/, DWORD messageId, DWORD /*languageId*/,
                     LPSTR buffer, DWORD size, va_list* /*arguments*/) {
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 ||
      (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE |
                FORMAT_MESSAGE_ALLOCATE_BUFFER)) != 0 ||
      buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (const Message& m : kMessages) {
    if (m.code != messageId) continue;
    size_t len = std::strlen(m.text) + 2;  // with "\r\n"
    // The extra byte is the NUL. "Access is denied." has 17 characters, so len is 19 and size must
    // be at least 20; with 19 nothing is written to the buffer.
    if (len + 1 > size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(buffer, m.text, len - 2);
    // Three bytes: CR, LF and the literal's own NUL, which terminates the buffer.
    std::memcpy(buffer + len - 2, "\r\n", 3);
    return static_cast<DWORD>(len);
  }
  SetLastError(ERROR_MR_MID_NOT_FOUND);
  return 0;
}

namespace win32 {

// Several errno values share a code, so the mapping cannot be reversed. ENOENT gives the file code
// here; OpenFile itself checks whether the folder is what is missing.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EFBIG:
    case EOVERFLOW: return ERROR_FILE_TOO_LARGE;
    case EIO: return ERROR_READ_FAULT;
    default: return ERROR_INVALID_FUNCTION;
  }
}

}  // namespace win32
