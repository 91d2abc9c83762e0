// The one request routine and the USB-count query.
#include "probe/cgi_request.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/win32/inet.h"
#include "platform/win32/module.h"

namespace {

// Posts form requests to the host's web service and builds the USB-count query on top of them. A
// request sets the session options, opens the address, adds the headers, sends the body and reads
// the answer once; a failure on the way leaves the length at 0 and so gives an empty text. The
// count does not come from that answer: the query discards it and afterwards parses a value from
// the settings file.
constexpr size_t kAnswerBytes = 65535;

std::string UserAgent() {
  char name[MAX_PATH] = {};
  GetModuleBaseNameA(GetCurrentProcess(), nullptr, name, sizeof name);
  PathRemoveExtensionA(name);
  return name;
}

}  // namespace

std::string SendCgiRequest(const char* url, const char* body, const ProbeSettings& settings) {
  INTERNET_PROXY_INFO direct{INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr};
  UrlMkSetSessionOption(INTERNET_OPTION_PROXY, &direct, sizeof direct, 0);

  // Not zero-filled: only the bytes the read delivers are looked at, and the text up to their
  // first NUL is what a zero-filled buffer would hold (64 KiB cleared sixteen times a check).
  std::unique_ptr<char[]> answer(new char[kAnswerBytes]);
  // Stays 0 unless the send succeeds, so after a failure the unfilled buffer is not looked at.
  size_t got = 0;
  const char* data = body != nullptr ? body : "";
  std::string agent = UserAgent();

  CInternetSession session(agent.c_str(), 1, PRE_CONFIG_INTERNET_ACCESS, nullptr, nullptr, 0);
  session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT,
                    static_cast<DWORD>(settings.connect_timeout_ms));
  session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT,
                    static_cast<DWORD>(settings.request_timeout_ms));
  std::unique_ptr<CHttpFile> file = session.OpenURL(url, 1, INTERNET_FLAG_TRANSFER_ASCII);
  if (file != nullptr) {
    file->AddRequestHeaders("Content-Type: application/x-www-form-urlencoded",
                            HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    file->AddRequestHeaders("Accept: */*", HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    if (file->SendRequest(nullptr, 0, data, static_cast<DWORD>(std::strlen(data)))) {
      got = file->Read(answer.get(), static_cast<UINT>(kAnswerBytes));
    }
    got = std::min(got, kAnswerBytes - 1);  // the buffer's last byte is its NUL
    file->Close();
  }
  session.Close();
  // strnlen stops at got, so an answer without a NUL ends there.
  return std::string(answer.get(), strnlen(answer.get(), got));
}

std::string SendCgiRequest(const char* url, const char* body) {
  return SendCgiRequest(url, body, LoadProbeSettings());
}

std::int32_t ParseCount(const char* text) {
  if (text == nullptr) return 0;
  errno = 0;
  long v = std::strtol(text, nullptr, 10);
  // Where long has 64 bits, 99999999999 fits it and is cut to 2147483647 here instead of wrapping
  // in the cast.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<std::int32_t>(v);
}

std::int32_t QueryUsbCount(const ProbeSettings& settings) {
  char prefix[1024] = {};
  ReadUrlSetting("CGI_URL_HEADER", prefix);
  std::string url = prefix;
  url += "/Entry.cgi?service=GET_USBCOUNT&app=pavora&pass=";
  url += settings.access_code;
  url += "&dateTime=";
  url += settings.request_stamp;
  SendCgiRequest(url.c_str(), "", settings);

  char count[100] = {};
  // Has to follow the request: a successful one updates this value before the answer is used up.
  ReadUidSetting("TEMP_USBCOUNT", count);
  return ParseCount(count);
}

std::int32_t QueryUsbCount() { return QueryUsbCount(LoadProbeSettings()); }
