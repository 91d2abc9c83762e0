// Opening by Windows path. Reading opens non-blocking first so that a FIFO cannot hang the probe,
// checks that the node is a regular file, then hands the descriptor to a stdio stream.
#include "platform/win32/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win32/error.h"

namespace win32 {

// Opens, measures and closes files by Windows path, leaving a Windows code in the last-error slot
// when a call fails. OpenFile passes the path through LinuxPath, and the resulting FileHandle owns
// both stream and descriptor.
std::string LinuxPath(const char* windowsPath) {
  std::string p = windowsPath == nullptr ? "" : windowsPath;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

void FileCloser::operator()(std::FILE* f) const {
  if (f != nullptr) std::fclose(f);
}

FileHandle OpenFile(const char* path, const char* mode) {
  if (path == nullptr || *path == '\0' || mode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int flags = 0;
  const char* stdioMode = nullptr;
  // Only the first letter counts, so "r+" opens read-only like "rb".
  switch (mode[0]) {
    case 'r': flags = O_RDONLY; stdioMode = "rb"; break;
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; stdioMode = "wb"; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; stdioMode = "ab"; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
  std::string p = LinuxPath(path);
  int fd = ::open(p.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    // Saved at once because the stat below may overwrite errno.
    int err = errno;
    if (err == ENOENT) {
      // A missing folder on the way is ERROR_PATH_NOT_FOUND on Windows.
      std::string::size_type slash = p.rfind('/');
      struct stat st{};
      // With "logs\a.txt" and no "logs", stat("logs") fails and the path code is set. "a.txt" has
      // no slash and "/a.txt" has it at 0, so both keep the file code.
      if (slash != std::string::npos && slash > 0 && ::stat(p.substr(0, slash).c_str(), &st) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
      }
    }
    SetLastError(ErrorFromErrno(err));
    return nullptr;
  }
  struct stat st{};
  // Checks the open descriptor, not the path, so the node tested is the one that will be used.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, stdioMode);
  if (f == nullptr) {
    // Set before close, which may change errno. A failed fdopen leaves the descriptor ours to
    // close.
    SetLastError(ErrorFromErrno(errno));
    ::close(fd);
    return nullptr;
  }
  return FileHandle(f);
}

bool CloseFile(FileHandle& file) {
  // Released first so the handle's deleter cannot close the stream a second time; fclose ends the
  // stream even when it fails.
  std::FILE* f = file.release();
  if (f == nullptr) return true;
  if (std::fclose(f) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  return true;
}

long long FileSize(std::FILE* file) {
  struct stat st{};
  if (file == nullptr || ::fstat(::fileno(file), &st) != 0) {
    SetLastError(file == nullptr ? ERROR_INVALID_HANDLE : ErrorFromErrno(errno));
    return -1;
  }
  return static_cast<long long>(st.st_size);
}

}  // namespace win32
