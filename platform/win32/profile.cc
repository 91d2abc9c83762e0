// One pass over the file's lines, no cache: the probe reads each value anew and its files are a
// few lines long. Files beyond 1 MiB are read only up to that size, which no settings file of
// ours approaches.
#include "platform/win32/profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win32/setting.h"

namespace win32 {
namespace {

// Maps a profile path to a file, loads its text and scans it for one value, which is then copied
// into the caller's buffer. GetPrivateProfileStringA starts from the default and replaces it only
// when FindProfileValue returns a value, so an unopened file, a missing section and a missing key
// end alike. The scan works on views into the text and copies only its result.
constexpr size_t kMaxProfileBytes = 1 << 20;

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Folds only A to Z, whatever the locale; bytes above 0x7F must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

// Without the size check a lone quote would count as its own partner and vanish. Runs after Trim,
// so blanks inside the quotes survive.
std::string_view StripQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
  // Left in place, the mark would hide the '[' of a header on the first line.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::string_view want_section = Trim(section);
  const std::string_view want_key = Trim(key);
  enum { kBefore, kInside, kAfter } state = kBefore;
  while (!text.empty() && state != kAfter) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop forever.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (state == kInside) {
        state = kAfter;  // only the first matching section counts
        break;
      }
      size_t close = line.find(']');
      // The name starts after '[': for "[t_url]" close is 6, so 5 characters are taken. Without a
      // ']' the rest of the line is the name.
      std::string_view name = line.substr(1, close == std::string_view::npos ? line.size() - 1
                                                                              : close - 1);
      if (SameName(Trim(name), want_section)) state = kInside;
      continue;
    }
    if (state != kInside) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (SameName(Trim(line.substr(0, eq)), want_key)) {
      return std::string(StripQuotes(Trim(line.substr(eq + 1))));
    }
  }
  return std::nullopt;
}

std::string ResolveProfilePath(std::string_view path) {
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  // Backslashes are converted by now, so a path starting with '\' also counts as absolute.
  if (!p.empty() && p.front() == '/') return p;
  std::string root = ReadSetting(kSettingsRoot).value_or("");
  if (root.empty()) return p;
  if (root.back() != '/') root += '/';
  return root + p;
}

}  // namespace win32

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buf,
                               DWORD size, LPCSTR file) {
  if (buf == nullptr || size == 0) return 0;
  std::string value = default_value ? default_value : "";
  if (section != nullptr && key != nullptr && file != nullptr) {
    std::string path = win32::ResolveProfilePath(file);
    // Plain reads, no stdio stream: the probe reads a value before most of its requests, and a
    // stream's status call and buffer cost more than these few lines.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      std::string text;
      char chunk[4096];
      ssize_t n;
      // An interrupted read returns -1 with EINTR and is retried without appending. Other errors
      // end the loop, and what was read so far is still searched.
      while (text.size() < win32::kMaxProfileBytes &&
             ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))) {
        if (n > 0) {
          text.append(chunk,
                      std::min(static_cast<size_t>(n), win32::kMaxProfileBytes - text.size()));
        }
      }
      close(fd);
      if (auto found = win32::FindProfileValue(text, section, key)) value = std::move(*found);
    }
  }
  // size is at least 1 here, so size - 1 cannot wrap. With size 260, a value of 300 characters is
  // cut to 259 plus the NUL.
  size_t len = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buf, value.data(), len);
  buf[len] = '\0';
  return static_cast<DWORD>(len);
}
