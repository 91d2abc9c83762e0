// The local user-interface server (see ui_server.h).
//
// One thread (Run's) owns every connection: it accepts, reads without blocking, checks each
// request and answers the page's files and every refusal itself. What needs the session goes to
// workers: actions to two threads (the session runs them one at a time anyway), the changes to
// one. A long poll is parked with its deadline; a watcher thread waits on the session's version
// and wakes the loop when it moves, and the parked polls behind it are answered then.
#include "platform/pb/live/ui_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/pb/live/http_request.h"
#include "platform/pb/live/ui_page_files.h"

namespace pb::ui {
namespace {

using Clock = std::chrono::steady_clock;
using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kSecretHeader = "x-dorvex-token";

const Headers& Hardened() {
  static const Headers headers = {
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
      // The renderer places every box with an inline style; nothing else is let in.
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
       "img-src 'self' data:; connect-src 'self'; frame-ancestors 'none'"},
  };
  return headers;
}

// Every refusal closes its connection: whatever of the request is still unread can never be
// taken for the next one.
std::string Refusal(int status, std::string_view why) {
  return http::Response(status, "text/plain; charset=utf-8", why, Hardened(), true);
}

// What epoll hands back for a descriptor: its connection's id beside it, 0 for the server's own.
std::uint64_t Key(int fd, std::uint64_t id) { return id << 32 | static_cast<std::uint32_t>(fd); }

void Wake(int fd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

}  // namespace

std::string NewSecret() {
  unsigned char bytes[32];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) return "";
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

class UiServer::Loop {
 public:
  explicit Loop(UiServer& server) : s_(server) {}
  void Run();

 private:
  enum class State { kReading, kBusy, kParked, kWriting };
  struct Conn {
    int fd = -1;
    std::uint64_t id = 0;
    State state = State::kReading;
    std::string in, out;
    std::size_t sent = 0;
    bool close_after = false;
    bool keep_alive = true;
    long since = 0;  // a parked poll's version
    Clock::time_point deadline;
  };
  struct Job {
    int fd = -1;
    std::uint64_t id = 0;
    bool act = false;
    nlohmann::json action;
    long since = 0;
    bool keep_alive = true;
  };
  struct Done {
    int fd = -1;
    std::uint64_t id = 0;
    std::string bytes;
    bool close = false;
  };

  void Accept();
  void Close(Conn& c);
  void Watch(Conn& c, std::uint32_t events);
  void Readable(Conn& c);
  void Writable(Conn& c);
  void NextRequest(Conn& c);
  void Handle(Conn& c, const http::Request& req, std::string_view body);
  void Answer(Conn& c, std::string bytes, bool close);
  void Queue(Conn& c, Job job);
  void TakeDone();
  void WakeParked();
  void Expire(Clock::time_point now);
  int Timeout(Clock::time_point now) const;
  bool Allowed(std::string_view host, std::string_view origin) const;
  bool HasSecret(std::string_view token) const;

  void Work(bool acts);
  void WatchVersion();

  UiServer& s_;
  int epoll_ = -1;
  std::unordered_map<int, Conn> conns_;
  std::uint64_t next_id_ = 1;
  bool ended_ = false;
  bool draining_ = false;

  std::mutex mutex_;  // guards what follows, shared with the workers
  std::condition_variable work_;
  std::deque<Job> acts_, changes_;
  std::vector<Done> done_;
  bool quit_ = false;
  bool watched_end_ = false;
};

void UiServer::Loop::Run() {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) return;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = Key(s_.listen_fd_, 0);
  epoll_ctl(epoll_, EPOLL_CTL_ADD, s_.listen_fd_, &ev);
  ev.data.u64 = Key(s_.wake_fd_, 0);
  epoll_ctl(epoll_, EPOLL_CTL_ADD, s_.wake_fd_, &ev);

  std::vector<std::thread> threads;
  threads.emplace_back([this] { Work(true); });
  threads.emplace_back([this] { Work(true); });
  threads.emplace_back([this] { Work(false); });
  threads.emplace_back([this] { WatchVersion(); });

