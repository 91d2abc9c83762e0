// Profile reading for the doubles: a line scan per call, and iconv for the UTF-8 -> GBK step so
// that a profile written in an ordinary editor yields the code-page bytes the probe expects.
#include "platform/broadband/double_profile.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace broadband {
namespace {

std::string ToCp936(const std::string& utf8) {
  iconv_t cd = iconv_open("CP936", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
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
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

std::optional<std::string> ProfileValue(const char* key) {
  const char* path = std::getenv(kProfileSetting);
  if (path == nullptr || *path == '\0' || key == nullptr) return std::nullopt;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return std::nullopt;
  std::optional<std::string> found;
  char line[4096];
  const size_t klen = std::strlen(key);
  while (!found && std::fgets(line, sizeof line, f) != nullptr) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (line[0] == '#') continue;
    if (n > klen && std::strncmp(line, key, klen) == 0 && line[klen] == '=') {
      found = ToCp936(std::string(line + klen + 1, n - klen - 1));
    }
  }
  std::fclose(f);
  return found;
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

std::int32_t AnswerInt(const char* key, std::int32_t fallback) {
  auto v = ProfileValue(key);
  return v ? static_cast<std::int32_t>(std::strtol(v->c_str(), nullptr, 10)) : fallback;
}

double AnswerDouble(const char* key, double fallback) {
  auto v = ProfileValue(key);
  return v ? std::strtod(v->c_str(), nullptr) : fallback;
}

}  // namespace broadband
