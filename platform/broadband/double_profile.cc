// Profile reading for the doubles: a line scan per call, and iconv for the UTF-8 -> GBK step so
// that a profile written in an ordinary editor yields the code-page bytes the probe expects.
#include "platform/broadband/double_profile.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace broadband {
namespace {

// One descriptor for the library's life: iconv_open loads GBK's converter module and
// iconv_close unloads it again, which cost more than the conversion of a short value.
struct Cp936 {
  std::mutex mu;
  iconv_t cd = iconv_open("CP936", "UTF-8");
  ~Cp936() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

std::string ToCp936(const std::string& utf8) {
  bool ascii = true;
  for (unsigned char c : utf8) ascii = ascii && c < 0x80;
  if (ascii) return utf8;  // the same bytes in both
  static Cp936 converter;
  std::lock_guard lock(converter.mu);
  iconv_t cd = converter.cd;
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* dst = out.data();
  size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<size_t>(-1)) break;
    if (out_left == 0) break;
    // A byte that is not UTF-8 (or has no GBK form) goes through unchanged.
    *dst++ = *in++;
    --in_left;
    --out_left;
  }
  out.resize(out.size() - out_left);
  return out;
}

// The profile's lines, read again only when the file changes: a check asks some thirty-five
// exports, and rereading the file each time would dominate the doubles' cost. The open file is
// kept and asked with fstat, as a lookup of its path for every export cost more than the
// answer: a rewrite shows in the size or the modification time, a file renamed over or removed
// in its link count, and the path is then opened anew. The cache lives as long as the library
// stays loaded.
struct ProfileCache {
  std::string path;
  int fd = -1;
  off_t size = -1;
  timespec mtime{};
  std::vector<std::string> lines;
  std::string told;  // the path last said to be no profile

  ~ProfileCache() { Drop(); }
  void Drop() {
    if (fd >= 0) close(fd);
    fd = -1;
    size = -1;
    lines.clear();
  }
  bool Changed(const struct stat& st) const {
    return size != st.st_size || mtime.tv_sec != st.st_mtim.tv_sec ||
           mtime.tv_nsec != st.st_mtim.tv_nsec;
  }
  // Reads the lines of the open file (comment lines left out, line ends cut); false for a file
  // that is no profile (see kProfileMaxBytes), said once on standard error.
  bool Read(const struct stat& st) {
    std::string text;
    char chunk[4096];
    off_t at = 0;
    bool fits = S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kProfileMaxBytes;
    while (fits) {
      ssize_t n = pread(fd, chunk, sizeof chunk, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      text.append(chunk, static_cast<size_t>(n));
      at += n;
      fits = text.size() <= kProfileMaxBytes;  // it may grow while it is read
    }
    if (!fits) {
      if (told != path) {
        std::fprintf(stderr,
                     "dorvex: the profile %s is not a regular file of at most %zu bytes; it is "
                     "not read\n",
                     path.c_str(), kProfileMaxBytes);
        told = path;
      }
      return false;
    }
    lines.clear();
    size_t pos = 0;
    while (pos < text.size()) {
      size_t eol = text.find('\n', pos);
      std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
      pos = eol == std::string::npos ? text.size() : eol + 1;
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      if (line.empty() || line[0] != '#') lines.push_back(std::move(line));
    }
    size = st.st_size;
    mtime = st.st_mtim;
    return true;
  }
};

// The raw value of `key` in the profile at `path`, looked up under the cache's lock (two checks
// may run at once in one process).
std::optional<std::string> FindRaw(const char* path, const char* key) {
  static ProfileCache cache;
  static std::mutex mu;
  std::lock_guard lock(mu);
  struct stat st {};
  bool fresh = cache.fd >= 0 && cache.path == path && fstat(cache.fd, &st) == 0 &&
               st.st_nlink > 0;
  if (!fresh) {
    cache.Drop();
    cache.path = path;
    cache.fd = open(path, O_RDONLY | O_CLOEXEC);
    if (cache.fd < 0 || fstat(cache.fd, &st) != 0) {
      cache.Drop();
      return std::nullopt;
    }
  }
  if ((!fresh || cache.Changed(st)) && !cache.Read(st)) {
    cache.Drop();
    return std::nullopt;
  }
  const size_t klen = std::strlen(key);
  for (const std::string& line : cache.lines) {
    if (line.size() > klen && line.compare(0, klen, key) == 0 && line[klen] == '=') {
      return line.substr(klen + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ProfileValue(const char* key) {
  const char* path = std::getenv(kProfileSetting);
  if (path == nullptr || *path == '\0' || key == nullptr) return std::nullopt;
  std::optional<std::string> raw = FindRaw(path, key);
  if (!raw) return std::nullopt;
  return ToCp936(*raw);
}

void WriteText(char* out, int size, const std::string& value) {
  if (out == nullptr || size <= 0) return;
  size_t limit = static_cast<size_t>(size - 1);
  size_t len = 0;
  while (len < value.size()) {
    size_t step = static_cast<unsigned char>(value[len]) >= 0x81 ? 2 : 1;
    if (len + step > limit || len + step > value.size()) break;
    len += step;
  }
  std::memcpy(out, value.data(), len);
  out[len] = '\0';
}

std::int32_t ParseInt(const std::string& v) {
  return static_cast<std::int32_t>(std::strtol(v.c_str(), nullptr, 10));
}

double ParseDouble(const std::string& v) { return std::strtod(v.c_str(), nullptr); }

}  // namespace broadband
