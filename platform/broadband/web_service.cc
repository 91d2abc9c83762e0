// The web-service double's server loop: poll on the listening socket and a wake pipe, read one
// request per connection (headers up to 64 KiB, a Content-Length body up to 4 MiB, 2 s without
// data ends the connection), answer, close. A connection that sends nothing (a reachability
// check) is closed without a record.
#include "platform/broadband/web_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace broadband {
namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 4 * 1024 * 1024;
constexpr int kIdleMs = 2000;

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so bytes above 127 go through
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The value of query parameter `name` in `target` ("" when absent); the query is split on '&'
// without decoding, as the probe sends it unencoded.
std::string QueryParam(const std::string& target, const std::string& name) {
  size_t q = target.find('?');
  if (q == std::string::npos) return "";
  std::string query = target.substr(q + 1);
  size_t pos = 0;
  // The bound includes query.size() because a trailing '&' puts pos exactly there; substr then
  // yields an empty part and the loop ends.
  while (pos <= query.size()) {
    size_t amp = query.find('&', pos);
    std::string part = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    // Matching the name together with "=" keeps "service" from matching "services=1". The first
    // match wins: "a=1&service=X&service=Y" gives X.
    if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return "";
}

bool SendAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    // send may take only part of the data, hence the loop over the offset. MSG_NOSIGNAL turns a
    // peer that has closed into an error return; without it SIGPIPE could end the whole process.
    ssize_t n = send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  std::string want = Lower(name);
  for (const auto& [k, v] : headers) {
    if (Lower(k) == want) return v;
  }
  return "";
}

std::string RecordedRequest::Service() const { return QueryParam(target, "service"); }

WebServiceDouble::WebServiceDouble(WebServiceOptions options) : options_(std::move(options)) {}

// The thread has to be joined before its member is destroyed, because destroying a joinable
// std::thread terminates the program.
WebServiceDouble::~WebServiceDouble() { Stop(); }

bool WebServiceDouble::Start() {
  if (listen_fd_ >= 0) return true;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads the choice back into sa for
  // port_.
  sa.sin_port = 0;
  socklen_t len = sizeof sa;
  // The pipe is made last, so whichever step fails, fd is the only descriptor to close. listen_fd_
  // is still -1 then, and Start can be called again.
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
      pipe2(wake_, O_CLOEXEC) != 0) {
    close(fd);
    return false;
  }
  listen_fd_ = fd;
  port_ = ntohs(sa.sin_port);
  // Serve reads listen_fd_ and wake_ without the lock, so both must be set before the thread
  // starts.
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void WebServiceDouble::Stop() {
  if (listen_fd_ < 0) return;
  char b = 1;
  (void)!write(wake_[1], &b, 1);
  // The join comes before the closes so that Serve does not poll closed descriptors. A connection
  // being handled finishes first, including its configured delay, so Stop can block that long.
  if (thread_.joinable()) thread_.join();
  close(listen_fd_);
  close(wake_[0]);
  close(wake_[1]);
  // Marks the server as stopped: a second Stop returns at once, and a later Start opens a new
  // socket, usually on another port. Recorded requests remain.
  listen_fd_ = -1;
  wake_[0] = wake_[1] = -1;
}

std::string WebServiceDouble::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<RecordedRequest> WebServiceDouble::Requests() const {
  std::lock_guard lock(mu_);
  // Returns a copy made under the lock, since the server thread may append while the caller goes
  // through the list.
  return requests_;
}

void WebServiceDouble::ClearRequests() {
  std::lock_guard lock(mu_);
  requests_.clear();
}

void WebServiceDouble::SetOptions(WebServiceOptions options) {
  std::lock_guard lock(mu_);
  options_ = std::move(options);
}

WebServiceOptions WebServiceDouble::Options() const {
  std::lock_guard lock(mu_);
  return options_;
}

void WebServiceDouble::Serve() {
  for (;;) {
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe is checked before the listening socket, so a stop takes precedence over
    // connections still waiting in the queue.
    if (p[1].revents) return;
    if (p[0].revents & POLLIN) {
      int c = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        HandleConnection(c);
        close(c);
      }
    }
  }
}

