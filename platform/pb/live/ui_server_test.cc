// The local user-interface server over HTTP: the secret, the Host and Origin checks, what it
// serves, the protocol's refusals, and that no local process can keep the person's clicks from
// being answered.
#include "platform/pb/live/ui_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <httplib.h>

#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_control.h"
#include "platform/pb/ui/ui_window.h"

namespace pb::ui {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A window with a button that counts its clicks into a text, so that each click changes the
// drawing (and wakes every long poll).
class w_count : public Window {
 public:
  w_count() : Window(u"w_count") {
    SetWidth(1000);
    SetHeight(800);
    auto& out = controls().Add<StaticText>(u"st_count");
    out.SetWidth(500);
    out.SetHeight(100);
    out.SetY(300);
    auto& b = controls().Add<PictureButton>(u"pb_count");
    b.SetWidth(300);
    b.SetHeight(100);
    b.On(u"clicked", [this, &out](EventContext&) {
      out.SetText(Utf8ToUtf16(std::to_string(++clicks_)));
      return 0L;
    });
  }

 private:
  int clicks_ = 0;
};

// A connection of our own to the server: raw bytes, so that a test can send what no client
// library would (a head byte by byte, a body after a refusal).
class Socket {
 public:
  explicit Socket(int port, const char* address = "127.0.0.1") {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address, &sa.sin_addr);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  }
  ~Socket() { close(fd_); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool connected() const { return connected_; }
  bool Send(std::string_view bytes) {
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // What arrives until the server closes the connection or `within` passes (or, `some`, until
  // anything arrives); `closed` tells whether the server closed it.
  std::string ReadAll(milliseconds within, bool* closed = nullptr, bool some = false) {
    std::string out;
    const auto end = Clock::now() + within;
    if (closed) *closed = false;
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return out;
      char buf[4096];
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        if (closed) *closed = true;
        return out;
      }
      out.append(buf, static_cast<std::size_t>(n));
      if (some) return out;
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

class Served : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  void Start(UiServerLimits limits) {
    LiveOptions o;
    o.start = [] { Open<w_count>(); };
    session_ = std::make_unique<LiveSession>(std::move(o));
    server_ = std::make_unique<UiServer>(*session_, NewSecret(), limits);
    ASSERT_EQ(server_->Bind(0), "");
    thread_ = std::thread([this] { server_->Run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_read_timeout(5, 0);
    const std::string address = server_->Address();
    secret_ = address.substr(address.find("#token=") + 7);
    secret_header_ = {{"X-Dorvex-Token", secret_}};
    host_ = "127.0.0.1:" + std::to_string(server_->port());
  }
  void TearDown() override { Stop(); }
  void Stop() {
    if (!server_) return;
    server_->Stop();
    thread_.join();
    client_.reset();
    server_.reset();
    session_.reset();
  }
  httplib::Headers With(std::initializer_list<std::pair<std::string, std::string>> more) {
    httplib::Headers h = secret_header_;
    for (const auto& [k, v] : more) h.emplace(k, v);
    return h;
  }
  int Status(const httplib::Result& r) { return r ? r->status : -1; }
  // A request as the page sends it, over a connection of its own.
  std::string PageRequest(std::string_view method, std::string_view target,
                          std::string_view body = "") {
    std::string r = std::string(method) + " " + std::string(target) +
                    " HTTP/1.1\r\nHost: " + host_ + "\r\nX-Dorvex-Token: " + secret_ + "\r\n";
    if (!body.empty()) {
      r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n";
    }
    return r + "\r\n" + std::string(body);
  }

  std::unique_ptr<LiveSession> session_;
  std::unique_ptr<UiServer> server_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
  std::string secret_;
  std::string host_;
  httplib::Headers secret_header_;
};

TEST(UiServerSecretTest, EachStartDrawsAnotherSecret) {
  const std::string a = NewSecret(), b = NewSecret();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
}

// The secret is in the address's fragment, which the browser never sends; no cookie carries it
// (a browser would hand it to every server on 127.0.0.1), and the page itself holds none of it.
TEST_F(Served, TheSecretStaysInTheAddressFragmentAndNoCookieIsSet) {
  EXPECT_EQ(server_->Address(),
            "http://127.0.0.1:" + std::to_string(server_->port()) + "/#token=" + secret_);
  EXPECT_EQ(secret_.size(), 64u);
  for (const char* path : {"/", "/page.js", "/page.css"}) {
    SCOPED_TRACE(path);
    const auto r = client_->Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_FALSE(r->has_header("Set-Cookie"));
    EXPECT_EQ(r->body.find(secret_), std::string::npos);
    EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
  }
  const auto changes = client_->Get("/changes?since=-1", secret_header_);
  ASSERT_TRUE(changes);
  EXPECT_FALSE(changes->has_header("Set-Cookie"));
}

TEST_F(Served, RequestsWithoutTheSecretOrFromElsewhereAreRefused) {
  const std::string port = std::to_string(server_->port());
  struct Case {
    const char* what;
    std::string path;
    httplib::Headers headers;
    int status;
  };
  const std::vector<Case> cases = {
      {"no secret", "/changes", {}, 403},
      {"a wrong secret", "/changes", {{"X-Dorvex-Token", std::string(64, '0')}}, 403},
      {"a secret cut short", "/changes", {{"X-Dorvex-Token", secret_.substr(0, 63)}}, 403},
      {"the secret in the query", "/changes?token=" + secret_, {}, 403},
      {"the secret in a cookie", "/changes", {{"Cookie", "dorvex_token=" + secret_}}, 403},
      {"a foreign Host (DNS rebinding)", "/", With({{"Host", "evil.example:" + port}}), 403},
      {"a name that starts as this host's", "/changes",
       With({{"Host", "localhost.evil.example:" + port}}), 403},
      {"localhost on another port", "/changes", With({{"Host", "localhost:1"}}), 403},
      {"the right address on another port", "/", With({{"Host", "127.0.0.1:1"}}), 403},
      {"a Host without its port", "/changes", With({{"Host", "127.0.0.1"}}), 403},
      {"a foreign Origin", "/changes", With({{"Origin", "http://evil.example"}}), 403},
      {"an Origin over https", "/changes", With({{"Origin", "https://127.0.0.1:" + port}}), 403},
      {"a file that is not the page's", "/etc/passwd", secret_header_, 404},
      {"a path climbing out", "/../page.js", secret_header_, 404},
      {"the page's script", "/page.js", {}, 200},
      {"localhost is this server too", "/page.css", {{"Host", "localhost:" + port}}, 200},
      {"the changes", "/changes?since=-1", secret_header_, 200},
      {"the changes with a bad version", "/changes?since=x", secret_header_, 400},
      {"the changes from the page's own origin", "/changes",
       With({{"Origin", "http://localhost:" + port}}), 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Status(client_->Get(c.path.c_str(), c.headers)), c.status);
  }
}

TEST_F(Served, ListensOnTheLoopbackAddressOnly) {
  // Another address of the loopback range reaches a server bound to every address, not this one.
  Socket other(server_->port(), "127.0.0.2");
  EXPECT_FALSE(other.connected());
  Socket own(server_->port());
  EXPECT_TRUE(own.connected());
}

TEST_F(Served, ActionsComeAsJsonObjectsOnly) {
  struct Case {
    const char* what;
    std::string body;
    const char* type;
    httplib::Headers headers;
    int status;
  };
  const std::string port = std::to_string(server_->port());
  const std::vector<Case> cases = {
      {"a form of another site", "do=close", "application/x-www-form-urlencoded", secret_header_,
       415},
      {"plain text", "{}", "text/plain", secret_header_, 415},
      {"not JSON", "{\"do\":", "application/json", secret_header_, 400},
      {"a JSON array", "[1]", "application/json", secret_header_, 400},
      {"without the secret", "{}", "application/json", {}, 403},
      {"from a foreign Origin", "{}", "application/json",
       With({{"Origin", "http://evil.example:" + port}}), 403},
      {"an action the session refuses", "{\"do\":\"fly\"}", "application/json", secret_header_,
       200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Status(client_->Post("/act", c.headers, c.body, c.type)), c.status);
  }
  const auto r =
      client_->Post("/act", secret_header_, R"({"do":"close","window":1})", "application/json");
  ASSERT_TRUE(r);
  const auto reply = nlohmann::json::parse(r->body);
  EXPECT_TRUE(reply["ok"].get<bool>()) << r->body;
  EXPECT_TRUE(reply["windows"].empty());
}

// The body of a refused request must never be read as the next request of its connection: here
// it is a request of its own that would be answered.
TEST_F(Served, ARefusedRequestsBodyIsNeverTakenForTheNextRequest) {
  const std::string hidden = PageRequest("GET", "/page.css");
  struct Case {
    const char* what;
    std::string head;
  };
  const std::vector<Case> cases = {
      {"a foreign Host", "POST /act HTTP/1.1\r\nHost: evil.example\r\nX-Dorvex-Token: " + secret_},
      {"a foreign Origin", "POST /act HTTP/1.1\r\nHost: " + host_ +
                               "\r\nOrigin: http://evil.example\r\nX-Dorvex-Token: " + secret_},
      {"no secret", "POST /act HTTP/1.1\r\nHost: " + host_},
      {"a body too large", "POST /act HTTP/1.1\r\nHost: " + host_ + "\r\nX-Dorvex-Token: " +
                               secret_ + "\r\nX-Pad: " + std::string(100, 'p')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool too_large = c.head.find("X-Pad") != std::string::npos;
    const std::string length = too_large ? "1000000" : std::to_string(hidden.size());
    for (int i = 0; i < 6; ++i) {
      Socket s(server_->port());
      ASSERT_TRUE(s.connected());
      // The body comes in the same packet as the head, or after it.
      const std::string head =
          c.head + "\r\nContent-Type: application/json\r\nContent-Length: " + length + "\r\n\r\n";
      if (i % 2 == 0) {
        ASSERT_TRUE(s.Send(head + hidden));
      } else {
        ASSERT_TRUE(s.Send(head));
        std::this_thread::sleep_for(milliseconds(20));
        s.Send(hidden);
      }
      bool closed = false;
      const std::string got = s.ReadAll(milliseconds(2000), &closed);
      EXPECT_EQ(got.rfind(too_large ? "HTTP/1.1 413" : "HTTP/1.1 403", 0), 0u) << got;
      EXPECT_EQ(Count(got, "HTTP/1.1 "), 1u) << got;
      EXPECT_TRUE(closed);
    }
  }
}

TEST_F(Served, RequestsThatDoNotArriveInTimeCloseTheirConnection) {
  Stop();
  UiServerLimits limits;
  limits.request_within = milliseconds(300);
  limits.poll_wait = milliseconds(300);
  Start(limits);
  struct Case {
    const char* what;
    std::string sent;
    const char* answer;  // the start of what the server says before it closes
  };
  const std::vector<Case> cases = {
      {"an idle connection", "", ""},
      {"a head that never ends", "GET / HTTP/1.1\r\nHost: " + host_ + "\r\n", ""},
      {"a body shorter than its length",
       "POST /act HTTP/1.1\r\nHost: " + host_ + "\r\nContent-Length: 10\r\n\r\n{}", ""},
      {"an idle connection after an answer", PageRequest("GET", "/page.css"), "HTTP/1.1 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Socket s(server_->port());
    ASSERT_TRUE(s.connected());
    if (!c.sent.empty()) {
      ASSERT_TRUE(s.Send(c.sent));
    }
    const auto t0 = Clock::now();
    bool closed = false;
    const std::string got = s.ReadAll(milliseconds(3000), &closed);
    EXPECT_TRUE(closed);
    EXPECT_LT(Clock::now() - t0, milliseconds(2000));
    EXPECT_EQ(got.rfind(c.answer, 0), 0u) << got;
  }
  // A long poll is answered when its wait is over, and its connection serves on.
  Socket poll(server_->port());
  const long version = session_->version();
  ASSERT_TRUE(poll.Send(PageRequest("GET", "/changes?wait=1&since=" + std::to_string(version))));
  const std::string got = poll.ReadAll(milliseconds(1500), nullptr, true);
  EXPECT_EQ(got.rfind("HTTP/1.1 200", 0), 0u) << got;
  EXPECT_NE(got.find("\"version\":" + std::to_string(version)), std::string::npos) << got;
}

// What any local process can do, and the person's own open tabs: none of it may keep a click
// from being answered at once.
TEST_F(Served, AClickIsAnsweredWhileOthersHoldConnectionsOpen) {
  const int port = server_->port();
  std::vector<std::unique_ptr<Socket>> idle, dripping, tabs;
  for (int i = 0; i < 40; ++i) idle.push_back(std::make_unique<Socket>(port));
  for (int i = 0; i < 40; ++i) {
    dripping.push_back(std::make_unique<Socket>(port));
    dripping.back()->Send("G");
  }
  for (int i = 0; i < 20; ++i) {
    tabs.push_back(std::make_unique<Socket>(port));
    tabs.back()->Send(
        PageRequest("GET", "/changes?wait=1&since=" + std::to_string(session_->version())));
  }
  for (const auto& s : idle) ASSERT_TRUE(s->connected());
  // One header byte every two seconds on each, for as long as the test runs.
  struct Drip {
    std::atomic<bool> done{false};
    std::thread thread;
    ~Drip() {
      done.store(true);
      thread.join();
    }
  } drip;
  drip.thread = std::thread([&] {
    const std::string rest = "ET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (std::size_t k = 0; !drip.done.load() && k < rest.size(); ++k) {
      for (int waited = 0; waited < 2000 && !drip.done.load(); waited += 50) {
        std::this_thread::sleep_for(milliseconds(50));
      }
      for (const auto& s : dripping) s->Send(rest.substr(k, 1));
    }
  });
  std::this_thread::sleep_for(milliseconds(200));  // every connection is accepted and waiting

  httplib::Client clerk("127.0.0.1", port);
  clerk.set_read_timeout(3, 0);
  clerk.set_connection_timeout(3, 0);
  long slowest_ms = 0;
  for (int click = 1; click <= 8; ++click) {
    const auto t0 = Clock::now();
    const auto r =
        clerk.Post("/act", secret_header_, R"({"do":"click","window":1,"control":"pb_count"})",
                   "application/json");
    const long ms = std::chrono::duration_cast<milliseconds>(Clock::now() - t0).count();
    slowest_ms = std::max(slowest_ms, ms);
    ASSERT_TRUE(r) << "click " << click << " unanswered";
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find(">" + std::to_string(click) + "<"), std::string::npos) << r->body;
    std::this_thread::sleep_for(milliseconds(300));  // spread over a drip or two
  }
  EXPECT_LT(slowest_ms, 100);
  // The open tabs were told of the clicks.
  for (const auto& t : tabs) {
    EXPECT_EQ(t->ReadAll(milliseconds(1000), nullptr, true).rfind("HTTP/1.1 200", 0), 0u);
  }
}

}  // namespace
}  // namespace pb::ui
