// The probe's settings: the two values of the host's settings files, and the probe's own
// request settings.
//
// sysconfig\sys.ini [t_url] CGI_URL_HEADER is the web-service address prefix (written by the
// host); sysconfig\uid.ini [t_uid] TEMP_USBCOUNT is the USB count (written by the web service).
//
// The probe's own settings live in section [t_probe] of sysconfig\sys.ini, each falling back to
// its default when absent or malformed:
//   USB_ACCESS_CODE     five digits, default 40738 (what the host's web service expects)
//   USB_REQUEST_STAMP   four digits, default 0380
//   WEB_TEST_URL1       http(s) address, default http://web-test.invalid/
//   WEB_TEST_URL2       http(s) address with a literal IPv4 host, default http://198.51.100.1/
//   CONNECT_TIMEOUT_MS  1..600000, default 3000
//   REQUEST_TIMEOUT_MS  1..600000, default 10000 (the whole request)
// The default web test addresses are reserved names and addresses (RFC 2606 ".invalid", RFC
// 5737 TEST-NET-2) meant to reach no one; a deployment sets its real ones.
#pragma once

#include <span>
#include <string>

inline constexpr const char* kSysIni = "sysconfig\\sys.ini";
inline constexpr const char* kUidIni = "sysconfig\\uid.ini";

// Reads `key` of [t_url] in sysconfig\sys.ini. When the value is not empty, copies it with its
// NUL into `dest` (cut to dest.size() - 1 characters at a character boundary) and returns true;
// otherwise returns false and leaves `dest` unchanged.
bool ReadUrlSetting(const char* key, std::span<char> dest);

// The same for [t_uid] in sysconfig\uid.ini; 0 when it copied a value, -1 when it was empty.
int ReadUidSetting(const char* key, std::span<char> dest);

struct ProbeSettings {
  std::string access_code = "40738";
  std::string request_stamp = "0380";
  std::string web_test_url1 = "http://web-test.invalid/";
  std::string web_test_url2 = "http://198.51.100.1/";
  long connect_timeout_ms = 3000;
  long request_timeout_ms = 10000;
};

// Reads [t_probe] of sysconfig\sys.ini; every value that is absent or malformed keeps its default.
ProbeSettings LoadProbeSettings();

// Copies `value` into `dest` with a NUL, cut to dest.size() - 1 bytes without splitting a
// character of the ANSI code page. Returns the bytes copied. REQUIRES: !dest.empty().
size_t CopyBounded(std::string_view value, std::span<char> dest);
