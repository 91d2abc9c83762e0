// dorvex check: the data-quality check run on a client database, as a clerk runs it. It opens
// the client's frame and the check window on the database, answers the batch picker, clicks the
// check button and prints the window as the clerk reads it afterwards: the check items with
// their counts and rates, the findings, the statistics report, the pass rate and every message
// box shown, in order. Progress goes to stderr while the run walks the items.
//
// The run writes to the database as the window does (record states, marks, quality score). The
// window carries on when a write is refused, as the client does; the command then fails and says
// what was not saved. Every reason for the run to count as failed is added to one Outcome.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/dorvex/check_result.h"
#include "app/dorvex/cli_util.h"
#include "app/dorvex/client_options.h"
#include "app/dorvex/commands.h"
#include "app/dorvex/html_page.h"
#include "app/dorvex/saves.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/checkrun/progress.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/checkwindow/w_selectpc.h"

namespace dorvex_cli {
namespace {

constexpr char kCmd[] = "check";

struct CheckOptions {
  ClientArgs client;
  std::string html;
  std::int32_t batch = 0;
  bool json = false;
};

// The batches the picker's drop-down list offers, in its order.
std::vector<std::int32_t> OfferedBatches(quality::w_selectpc& picker) {
  std::vector<std::int32_t> batches;
  pb::DwEngine* list = nullptr;
  if (picker.dw_1->engine().GetChild(u"pc", list) != 1) return batches;
  for (long r = 1; r <= list->RowCount(); ++r) {
    const pb::Value v = list->GetItemNumber(r, u"isshow");
    if (!v.is_null()) batches.push_back(pb::LongOf(v));
  }
  return batches;
}

std::string JoinBatches(const std::vector<std::int32_t>& batches) {
  std::string s;
  for (std::int32_t b : batches) s += (s.empty() ? "" : ", ") + std::to_string(b);
  return s.empty() ? "none" : s;
}

int RunCheck(const CheckOptions& o) {
  if (std::optional<int> failed = OpenClient(kCmd, o.client)) return *failed;
  Outcome outcome(kCmd);
  const std::string read_only = WhyNotWritable(o.client.db);
  if (!read_only.empty()) {
    Notice(kCmd, read_only + ": the check runs and shows its results, but nothing will be saved");
  }
  SaveWatch saves(client::sqlca);

  pb::ui::MessageBoxService& boxes = pb::ui::Runtime::Current().message_boxes();
  boxes.SetHook([](const pb::ui::MessageBoxRecord& r) {
    std::fprintf(stderr, "  message box: %s\n", pb::Utf16ToUtf8(pb::ui::DescribeBox(r)).c_str());
  });
  quality::SetCheckProgressHook([](std::int32_t pos, std::int32_t max, std::u16string_view ename) {
    std::fprintf(stderr, "  [%d/%d] %s\n", pos, max, pb::Utf16ToUtf8(ename).c_str());
  });

  client::w_main* frame = client::MainWindow();
  quality::w_dorvex* w = frame ? pb::ui::OpenSheet<quality::w_dorvex>(*frame).get() : nullptr;
  if (w == nullptr) {
    client::sqlca.Disconnect();
    return Failed(kCmd, "the check window did not open");
  }
  // The clerk's choice in the batch picker: the batch asked for, else the first one offered. A
  // batch the picker does not offer is refused: running another one under its number would
  // report results for templates the clerk did not choose.
  std::int32_t batch = o.batch;
  std::vector<std::int32_t> offered;
  bool refused = false;
  pb::ui::Runtime::Current().QueueResponse(u"w_selectpc", [&](pb::ui::Window& win) {
    auto* picker = dynamic_cast<quality::w_selectpc*>(&win);
    if (picker == nullptr) return;
    offered = OfferedBatches(*picker);
    if (batch == 0 && !offered.empty()) batch = offered.front();
    if (batch != 0 && picker->Choose(batch) != 1) {
      refused = true;
      picker->cb_cancel->Click();
      return;
    }
    std::fprintf(stderr, "dorvex check: batch %d\n", batch);
    picker->cb_ok->Click();
  });
  std::fprintf(stderr, "dorvex check: %ld check items, user %d, community %s\n",
               w->dw_head->engine().RowCount(), o.client.user,
               pb::Utf16ToUtf8(client::gs_commno).c_str());
  w->cb_check->Click();
  pb::ui::RunPostedUntilIdle();

  int code = kExitOk;
  const CheckResult result = ReadCheckResult(*w, boxes.records(), batch);
  const std::string trouble = quality::DatabaseTrouble(client::sqlca);
  if (!trouble.empty()) outcome.Fail(trouble);
  // A run that could count no item has no rate: the job failed.
  if (result.none_counted) outcome.Fail("no check item could be counted: the run has no pass rate");
  // After a lost connection every later count failed for that one reason, said above.
  if (!client::sqlca.ConnectionLost()) {
    for (const std::string& item : result.uncounted) outcome.Fail(item);
  }
  if (refused) {
    code = Failed(kCmd, "the batch picker offers no batch " + std::to_string(batch) +
                            "; it offers " + JoinBatches(offered));
  } else if (o.json) {
    WriteJson(CheckJson(result));
  } else {
    std::fputs(CheckText(result).c_str(), stdout);
  }
  // A run that never started leaves an earlier page in place rather than an empty window.
  if (!o.html.empty() && !refused) {
    const std::string problem = WriteWindowPage(*w, o.html);
    if (!problem.empty()) outcome.Fail(problem);
  }
  quality::SetCheckProgressHook({});
  boxes.SetHook({});
  pb::ui::Close(*frame);
  pb::ui::RunPostedUntilIdle();
  client::sqlca.Disconnect();
  if (code != kExitOk) return code;

  if (saves.any()) outcome.Fail(saves.Failure(read_only));
  return outcome.Finish();
}

}  // namespace

Command AddCheck(CLI::App& app) {
  auto o = std::make_shared<CheckOptions>();
  // A score is stored under the run's community; the check reads every record type.
  o->client.community_default = quality::CommunityDefault::kRequired;
  o->client.all_views = true;
  CLI::App* cmd = AddCommand(
      app, "check", "check the data quality of a community database",
      "Runs the check as the check window does when a clerk clicks its check button: picks "
      "the batch of check templates, counts for each check item the records that break it, "
      "marks those records, and prints the items, the findings, the statistics report, the "
      "pass rate and every message box. Progress goes to standard error. When the database "
      "cannot be written the check still runs, but the command says so at the start and "
      "fails at the end, naming what was not saved.",
      "  dorvex check --db community.db --today 2026-12-21\n"
      "  dorvex check --db community.db --batch 2 --json > check.json\n");
  AddText(*cmd, "--db", o->client.db, "DB",
          "the community database (required; made by dorvex seed); the check saves its marks "
          "and score in it. A SQLite file or a PostgreSQL connection text (postgresql://... "
          "or host=... dbname=...)");
  AddText(*cmd, "--views", o->client.views, "DIR",
          "the folder of the client's record views (default: the installed ones)");
  AddInt32(*cmd, "--batch", 1, o->batch, "N",
           "the batch of check templates to choose in the batch picker (default: the first "
           "batch it offers)");
  AddInt32(*cmd, "--user", 0, o->client.user, "ID",
           "the user id of the clerk running the check (default 1)");
  AddText(*cmd, "--community", o->client.community, "NO",
          "the community number whose quality score is stored (default: the community of the "
          "database's persons)");
  AddDay(*cmd, "--today", o->client.today,
         "the day to count ages and due dates from (default: today)");
  AddFlag(*cmd, "--json", o->json, "print one JSON document instead of text");
  AddText(*cmd, "--html", o->html, "FILE",
          "also write the check window as the run leaves it to FILE, as one HTML page. A "
          "check that cannot run at all (a batch the picker does not offer, no community) "
          "leaves an earlier FILE as it was");
  return {cmd, [o] { return RunCheck(*o); }};
}

}  // namespace dorvex_cli
