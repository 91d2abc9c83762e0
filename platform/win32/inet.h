// The process's URL-moniker proxy option and the class library's internet session and HTTP file,
// as one small HTTP layer over libcurl.
//
// Shape of the classes as the probe uses them: a session opens an address and yields a file
// object; the file collects request headers, sends the request with its body, and reads the
// answer. On the wire that is exactly one POST per file object, carrying the body (Content-Length
// 0 when it is empty), the headers and the session's user agent; opening sends nothing.
//
// Safety: only http and https are spoken, also on redirects (at most 5); a status other than 2xx
// makes SendRequest fail; connect and total time-outs come from the session's options; at most
// kMaxAnswerBytes of an answer are kept. Nothing here throws: failures are NULL / FALSE / 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/types.h"

// ---- URL-moniker session option (process-wide) ----
inline constexpr DWORD INTERNET_OPTION_PROXY = 38;
inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

struct INTERNET_PROXY_INFO {
  DWORD dwAccessType;
  LPCSTR lpszProxy;
  LPCSTR lpszProxyBypass;
};

using HRESULT = LONG;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Sets the process's proxy option. Only INTERNET_OPTION_PROXY with a whole INTERNET_PROXY_INFO
// is understood; direct access makes every later preconfigured session bypass any proxy,
// the environment's included; a named proxy is used as given.
HRESULT UrlMkSetSessionOption(DWORD option, void* buffer, DWORD length, DWORD reserved);

// ---- internet session and HTTP file ----
inline constexpr DWORD PRE_CONFIG_INTERNET_ACCESS = INTERNET_OPEN_TYPE_PRECONFIG;
inline constexpr DWORD INTERNET_FLAG_TRANSFER_ASCII = 0x1;
inline constexpr DWORD HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
inline constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
inline constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
inline constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;

class CInternetSession;
struct Curl_URL;  // libcurl's parsed address

namespace win32 {
struct ParsedUrlDeleter {
  void operator()(Curl_URL* url) const;
};
}  // namespace win32

// One request in the making. Created only by CInternetSession::OpenURL.
class CHttpFile {
 public:
  static constexpr size_t kMaxAnswerBytes = 65536;

  // Only a session can make one (passkey idiom keeps make_unique usable).
  class Key {
    friend class CInternetSession;
    Key() = default;
  };
  // `url` is the address as parsed by OpenURL; the request goes to it as parsed, not parsed again.
  CHttpFile(Key, std::unique_ptr<Curl_URL, win32::ParsedUrlDeleter> url, std::string agent,
            std::string proxy, bool direct, long connect_timeout_ms, long total_timeout_ms);

  CHttpFile(const CHttpFile&) = delete;
  CHttpFile& operator=(const CHttpFile&) = delete;
  ~CHttpFile();

  // Adds "Name: value" lines (several separated by CR LF; `length` -1 = NUL-terminated). With
  // HTTP_ADDREQ_FLAG_ADD_IF_NEW a header whose name is already present is skipped.
  BOOL AddRequestHeaders(LPCSTR headers, DWORD flags = HTTP_ADDREQ_FLAG_ADD_IF_NEW,
                         int length = -1);

  // Sends the request: POST with `data` (`length` bytes; NULL counts as empty) as the body.
  // FALSE on a transport failure, a refused scheme or redirect, a time-out or a non-2xx status;
  // the answer is then empty. One send per file object.
  BOOL SendRequest(LPCSTR headers, DWORD headers_length, const void* data, DWORD length);

  // Copies up to `count` bytes of the answer not yet read into `buf`; returns the bytes copied.
  UINT Read(void* buf, UINT count);

  // The HTTP status of the answer, 0 before a send or when none arrived.
  long StatusCode() const { return status_; }

  void Close();

 private:
  std::unique_ptr<Curl_URL, win32::ParsedUrlDeleter> url_;
  std::string agent_;
  std::string proxy_;
  bool direct_;
  long connect_timeout_ms_;
  long total_timeout_ms_;
  std::vector<std::string> headers_;
  std::string answer_;
  size_t read_pos_ = 0;
  long status_ = 0;
  bool sent_ = false;
};

class CInternetSession {
 public:
  // Mirrors the class library's constructor; `access_type` PRE_CONFIG_INTERNET_ACCESS takes the
  // process's proxy option, INTERNET_OPEN_TYPE_DIRECT never uses a proxy.
  explicit CInternetSession(LPCSTR agent = nullptr, DWORD context = 1,
                            DWORD access_type = PRE_CONFIG_INTERNET_ACCESS,
                            LPCSTR proxy_name = nullptr, LPCSTR proxy_bypass = nullptr,
                            DWORD flags = 0);
  CInternetSession(const CInternetSession&) = delete;
  CInternetSession& operator=(const CInternetSession&) = delete;
  ~CInternetSession();

  // INTERNET_OPTION_CONNECT_TIMEOUT (connection set-up) and INTERNET_OPTION_RECEIVE_TIMEOUT
  // (here: the whole request), in milliseconds; 0 means the built-in 30 s / 60 s.
  BOOL SetOption(DWORD option, DWORD value);

  // The file object for an http or https address; NULL for any other scheme or an address that
  // does not parse (the class library would raise an exception there). Nothing is sent yet.
  std::unique_ptr<CHttpFile> OpenURL(LPCSTR url, DWORD context = 1,
                                     DWORD flags = INTERNET_FLAG_TRANSFER_ASCII,
                                     LPCSTR headers = nullptr, DWORD headers_length = 0);

  void Close();

 private:
  std::string agent_;
  DWORD access_type_;
  std::string proxy_;
  long connect_timeout_ms_ = 0;
  long total_timeout_ms_ = 0;
};
