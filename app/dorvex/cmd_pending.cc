// dorvex pending: opens the pending-items window w_waitdeal on a client database, clicks its
// check button and prints the window as its user reads it: the item list with the pending
// counts, the pending categories of every item, the total, the record list's caption and every
// message box, in order.
//
// The scan writes to the database as the window does: the relation reset and the state-8 marks
// of due affairs are committed. When the database refuses them the window carries on, as the
// client does; the command then fails and says what was not saved. --days is element 5 of the
// client's work parameters (absent: null, no deadline conditions).
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/client_options.h"
#include "app/dorvex/commands.h"
#include "app/dorvex/html_page.h"
#include "app/dorvex/saves.h"
#include "app/dorvex/scan_result.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/library/client_session.h"
#include "quality/pending/w_waitdeal.h"

namespace dorvex_cli {
namespace {

constexpr char kCmd[] = "pending";

struct PendingOptions {
  ClientArgs client;
  bool json = false;
  std::string html;
};

int RunPending(const PendingOptions& o) {
  if (std::optional<int> failed = OpenClient(kCmd, o.client)) return *failed;
  Outcome outcome(kCmd);
  const std::string read_only = WhyNotWritable(o.client.db);
  if (!read_only.empty()) {
    Notice(kCmd, read_only + ": the scan runs and shows its results, but nothing will be saved");
  }
  SaveWatch saves(client::sqlca);
  client::w_main* frame = client::MainWindow();
  pb::ui::Ref<quality::w_waitdeal> w = pb::ui::OpenSheet<quality::w_waitdeal>(*frame);
  if (!w.IsValid()) {
    quality::CloseClientSession();
    return Failed(kCmd, "the pending-items window did not open");
  }
  w->cb_check->Click();
  pb::ui::RunPostedUntilIdle();

  const ScanResult result =
      ReadScanResult(*w, pb::ui::Runtime::Current().message_boxes().records());
  if (o.json) {
    WriteJson(ScanJson(result));
  } else {
    std::fputs(ScanText(result).c_str(), stdout);
  }
  if (!o.html.empty()) {
    const std::string problem = WriteWindowPage(*w, o.html);
    if (!problem.empty()) outcome.Fail(problem);
  }
  const std::string trouble = quality::DatabaseTrouble(client::sqlca);
  if (!trouble.empty()) outcome.Fail(trouble);
  // After a lost connection every later count failed for that one reason, said above.
  if (!client::sqlca.ConnectionLost()) {
    for (const std::string& item : result.uncounted) outcome.Fail(item);
  }
  quality::CloseClientSession();
  if (saves.any()) outcome.Fail(saves.Failure(read_only));
  return outcome.Finish();
}

}  // namespace

Command AddPending(CLI::App& app) {
  auto o = std::make_shared<PendingOptions>();
  CLI::App* cmd = AddCommand(
      app, "pending", "list the pending items of a community database",
      "Opens the pending-items window and clicks its check button: counts for each item and "
      "category the records still to be dealt with, marks the affairs that fall due, and "
      "prints the items, the categories, the total and every message box. When the database "
      "cannot be written the scan still runs, but the command says so at the start and fails "
      "at the end, naming what was not saved.",
      "  dorvex pending --db community.db --days 7 --today 2026-12-21\n"
      "  dorvex pending --db community.db --days 7 --user 4 --json\n");
  AddClientOptions(*cmd, o->client, "the community database (required; made by dorvex seed); "
                   "the marks of due affairs are saved in it", "there are no deadline conditions");
  AddInt32(*cmd, "--user", 0, o->client.user, "ID",
           "the user id of the clerk who opens the window (default 1)");
  AddFlag(*cmd, "--json", o->json, "print one JSON document instead of text");
  AddText(*cmd, "--html", o->html, "FILE",
          "also write the pending-items window as the scan leaves it to FILE, as one HTML "
          "page");
  return {cmd, [o] { return RunPending(*o); }};
}

}  // namespace dorvex_cli
