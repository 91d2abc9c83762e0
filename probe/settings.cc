// Settings front ends. Each value is read anew from its file (no cache): the USB count changes
// under the probe's feet, written by the web service between two reads.
#include "probe/settings.h"

#include <cstring>

#include "probe/ansi_text.h"
#include "probe/ini_file.h"

namespace {

bool AllDigits(const std::string& s, size_t n) {
  if (s.size() != n) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// An address the probe may hand out as a web test: http or https, and nothing that could end
// the text early or break the line of a request.
bool IsWebAddress(const std::string& s) {
  if (s.rfind("http://", 0) != 0 && s.rfind("https://", 0) != 0) return false;
  for (unsigned char c : s) {
    if (c <= ' ' || c == 0x7F) return false;
  }
  return s.size() < 256;
}

void ReadTimeout(const CIniFile& ini, const char* key, long& value) {
  std::string s = ini.GetString("t_probe", key);
  if (s.empty() || s.size() > 6) return;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return;
    v = v * 10 + (c - '0');
  }
  if (v >= 1 && v <= 600000) value = v;
}

}  // namespace

size_t CopyBounded(std::string_view value, std::span<char> dest) {
  size_t n = CutAtCharBoundary(value, dest.size() - 1);
  std::memcpy(dest.data(), value.data(), n);
  dest[n] = '\0';
  return n;
}

bool ReadUrlSetting(const char* key, std::span<char> dest) {
  if (dest.empty()) return false;
  std::string value = CIniFile(kSysIni).GetString("t_url", key);
  if (value.empty()) return false;
  CopyBounded(value, dest);
  return true;
}

int ReadUidSetting(const char* key, std::span<char> dest) {
  if (dest.empty()) return -1;
  std::string value = CIniFile(kUidIni).GetString("t_uid", key);
  if (value.empty()) return -1;
  CopyBounded(value, dest);
  return 0;
}

ProbeSettings LoadProbeSettings() {
  ProbeSettings s;
  CIniFile ini(kSysIni);
  if (std::string v = ini.GetString("t_probe", "USB_ACCESS_CODE"); AllDigits(v, 5)) {
    s.access_code = v;
  }
  if (std::string v = ini.GetString("t_probe", "USB_REQUEST_STAMP"); AllDigits(v, 4)) {
    s.request_stamp = v;
  }
  if (std::string v = ini.GetString("t_probe", "WEB_TEST_URL1"); IsWebAddress(v)) {
    s.web_test_url1 = v;
  }
  if (std::string v = ini.GetString("t_probe", "WEB_TEST_URL2"); IsWebAddress(v)) {
    s.web_test_url2 = v;
  }
  ReadTimeout(ini, "CONNECT_TIMEOUT_MS", s.connect_timeout_ms);
  ReadTimeout(ini, "REQUEST_TIMEOUT_MS", s.request_timeout_ms);
  return s;
}
