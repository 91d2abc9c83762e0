// The local user-interface server of dorvex ui: a live session (ui_live.h) served to one browser
// on this computer.
//
// Safety: it listens on 127.0.0.1 only. Each start draws a random secret; the address printed
// for the person holds it in its fragment (#token=...), which the browser never sends. The page
// keeps it for its tab and sends it in the X-Dorvex-Token header of each request of the protocol.
// No cookie carries it: a browser hands the cookies of 127.0.0.1 to every port of that address,
// so another program listening there (or a second dorvex ui) would receive it. Another site's
// page can neither read the secret nor send the header without the browser asking this server
// first, which it never allows; a request whose Host or Origin names anything but this server
// is refused, so that a page of another site cannot reach it through a name that resolves here.
// The page's own files, compiled in and holding nothing of the session, are served without the
// secret; nothing else is served but the protocol:
//   GET  /changes?since=N[&wait=1]  the changes after version N (wait: long polling, 25 s)
//   POST /act                       one action, a JSON object (see ui_live.h); its reply
//
// Any local process may connect, so no connection holds a thread: one thread reads every
// connection without blocking, and a request must arrive whole within a short time or its
// connection closes, as an idle one does. Long polls wait parked, not on a thread, so that
// neither a slow sender nor the person's other tabs delay the answer to a click. A refused
// request closes its connection.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pb/live/ui_live.h"

namespace pb::ui {

// 32 random bytes from the kernel as 64 hex digits; "" when the kernel gives none.
std::string NewSecret();

struct UiServerLimits {
  // From its connection's start or the end of the answer before it, a request's head and body
  // must have arrived within this time, else the connection closes (so does an idle one).
  std::chrono::milliseconds request_within{5000};
  // An answer must be taken by the peer within this time.
  std::chrono::milliseconds answer_within{10000};
  // How long a long poll waits for a change.
  std::chrono::milliseconds poll_wait{25000};
  // Connections kept at once; past it the one reading longest without a request is closed.
  int connections = 256;
};

class UiServer {
 public:
  // The session must outlive the server.
  UiServer(LiveSession& session, std::string secret, UiServerLimits limits = {});
  ~UiServer();
  UiServer(const UiServer&) = delete;
  UiServer& operator=(const UiServer&) = delete;

  // Binds 127.0.0.1:`port` (0: a free port). "" or why it could not.
  std::string Bind(int port);
  int port() const { return port_; }
  // The address to open: http://127.0.0.1:PORT/#token=SECRET.
  std::string Address() const;
  // Serves until Stop (from another thread). REQUIRES: Bind succeeded.
  void Run();
  // Ends the session too (LiveSession::End), so that no page's long poll holds the stop. May be
  // called before Run.
  void Stop();

 private:
  class Loop;

  LiveSession& session_;
  const std::string secret_;
  const UiServerLimits limits_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

}  // namespace pb::ui
