// The probe's settings readers and the sibling doubles' profile reader on any file text: never a
// crash, every value within its bounds. The first byte picks the file (sys.ini, uid.ini or the
// doubles' profile), the second the size of the caller's buffer; the rest is the file.
// - sys.ini: every probe setting is its default or well-formed; the address prefix is copied
//   NUL-terminated into the buffer, cut at a character boundary, and nothing beyond it written.
// - uid.ini: the same for the USB count.
// - the profile: a value found holds no line end, and an export's buffer gets a prefix of it,
//   cut at a character boundary, NUL-terminated, nothing beyond it written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/broadband/double_profile.h"
#include "platform/win32/setting.h"
#include "probe/ansi_text.h"
#include "probe/ini_file.h"
#include "probe/settings.h"

namespace {

constexpr char kCanary = '\x5a';

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: [%s]\n", what, detail.c_str());
  std::abort();
}

const std::filesystem::path& Root() {
  static const std::filesystem::path root = [] {
    const auto r = std::filesystem::temp_directory_path() /
                   ("dorvex_settings_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(r / "sysconfig");
    win32::PinSetting(win32::kSettingsRoot, r.string());
    return r;
  }();
  return root;
}

void Write(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), text.size());
}

// A buffer of `room` bytes with guards after it; checks what a reader left in it.
struct Buffer {
  explicit Buffer(std::size_t room) : room(room), bytes(room + 16, kCanary) {}
  std::span<char> span() { return {bytes.data(), room}; }
  // The text copied, checked to be NUL-terminated within the room, a prefix of `value` cut at a
  // character boundary, with nothing written past the room.
  void Check(const std::string& value) const {
    for (std::size_t i = room; i < bytes.size(); ++i) {
      if (bytes[i] != kCanary) Fail("written past the buffer", value);
    }
    const void* nul = std::memchr(bytes.data(), '\0', room);
    if (nul == nullptr) Fail("no NUL within the buffer", value);
    const std::string got(bytes.data(), static_cast<const char*>(nul) - bytes.data());
    if (value.compare(0, got.size(), got) != 0) Fail("not a prefix of the value", value);
    if (got.size() != CutAtCharBoundary(value, room - 1)) Fail("not cut at a boundary", value);
  }
  std::size_t room;
  std::vector<char> bytes;
};

bool Digits(const std::string& s, std::size_t n) {
  return s.size() == n && s.find_first_not_of("0123456789") == std::string::npos;
}

bool WebAddress(const std::string& s) {
  if (s.rfind("http://", 0) != 0 && s.rfind("https://", 0) != 0) return false;
  for (unsigned char c : s) {
    if (c <= ' ' || c == 0x7F) return false;
  }
  return s.size() < 256;
}

void CheckSysIni(std::size_t room) {
  const ProbeSettings s = LoadProbeSettings();
  if (!Digits(s.access_code, 5) || !Digits(s.request_stamp, 4) || !WebAddress(s.web_test_url1) ||
      !WebAddress(s.web_test_url2) || s.connect_timeout_ms < 1 || s.connect_timeout_ms > 600000 ||
      s.request_timeout_ms < 1 || s.request_timeout_ms > 600000) {
    Fail("a setting out of its bounds", s.web_test_url1 + " " + s.web_test_url2);
  }
  const std::string value = CIniFile(kSysIni).GetString("t_url", "CGI_URL_HEADER");
  if (value.size() > CIniFile::kMaxValue) Fail("a value above its bound", value);
  Buffer b(room);
  const bool copied = ReadUrlSetting("CGI_URL_HEADER", b.span());
  if (copied != !value.empty()) Fail("copied an empty value, or missed one", value);
  if (copied) b.Check(value);
}

void CheckUidIni(std::size_t room) {
  const std::string value = CIniFile(kUidIni).GetString("t_uid", "TEMP_USBCOUNT");
  if (value.size() > CIniFile::kMaxValue) Fail("a value above its bound", value);
  Buffer b(room);
  const int rc = ReadUidSetting("TEMP_USBCOUNT", b.span());
  if ((rc == 0) != !value.empty()) Fail("copied an empty value, or missed one", value);
  if (rc == 0) b.Check(value);
}

void CheckProfile(std::string_view text, std::size_t room) {
  // Two files in turn: a rewrite within the file time's granularity at the same size would
  // otherwise be taken for the file already read.
  static int turn = 0;
  const auto path = Root() / (++turn % 2 ? "profile_a.txt" : "profile_b.txt");
  Write(path, text);
  setenv(broadband::kProfileSetting, path.c_str(), 1);
  // The keys of the text's first lines, and a few exports' own.
  std::vector<std::string> keys = {"GetOsName", "GetCpuGhz", "GetIp"};
  for (std::size_t at = 0; at < text.size() && keys.size() < 6;) {
    const std::size_t eol = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, eol - at);
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos && line.substr(0, eq).find('\0') == std::string_view::npos) {
      keys.emplace_back(line.substr(0, eq));
    }
    at = eol + 1;
  }
  for (const std::string& key : keys) {
    const auto value = broadband::ProfileValue(key.c_str());
    if (!value) continue;
    if (value->find('\n') != std::string::npos) Fail("a value holds a line end", *value);
    broadband::ParseInt(*value);
    broadband::ParseDouble(*value);
    Buffer b(room);
    broadband::WriteText(b.span().data(), static_cast<int>(room), *value);
    const void* nul = std::memchr(b.bytes.data(), '\0', room);
    if (nul == nullptr) Fail("no NUL within the export's buffer", *value);
    for (std::size_t i = room; i < b.bytes.size(); ++i) {
      if (b.bytes[i] != kCanary) Fail("written past the export's buffer", *value);
    }
    const std::size_t got = static_cast<const char*>(nul) - b.bytes.data();
    if (value->compare(0, got, b.bytes.data(), got) != 0) Fail("not a prefix of the value", *value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t room = 1 + data[1] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  switch (data[0] % 3) {
    case 0:
      Write(Root() / "sysconfig" / "sys.ini", text);
      CheckSysIni(room);
      break;
    case 1:
      Write(Root() / "sysconfig" / "uid.ini", text);
      CheckUidIni(room);
      break;
    default: CheckProfile(text, room);
  }
  return 0;
}
