// libcurl behind the session and file classes. One easy handle per SendRequest, as the probe
// makes one session and one file per request; the answer is collected in memory up to the cap,
// after which the transfer is cut off (what arrived is kept, as a single read would deliver).
#include "platform/win32/inet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace {

// Sends HTTP POSTs through libcurl and hands back the answer from memory. UrlMkSetSessionOption
// fills a process-wide proxy option guarded by a mutex; OpenURL reads it for preconfigured
// sessions and fixes proxy and time-outs in the new CHttpFile, so later changes do not reach that
// file. Headers must be added before SendRequest, which runs once and blocks until the transfer
// ends, and Read then drains the stored answer.
struct ProxyOption {
  std::mutex mu;
  bool set = false;
  DWORD access = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;
};

// Built on first use, so it is ready even for calls made during static initialization.
ProxyOption& TheProxyOption() {
  static ProxyOption p;
  return p;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lower-cases the part before the colon and drops blanks at its end, so "Accept : x" and "accept:
// y" both give "accept".
std::string HeaderName(std::string_view line) {
  std::string name(line.substr(0, line.find(':')));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Links the libcurl callback to the answer string; capped lets SendRequest tell a deliberate stop
// from a real write error.
struct Sink {
  std::string* out;
  bool capped = false;
};

size_t WriteAnswer(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t bytes = size * n;
  // Cannot wrap below zero, since the string never grows past the cap. With 60000 bytes held, room
  // is 5536: a 16384-byte block is cut to that and ends the transfer, while a block of exactly
  // 5536 is taken whole.
  size_t room = CHttpFile::kMaxAnswerBytes - sink->out->size();
  if (bytes > room) {
    sink->out->append(data, room);
    sink->capped = true;
    return 0;  // ends the transfer: the rest is never read
  }
  sink->out->append(data, bytes);
  return bytes;
}

constexpr long kDefaultConnectMs = 30000;
constexpr long kDefaultTotalMs = 60000;

}  // namespace

HRESULT UrlMkSetSessionOption(DWORD option, void* buffer, DWORD length, DWORD) {
  if (option != INTERNET_OPTION_PROXY || buffer == nullptr ||
      length < sizeof(INTERNET_PROXY_INFO)) {
    return E_INVALIDARG;
  }
  const auto* info = static_cast<const INTERNET_PROXY_INFO*>(buffer);
  ProxyOption& p = TheProxyOption();
  std::lock_guard lock(p.mu);
  p.set = true;
  p.access = info->dwAccessType;
  // Copied into the string, so the caller's buffer need not outlive the call. A null name becomes
  // empty.
  p.proxy = info->lpszProxy ? info->lpszProxy : "";
  return S_OK;
}

CInternetSession::CInternetSession(LPCSTR agent, DWORD, DWORD access_type, LPCSTR proxy_name,
                                   LPCSTR, DWORD)
    : agent_(agent ? agent : ""), access_type_(access_type), proxy_(proxy_name ? proxy_name : "") {
  GlobalInit();
}

CInternetSession::~CInternetSession() { Close(); }

void CInternetSession::Close() {}

BOOL CInternetSession::SetOption(DWORD option, DWORD value) {
  // Clamped to 24 hours, 86400000 ms, which fits even a 32-bit long; a larger DWORD could turn
  // negative there.
  long ms = static_cast<long>(std::min<DWORD>(value, 24u * 3600u * 1000u));
  if (option == INTERNET_OPTION_CONNECT_TIMEOUT) {
    connect_timeout_ms_ = ms;
  } else if (option == INTERNET_OPTION_RECEIVE_TIMEOUT) {
    total_timeout_ms_ = ms;
  } else {
    return FALSE;
  }
  return TRUE;
}

std::unique_ptr<CHttpFile> CInternetSession::OpenURL(LPCSTR url, DWORD, DWORD, LPCSTR, DWORD) {
  if (url == nullptr) return nullptr;
  std::unique_ptr<Curl_URL, win32::ParsedUrlDeleter> u(curl_url());
  if (u == nullptr) return nullptr;
  bool ok = curl_url_set(u.get(), CURLUPART_URL, url, 0) == CURLUE_OK;
  char* scheme = nullptr;
  if (ok) ok = curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
  // Checked here so that an unwanted scheme yields no file object at all; SendRequest restricts
  // redirects separately.
  if (ok) ok = std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0;
  curl_free(scheme);
  if (!ok) return nullptr;

  // Three outcomes reach the file: direct, a named proxy, or neither. In the last case SendRequest
  // sets no proxy and libcurl consults the environment's proxy variables.
  bool direct = access_type_ == INTERNET_OPEN_TYPE_DIRECT;
  std::string proxy = access_type_ == INTERNET_OPEN_TYPE_PROXY ? proxy_ : "";
  if (access_type_ == INTERNET_OPEN_TYPE_PRECONFIG) {
    ProxyOption& p = TheProxyOption();
    std::lock_guard lock(p.mu);
    if (p.set && p.access == INTERNET_OPEN_TYPE_DIRECT) direct = true;
    if (p.set && p.access == INTERNET_OPEN_TYPE_PROXY) proxy = p.proxy;
  }
  return std::make_unique<CHttpFile>(
      CHttpFile::Key(), std::move(u), agent_, proxy, direct,
      connect_timeout_ms_ ? connect_timeout_ms_ : kDefaultConnectMs,
      total_timeout_ms_ ? total_timeout_ms_ : kDefaultTotalMs);
}

// Defined here, where libcurl's header is included; inet.h only forward-declares Curl_URL.
void win32::ParsedUrlDeleter::operator()(Curl_URL* url) const { curl_url_cleanup(url); }

CHttpFile::CHttpFile(Key, std::unique_ptr<Curl_URL, win32::ParsedUrlDeleter> url,
                     std::string agent, std::string proxy, bool direct, long connect_timeout_ms,
                     long total_timeout_ms)
    : url_(std::move(url)),
      agent_(std::move(agent)),
      proxy_(std::move(proxy)),
      direct_(direct),
      connect_timeout_ms_(connect_timeout_ms),
      total_timeout_ms_(total_timeout_ms) {}

CHttpFile::~CHttpFile() { Close(); }

void CHttpFile::Close() {}

// Splits the text at CR LF and stores each acceptable line. Skipped lines do not change the
// result: TRUE comes back even when none was added.
BOOL CHttpFile::AddRequestHeaders(LPCSTR headers, DWORD flags, int length) {
  if (headers == nullptr) return FALSE;
  std::string_view text = length < 0 ? std::string_view(headers)
                                     : std::string_view(headers, static_cast<size_t>(length));
  while (!text.empty()) {
    size_t eol = text.find("\r\n");
    std::string_view line = text.substr(0, eol);
    // Without a CR LF, eol is npos and eol + 2 would wrap to 1, so the last line takes the whole
    // rest.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 2);
    // A header line must not smuggle further lines into the request.
    if (line.empty() || line.find_first_of("\r\n") != std::string_view::npos ||
        line.find(':') == std::string_view::npos) {
      continue;
    }
    std::string name = HeaderName(line);
    bool present = std::any_of(headers_.begin(), headers_.end(),
                               [&](const std::string& h) { return HeaderName(h) == name; });
    if (present && (flags & HTTP_ADDREQ_FLAG_ADD_IF_NEW)) continue;
    headers_.emplace_back(line);
  }
  return TRUE;
}

BOOL CHttpFile::SendRequest(LPCSTR, DWORD, const void* data, DWORD length) {
  if (sent_) return FALSE;
  // Set before anything can fail, so a failed attempt also uses up the object.
  sent_ = true;
  CURL* c = curl_easy_init();
  if (c == nullptr) return FALSE;
  curl_slist* list = nullptr;
  for (const std::string& h : headers_) list = curl_slist_append(list, h.c_str());
  list = curl_slist_append(list, "Expect:");  // no 100-continue round trip for large bodies
  Sink sink{&answer_};
  // The handle copies the parsed address (a redirect changes the copy), so nothing is parsed
  // twice.
  curl_easy_setopt(c, CURLOPT_CURLU, url_.get());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for time-outs, which matters in a process with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms_);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, total_timeout_ms_);
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent_.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  // libcurl keeps this pointer without copying, so data must stay valid until curl_easy_perform
  // returns. A null pointer would make it ask a read callback for the body, hence "".
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, data != nullptr ? data : "");
  // An explicit size lets the body contain NUL bytes; otherwise libcurl would measure it with
  // strlen.
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, data != nullptr ? static_cast<long>(length) : 0L);
  if (direct_) {
    // An empty string turns proxies off, including those from the environment; leaving the option
    // unset would not.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
  } else if (!proxy_.empty()) {
    curl_easy_setopt(c, CURLOPT_PROXY, proxy_.c_str());
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteAnswer);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  // Freed only after the handle that refers to it is gone.
  curl_slist_free_all(list);
  status_ = status;
  // Stopping at the cap makes libcurl report CURLE_WRITE_ERROR, which counts as success only when
  // the callback set capped. The status must be 2xx either way.
  bool ok = (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && sink.capped)) && status >= 200 &&
            status < 300;
  if (!ok) answer_.clear();
  return ok ? TRUE : FALSE;
}

UINT CHttpFile::Read(void* buf, UINT count) {
  if (buf == nullptr) return 0;
  // read_pos_ never passes the end, so the subtraction cannot wrap. A 10-byte answer read 4 at a
  // time gives 4, 4, 2, then 0.
  size_t n = std::min<size_t>(count, answer_.size() - read_pos_);
  std::memcpy(buf, answer_.data() + read_pos_, n);
  read_pos_ += n;
  return static_cast<UINT>(n);
}