  epoll_event events[64];
  Clock::time_point drained_by{};
  for (;;) {
    if (s_.stopping_.load() && !draining_) {
      // The session has ended: each open page is told so (its long poll, an action's reply),
      // for a moment, before the connections close.
      draining_ = true;
      ended_ = true;
      drained_by = Clock::now() + std::chrono::seconds(1);
      epoll_ctl(epoll_, EPOLL_CTL_DEL, s_.listen_fd_, nullptr);
      std::vector<int> idle;
      for (auto& [fd, c] : conns_) {
        if (c.state == State::kReading) idle.push_back(fd);
      }
      for (int fd : idle) Close(conns_.at(fd));
      WakeParked();
    }
    if (draining_ && (conns_.empty() || Clock::now() >= drained_by)) break;
    int timeout = Timeout(Clock::now());
    if (draining_) timeout = std::min(timeout, 50);
    const int n = epoll_wait(epoll_, events, 64, timeout);
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      const int fd = static_cast<int>(events[i].data.u64 & 0xffffffff);
      const std::uint64_t id = events[i].data.u64 >> 32;
      if (id == 0 && fd == s_.listen_fd_) {
        Accept();
      } else if (id == 0 && fd == s_.wake_fd_) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = read(s_.wake_fd_, &count, sizeof count);
        TakeDone();
        WakeParked();
      } else if (auto it = conns_.find(fd); it != conns_.end() && it->second.id == id) {
        // (an event of a connection closed earlier in this batch finds none, or another id)
        Conn& c = it->second;
        const std::uint32_t e = events[i].events;
        if ((e & (EPOLLERR | EPOLLHUP)) != 0 ||
            ((e & EPOLLRDHUP) != 0 && (c.state == State::kBusy || c.state == State::kParked))) {
          Close(c);  // the page went away; a job still running is answered to no one
        } else if (c.state == State::kReading && (e & EPOLLIN) != 0) {
          Readable(c);
        } else if (c.state == State::kWriting && (e & EPOLLOUT) != 0) {
          Writable(c);
        }
      }
    }
    Expire(Clock::now());
  }

  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  work_.notify_all();
  // The session has ended (Stop): an action still running returns, and so does the watcher.
  for (std::thread& t : threads) t.join();
  while (!conns_.empty()) Close(conns_.begin()->second);
  close(epoll_);
}

