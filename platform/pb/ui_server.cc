// The local user-interface server (see ui_server.h).
#include "platform/pb/ui_server.h"

#include <sys/random.h>

#include <chrono>
#include <cstdint>

#include <httplib.h>

#include "platform/pb/ui_page_files.h"

namespace pb::ui {
namespace {

constexpr char kCookie[] = "dorvex_token";

// The value of the cookie `name` in a Cookie header, or "".
std::string_view CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t semi = header.find(';');
    std::string_view part = header.substr(0, semi);
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    if (part.size() > name.size() && part.substr(0, name.size()) == name &&
        part[name.size()] == '=') {
      return part.substr(name.size() + 1);
    }
  }
  return {};
}

void Harden(httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("X-Frame-Options", "DENY");
  // The renderer places every box with an inline style; nothing else is let in.
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
                 "img-src 'self' data:; connect-src 'self'; frame-ancestors 'none'");
}

void Refuse(httplib::Response& res, int status, const char* why) {
  res.status = status;
  res.set_content(why, "text/plain; charset=utf-8");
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

UiServer::UiServer(LiveSession& session, std::string secret)
    : session_(session), secret_(std::move(secret)), server_(std::make_unique<httplib::Server>()) {
  httplib::Server& s = *server_;
  s.set_payload_max_length(64 * 1024);
  // A reply is written in pieces (headers, then the body): without this the second waits for
  // the page's acknowledgement of the first, tens of milliseconds on loopback.
  s.set_tcp_nodelay(true);
  // One page keeps one or two connections open for the whole session; the library's default
  // closes them every five requests, and each new one costs a handshake.
  s.set_keep_alive_max_count(100000);
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    Harden(res);
    if (!Allowed(req.get_header_value("Host"), req.get_header_value("Origin"))) {
      Refuse(res, 403, "refused: this server answers only its own address\n");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_param("token") && HasSecret(req.get_param_value("token"))) {
      // The secret leaves the address bar: the cookie carries it from now on.
      res.set_header("Set-Cookie", std::string(kCookie) + "=" + secret_ +
                                       "; Path=/; HttpOnly; SameSite=Strict");
      res.set_redirect(req.path, 303);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!HasSecret(CookieValue(req.get_header_value("Cookie"), kCookie))) {
      Refuse(res, 403, "refused: open the address dorvex ui printed\n");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.Get(R"(/|/page\.js|/page\.css)", [](const httplib::Request& req, httplib::Response& res) {
    const PageFile* f = FindPageFile(req.path);
    if (f == nullptr) return Refuse(res, 404, "not found\n");
    res.set_content(std::string(f->body), std::string(f->type).c_str());
  });
  s.Get("/changes", [this](const httplib::Request& req, httplib::Response& res) {
    long since = -1;
    try {
      if (req.has_param("since")) since = std::stol(req.get_param_value("since"));
    } catch (const std::exception&) {
      return Refuse(res, 400, "since is a number\n");
    }
    const auto wait = req.has_param("wait") ? std::chrono::seconds(25) : std::chrono::seconds(0);
    res.set_content(session_.Changes(since, wait).dump(), "application/json");
  });
  s.Post("/act", [this](const httplib::Request& req, httplib::Response& res) {
    // A form of another site cannot send this type without the browser asking first.
    if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
      return Refuse(res, 415, "an action is sent as application/json\n");
    }
    const nlohmann::json action = nlohmann::json::parse(req.body, nullptr, false);
    if (action.is_discarded() || !action.is_object()) {
      return Refuse(res, 400, "an action is a JSON object\n");
    }
    res.set_content(session_.Act(action).dump(), "application/json");
  });
}

UiServer::~UiServer() = default;

bool UiServer::Allowed(std::string_view host, std::string_view origin) const {
  const std::string port = ":" + std::to_string(port_);
  if (host != "127.0.0.1" + port && host != "localhost" + port) return false;
  return origin.empty() || origin == "http://127.0.0.1" + port || origin == "http://localhost" + port;
}

bool UiServer::HasSecret(std::string_view token) const {
  if (secret_.empty() || token.size() != secret_.size()) return false;
  unsigned char diff = 0;  // the same time whatever matches
  for (std::size_t i = 0; i < token.size(); ++i) diff |= token[i] ^ secret_[i];
  return diff == 0;
}

std::string UiServer::Bind(int port) {
  if (secret_.empty()) return "no random secret could be drawn";
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return "no free port on 127.0.0.1";
  } else {
    if (!server_->bind_to_port("127.0.0.1", port)) {
      return "cannot listen on 127.0.0.1:" + std::to_string(port);
    }
    port_ = port;
  }
  return "";
}

std::string UiServer::Address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + secret_;
}

void UiServer::Run() { server_->listen_after_bind(); }

void UiServer::Stop() {
  // A page's long poll would hold the server's stop until its wait ran out.
  session_.End();
  server_->stop();
}

}  // namespace pb::ui
