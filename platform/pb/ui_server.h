// The local user-interface server of dorvex ui: a live session (ui_live.h) served to one browser
// on this computer.
//
// Safety: it listens on 127.0.0.1 only. Each start draws a random secret; the address printed
// for the person holds it, and the first request that brings it gets a cookie (HttpOnly,
// SameSite=Strict) and is sent on to the address without it. Every request needs the secret or
// the cookie; a request whose Host or Origin names anything but this server is refused, so that
// a page of another site cannot reach it through a name that resolves here. Nothing is served but
// the page's own files, compiled in, and the protocol:
//   GET  /changes?since=N[&wait=1]  the changes after version N (wait: long polling, 25 s)
//   POST /act                       one action, a JSON object (see ui_live.h); its reply
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/pb/ui_live.h"

namespace httplib {
class Server;
}

namespace pb::ui {

// 32 random bytes from the kernel as 64 hex digits; "" when the kernel gives none.
std::string NewSecret();

class UiServer {
 public:
  // The session must outlive the server.
  UiServer(LiveSession& session, std::string secret);
  ~UiServer();
  UiServer(const UiServer&) = delete;
  UiServer& operator=(const UiServer&) = delete;

  // Binds 127.0.0.1:`port` (0: a free port). "" or why it could not.
  std::string Bind(int port);
  int port() const { return port_; }
  // The address to open: http://127.0.0.1:PORT/?token=SECRET.
  std::string Address() const;
  // Serves until Stop (from another thread). REQUIRES: Bind succeeded.
  void Run();
  // Ends the session too (LiveSession::End), so that no page's long poll holds the stop.
  void Stop();

 private:
  bool Allowed(std::string_view host, std::string_view origin) const;
  bool HasSecret(std::string_view token) const;

  LiveSession& session_;
  const std::string secret_;
  int port_ = 0;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace pb::ui