void UiServer::Loop::Accept() {
  for (;;) {
    const int fd = accept4(s_.listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN, or out of descriptors until one closes
    if (static_cast<int>(conns_.size()) >= s_.limits_.connections) {
      // The one that has waited longest for its request makes room.
      Conn* oldest = nullptr;
      for (auto& [k, c] : conns_) {
        if (c.state == State::kReading && (!oldest || c.deadline < oldest->deadline)) oldest = &c;
      }
      if (!oldest) {
        close(fd);
        continue;
      }
      Close(*oldest);
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Conn& c = conns_[fd];
    c.fd = fd;
    c.id = next_id_++;
    c.deadline = Clock::now() + s_.limits_.request_within;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.u64 = Key(fd, c.id);
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
  }
}

void UiServer::Loop::Close(Conn& c) {
  epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  close(c.fd);
  conns_.erase(c.fd);
}

void UiServer::Loop::Watch(Conn& c, std::uint32_t events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = Key(c.fd, c.id);
  epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
}

void UiServer::Loop::Readable(Conn& c) {
  char buf[16 * 1024];
  for (;;) {
    const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
      c.in.append(buf, static_cast<std::size_t>(n));
      // Never more than one request's bound: the rest waits in the socket.
      if (c.in.size() > http::kMaxHead + http::kMaxBody) break;
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return Close(c);
    if (errno != EINTR) break;
  }
  NextRequest(c);
}

void UiServer::Loop::NextRequest(Conn& c) {
  http::Request req;
  switch (http::ParseHead(c.in, req)) {
    case http::Parse::kIncomplete: return;
    case http::Parse::kBad:
      return Answer(c, Refusal(400, "not a request this server reads\n"), true);
    case http::Parse::kTooLarge:
      return Answer(c,
                    req.head_length == 0 ? Refusal(431, "the request's head is too large\n")
                                         : Refusal(413, "the request's body is too large\n"),
                    true);
    case http::Parse::kUnsupported:
      return Answer(c, Refusal(501, "a body is sent with its length\n"), true);
    case http::Parse::kComplete: break;
  }
  const std::size_t whole = req.head_length + req.body_length;
  if (c.in.size() < whole) return;
  const std::string body = c.in.substr(req.head_length, req.body_length);
  c.in.erase(0, whole);
  Handle(c, req, body);
}

void UiServer::Loop::Handle(Conn& c, const http::Request& req, std::string_view body) {
  if (!Allowed(req.Header("host"), req.Header("origin"))) {
    return Answer(c, Refusal(403, "refused: this server answers only its own address\n"), true);
  }
  const bool get = req.method == "GET";
  if (const PageFile* f = FindPageFile(req.path)) {
    if (!get) return Answer(c, Refusal(405, "the page's files are only read\n"), true);
    return Answer(c, http::Response(200, f->type, f->body, Hardened(), !req.keep_alive),
                  !req.keep_alive);
  }
  if (req.path != "/changes" && req.path != "/act") {
    // Read whole and refused by nothing: the connection serves on.
    return Answer(c,
                  http::Response(404, "text/plain; charset=utf-8", "not found\n", Hardened(),
                                 !req.keep_alive),
                  !req.keep_alive);
  }
  if (!HasSecret(req.Header(kSecretHeader))) {
    return Answer(c, Refusal(403, "refused: open the address dorvex ui printed\n"), true);
  }
  Job job;
  job.keep_alive = req.keep_alive;
  if (req.path == "/changes") {
    if (!get) return Answer(c, Refusal(405, "the changes are read with GET\n"), true);
    bool given = false;
    const std::string_view since = http::QueryValue(req.query, "since", &given);
    job.since = -1;
    if (given) {
      const auto [end, ec] = std::from_chars(since.data(), since.data() + since.size(), job.since);
      if (ec != std::errc() || end != since.data() + since.size()) {
        return Answer(c, Refusal(400, "since is a number\n"), true);
      }
    }
    bool wait = false;
    http::QueryValue(req.query, "wait", &wait);
    if (wait && !ended_ && job.since >= s_.session_.version()) {
      // Parked: the watcher's wake or the deadline answers it.
      c.state = State::kParked;
      c.since = job.since;
      c.keep_alive = req.keep_alive;
      c.deadline = Clock::now() + s_.limits_.poll_wait;
      return Watch(c, EPOLLRDHUP);  // a tab closed meanwhile ends it
    }
    return Queue(c, std::move(job));
  }
  if (req.method != "POST") return Answer(c, Refusal(405, "an action is sent with POST\n"), true);
  // A form of another site cannot send this type without the browser asking first.
  if (req.Header("content-type").rfind("application/json", 0) != 0) {
    return Answer(c, Refusal(415, "an action is sent as application/json\n"), true);
  }
  job.action = nlohmann::json::parse(body, nullptr, false);
  if (job.action.is_discarded() || !job.action.is_object()) {
    return Answer(c, Refusal(400, "an action is a JSON object\n"), true);
  }
  job.act = true;
  Queue(c, std::move(job));
}

void UiServer::Loop::Answer(Conn& c, std::string bytes, bool close) {
  c.state = State::kWriting;
  c.out = std::move(bytes);
  c.sent = 0;
  c.close_after = close;
  c.deadline = Clock::now() + s_.limits_.answer_within;
  Watch(c, EPOLLOUT);  // (not the peer's half close: what it has asked for is still sent)
  Writable(c);
}

void UiServer::Loop::Writable(Conn& c) {
  while (c.sent < c.out.size()) {
    const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
    if (n > 0) {
      c.sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;  // EPOLLOUT brings the rest
    } else {
      return Close(c);
    }
  }
  if (c.close_after || draining_) {
    // The peer reads the answer before the connection ends: a reset could drop it unread.
    shutdown(c.fd, SHUT_WR);
    return Close(c);
  }
  c.state = State::kReading;
  c.out.clear();
  c.deadline = Clock::now() + s_.limits_.request_within;
  Watch(c, EPOLLIN | EPOLLRDHUP);
  NextRequest(c);  // a request sent behind the last one
}

void UiServer::Loop::Queue(Conn& c, Job job) {
  c.state = State::kBusy;
  Watch(c, EPOLLRDHUP);
  job.fd = c.fd;
  job.id = c.id;
  {
    std::lock_guard lock(mutex_);
    (job.act ? acts_ : changes_).push_back(std::move(job));
  }
  work_.notify_all();
}

void UiServer::Loop::TakeDone() {
  std::vector<Done> done;
  {
    std::lock_guard lock(mutex_);
    done.swap(done_);
    if (watched_end_) ended_ = true;
  }
  for (Done& d : done) {
    auto it = conns_.find(d.fd);
    if (it == conns_.end() || it->second.id != d.id || it->second.state != State::kBusy) continue;
    Answer(it->second, std::move(d.bytes), d.close);
  }
}

void UiServer::Loop::WakeParked() {
  const long version = s_.session_.version();
  for (auto& [fd, c] : conns_) {
    if (c.state != State::kParked || (!ended_ && c.since >= version)) continue;
    Job job;
    job.since = c.since;
    job.keep_alive = c.keep_alive;
    Queue(c, std::move(job));
  }
}

void UiServer::Loop::Expire(Clock::time_point now) {
  std::vector<int> late;
  for (auto& [fd, c] : conns_) {
    if (c.state != State::kBusy && c.deadline <= now) late.push_back(fd);
  }
  for (int fd : late) {
    Conn& c = conns_.at(fd);
    if (c.state == State::kParked) {
      Job job;  // nothing changed in the poll's time: it is told so
      job.since = c.since;
      job.keep_alive = c.keep_alive;
      Queue(c, std::move(job));
    } else {
      Close(c);
    }
  }
}

int UiServer::Loop::Timeout(Clock::time_point now) const {
  Clock::time_point next = now + std::chrono::seconds(1);
  for (const auto& [fd, c] : conns_) {
    if (c.state != State::kBusy && c.deadline < next) next = c.deadline;
  }
  if (next <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

bool UiServer::Loop::Allowed(std::string_view host, std::string_view origin) const {
  const std::string port = ":" + std::to_string(s_.port_);
  if (host != "127.0.0.1" + port && host != "localhost" + port) return false;
  return origin.empty() || origin == "http://127.0.0.1" + port ||
         origin == "http://localhost" + port;
}

bool UiServer::Loop::HasSecret(std::string_view token) const {
  const std::string& secret = s_.secret_;
  if (secret.empty() || token.size() != secret.size()) return false;
  unsigned char diff = 0;  // the same time whatever matches
  for (std::size_t i = 0; i < token.size(); ++i) diff |= token[i] ^ secret[i];
  return diff == 0;
}

void UiServer::Loop::Work(bool acts) {
  std::deque<Job>& queue = acts ? acts_ : changes_;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return quit_ || !queue.empty(); });
      if (quit_) return;
      job = std::move(queue.front());
      queue.pop_front();
    }
    const nlohmann::json reply =
        job.act ? s_.session_.Act(job.action) : s_.session_.Changes(job.since);
    Done d{job.fd, job.id,
           http::Response(200, "application/json", reply.dump(), Hardened(), !job.keep_alive),
           !job.keep_alive};
    {
      std::lock_guard lock(mutex_);
      done_.push_back(std::move(d));
    }
    Wake(s_.wake_fd_);
  }
}

