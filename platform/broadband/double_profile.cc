// Profile reading for the doubles: a line scan per call, and iconv for the UTF-8 -> GBK step so
// that a profile written in an ordinary editor yields the code-page bytes the probe expects.
#include "platform/broadband/double_profile.h"

#include <iconv.h>
#include <sys/stat.h>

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

// The profile's lines, read again only when the file changes (path, size or modification time):
// a check asks some thirty exports, and rereading the file each time would dominate the doubles'
// cost. The cache lives as long as the library stays loaded, which is one check.
struct ProfileCache {
  std::string path;
  off_t size = -1;
  timespec mtime{};
  std::vector<std::string> lines;
};

// The raw value of `key` in the profile at `path`, looked up under the cache's lock (two checks
// may run at once in one process).
std::optional<std::string> FindRaw(const char* path, const char* key) {
  static ProfileCache cache;
  static std::mutex mu;
  struct stat st {};
  if (stat(path, &st) != 0) return std::nullopt;
  std::lock_guard lock(mu);
  if (cache.path != path || cache.size != st.st_size || cache.mtime.tv_sec != st.st_mtim.tv_sec ||
      cache.mtime.tv_nsec != st.st_mtim.tv_nsec) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return std::nullopt;
    cache.lines.clear();
    char line[4096];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      size_t n = std::strlen(line);
      while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
      if (line[0] != '#') cache.lines.emplace_back(line, n);
    }
    std::fclose(f);
    cache.path = path;
    cache.size = st.st_size;
    cache.mtime = st.st_mtim;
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