void WebServiceDouble::HandleConnection(int fd) {
  std::string data;
  size_t header_end = std::string::npos;
  size_t body_len = 0;
  char buf[16384];
  for (;;) {
    // The 4 is the blank-line separator. With headers ending at offset 100 and a Content-Length of
    // 20, reading goes on until 124 bytes are there.
    if (header_end != std::string::npos && data.size() >= header_end + 4 + body_len) break;
    pollfd p{fd, POLLIN, 0};
    // The wait starts afresh for each read, so it limits silence and not the total time. Every
    // early return in this function leaves the request unrecorded and unanswered; Serve closes the
    // socket.
    if (poll(&p, 1, kIdleMs) != 1) return;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    data.append(buf, static_cast<size_t>(n));
    if (header_end == std::string::npos) {
      // Searches all the data so far, because the separator may be split between two reads.
      header_end = data.find("\r\n\r\n");
      if (header_end == std::string::npos) {
        if (data.size() > kMaxHeaderBytes) return;
        continue;
      }
      std::string head = Lower(data.substr(0, header_end));
      size_t cl = head.find("\r\ncontent-length:");
      if (cl != std::string::npos) {
        // 17 is the length of the search text, line break and colon included; strtoul skips the
        // blanks that follow. Without this header body_len stays 0 and the request ends with its
        // headers.
        body_len = std::strtoul(head.c_str() + cl + 17, nullptr, 10);
        if (body_len > kMaxBodyBytes) return;
      }
    }
  }
  RecordedRequest r;
  std::string head = data.substr(0, header_end);
  size_t eol = head.find("\r\n");
  std::string request_line = head.substr(0, eol);
  size_t sp1 = request_line.find(' ');
  // The target lies between the first and last space: in "GET /a HTTP/1.1" these are at 3 and 6,
  // which gives "/a". A line with a single space has no version part and is dropped.
  size_t sp2 = request_line.rfind(' ');
  if (sp1 == std::string::npos || sp2 == sp1) return;
  r.method = request_line.substr(0, sp1);
  r.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t pos = eol == std::string::npos ? head.size() : eol + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    std::string line = head.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
    pos = e == std::string::npos ? head.size() : e + 2;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    r.headers.emplace_back(line.substr(0, colon), value);
  }
  r.body = data.substr(header_end + 4, body_len);

  // One copy of the options serves the whole request, so a SetOptions during the delay affects
  // only later ones. Options() takes mu_ itself, and the mutex is not recursive, so this call must
  // stay outside the locked block below.
  WebServiceOptions o = Options();
  {
    std::lock_guard lock(mu_);
    // Recorded before the delay and the reply, so a client that has its answer finds the request
    // in Requests(). The lock ends with this block, which keeps the list readable during the
    // delay.
    requests_.push_back(r);
  }
  if (o.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(o.delay_ms));
  int status = 200;
  std::string location;
  std::string body = Answer(r, o, status, location);
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  reply += "Content-Type: text/plain\r\nConnection: close\r\n";
  if (!location.empty()) reply += "Location: " + location + "\r\n";
  reply += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  SendAll(fd, reply + body);
  shutdown(fd, SHUT_WR);
}

std::string WebServiceDouble::Answer(const RecordedRequest& r, const WebServiceOptions& o,
                                     int& status, std::string& location) {
  // A redirect comes before everything else: the configured status is ignored and GET_USBCOUNT
  // writes no file.
  if (!o.redirect.empty()) {
    status = 302;
    location = o.redirect;
    return "";
  }
  status = o.status;
  std::string path = r.target.substr(0, r.target.find('?'));
  if (path != "/Entry.cgi") return "OK";
  std::string service = r.Service();
  if (service == "WRITE_LOG") return o.log_answer;
  if (service == "SYSGETNETCARDINFO") return o.netcard_answer;
  if (service == "GET_USBCOUNT") {
    if (QueryParam(r.target, "pass") != o.access_code ||
        QueryParam(r.target, "dateTime") != o.request_stamp) {
      // Only a success status is replaced, so an injected 500 still reaches the client as 500. The
      // unknown-service case below follows the same rule.
      if (status >= 200 && status < 300) status = 403;
      return "refused";
    }
    // A failing service (injected status) counts nothing.
    if ((o.usb_count || !o.usb_count_text.empty()) && status >= 200 && status < 300) {
      std::filesystem::path dir = std::filesystem::path(o.settings_root) / "sysconfig";
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      // Written aside and renamed into place: a check reading the file meanwhile (another
      // check's count request may be answered at that moment) sees the old count or the new
      // one, never a file cut short.
      const std::filesystem::path part = dir / "uid.ini.part";
      {
        // The inner scope closes the stream, and so flushes it, before the rename. With the
        // default count the second line reads TEMP_USBCOUNT=3. The optional is dereferenced only
        // when the text is empty, and then the condition above guarantees a value.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << "[t_uid]\r\nTEMP_USBCOUNT="
            << (o.usb_count_text.empty() ? std::to_string(*o.usb_count) : o.usb_count_text)
            << "\r\n";
      }
      std::filesystem::rename(part, dir / "uid.ini", ec);
    }
    return "OK";
  }
  if (status >= 200 && status < 300) status = 404;
  return "unknown service";
}

}  // namespace broadband