void UiServer::Loop::WatchVersion() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (quit_) return;
    }
    const long version = s_.session_.version();
    const nlohmann::json changes = s_.session_.Changes(version, s_.limits_.poll_wait);
    const bool ended = changes.value("ended", false);
    if (ended) {
      std::lock_guard lock(mutex_);
      watched_end_ = true;
    }
    if (ended || changes.value("version", version) != version) Wake(s_.wake_fd_);
    if (ended) return;
  }
}

UiServer::UiServer(LiveSession& session, std::string secret, UiServerLimits limits)
    : session_(session),
      secret_(std::move(secret)),
      limits_(limits),
      wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

UiServer::~UiServer() {
  if (listen_fd_ >= 0) close(listen_fd_);
  if (wake_fd_ >= 0) close(wake_fd_);
}

std::string UiServer::Bind(int port) {
  if (secret_.empty()) return "no random secret could be drawn";
  if (wake_fd_ < 0) return "no event descriptor for the server";
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return "no socket for 127.0.0.1";
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t len = sizeof sa;
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 128) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    close(fd);
    return port == 0 ? "no free port on 127.0.0.1"
                     : "cannot listen on 127.0.0.1:" + std::to_string(port);
  }
  listen_fd_ = fd;
  port_ = ntohs(sa.sin_port);
  return "";
}

std::string UiServer::Address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/#token=" + secret_;
}

void UiServer::Run() {
  if (listen_fd_ < 0 || stopping_.load()) return;
  Loop(*this).Run();
}

void UiServer::Stop() {
  // A page's long poll, or an action waiting on the person, would hold the stop.
  session_.End();
  stopping_.store(true);
  Wake(wake_fd_);
}

}  // namespace pb::ui
