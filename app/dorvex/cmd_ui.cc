// dorvex ui: the client's main frame w_main served to a browser on this computer, for a person to
// work in its windows. The client starts as at login: the frame opens, its module menu is shown
// and the pending-items reminder gf_waitdeal runs, its box waiting for the person.
//
// The windows live on the session's one user-interface thread (pb::ui::LiveSession); the HTTP
// server (pb::ui::UiServer) only hands the page's actions in. It runs until interrupted (Ctrl-C
// or SIGTERM); nothing pending is committed when it ends.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/client_options.h"
#include "app/dorvex/commands.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/live/ui_live.h"
#include "platform/pb/live/ui_server.h"
#include "platform/pb/text/utf.h"
#include "quality/library/client_session.h"
#include "quality/pending/gf_waitdeal.h"

namespace dorvex_cli {
namespace {

constexpr char kCmd[] = "ui";

struct UiOptions {
  ClientArgs client;
  std::uint64_t port = 0;  // 0: a free one
};

// The module menu of the frame: its entries in contentid order.
nlohmann::json MenuOf(client::w_main& frame) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& e : frame.MenuEntries()) {
    out.push_back({{"entry", pb::Utf16ToUtf8(e.entry)}, {"title", pb::Utf16ToUtf8(e.title)}});
  }
  return out;
}

int RunUi(const UiOptions& o) {
  if (o.client.db.empty()) return UsageError(kCmd, "--db DB is required");

  // Only the signal thread takes Ctrl-C: every thread started from here inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  // The client opens on the session's thread, which owns the runtime its windows live in.
  std::optional<int> failed;
  pb::ui::LiveOptions live;
  live.start = [&] {
    failed = OpenClient(kCmd, o.client);
    if (failed) return;
    // As at login: the reminder's box waits for the person.
    quality::gf_waitdeal();
  };
  live.stop = [&] {
    if (!failed) quality::CloseClientSession();
  };
  live.open_entry = [](const std::string& entry) {
    client::w_main* frame = client::MainWindow();
    // An entry that opens nothing has said so in its box: the action itself went through.
    if (frame != nullptr) frame->OpenMenuEntry(pb::Utf8ToUtf16(entry));
    return frame != nullptr ? 1 : -1;
  };
  live.menu = [] {
    client::w_main* frame = client::MainWindow();
    return frame ? MenuOf(*frame) : nlohmann::json::array();
  };
  pb::ui::LiveSession session(std::move(live));
  if (failed) return *failed;

  pb::ui::UiServer server(session, pb::ui::NewSecret());
  if (const std::string why = server.Bind(static_cast<int>(o.port)); !why.empty()) {
    return Failed(kCmd, why);
  }
  std::thread signals([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    server.Stop();
  });
  std::printf("dorvex ui: open %s in a browser on this computer (Ctrl-C ends)\n",
              server.Address().c_str());
  std::fflush(stdout);
  server.Run();
  // Run also returns when the server fails: the signal, blocked everywhere, wakes the signal
  // thread if it still waits (else it stays pending until the process ends).
  kill(getpid(), SIGTERM);
  signals.join();
  return kExitOk;
}

}  // namespace

Command AddUi(CLI::App& app) {
  auto o = std::make_shared<UiOptions>();
  // The clerk may open the check window from the module menu, which stores its score under the
  // session's community.
  o->client.community_default = quality::CommunityDefault::kIfAny;
  CLI::App* cmd = AddCommand(
      app, "ui", "serve the client's main frame to a browser on this computer",
      "Opens the client as at log-in - its main frame, its module menu and the reminder of "
      "affairs that fall due - and serves it on 127.0.0.1 for a person to work in, in a "
      "browser. Prints the address to open; it holds a secret drawn anew at each start. "
      "Serves until Ctrl-C; nothing that is not saved is kept.",
      "  dorvex ui --db community.db --days 7\n"
      "  dorvex ui --db community.db --user 2 --today 2026-12-21 --port 8765\n");
  AddClientOptions(*cmd, o->client, "the community database (required; made by dorvex seed)",
                   "the reminder is off");
  AddInt32(*cmd, "--user", 0, o->client.user, "ID", "the user id of the clerk who logs in (default 1)");
  AddWhole(*cmd, "--port", 1, 65535, o->port, "P",
           "the port on 127.0.0.1 to listen on (default: a free one)");
  return {cmd, [o] { return RunUi(*o); }};
}

}  // namespace dorvex_cli
