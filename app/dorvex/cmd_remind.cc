// dorvex remind: calls the pending-items reminder gf_waitdeal on a client database, as the client
// does when it reminds its user, and prints the reminder box and, when the box is answered with
// its first button, what the client's main window was asked to open.
//
// --days is element 5 of the client's work parameters, a text (absent: null, which switches the
// reminder off); --answer N is the button the user takes in the reminder's own box (default: the
// box's default, the first); other boxes shown before it keep their defaults. The reminder only
// reads: the database is not changed.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/client_options.h"
#include "app/dorvex/commands.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/library/client_session.h"
#include "quality/pending/gf_waitdeal.h"

namespace dorvex_cli {
namespace {

constexpr char kCmd[] = "remind";

struct RemindOptions {
  ClientArgs client;
  std::uint64_t answer = 0;  // 0: the box's default
  bool json = false;
};

// The message text as lines for a terminal, each indented.
std::string Lines(std::u16string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    out += "  " + pb::Utf16ToUtf8(text.substr(start, end - start)) + "\n";
    start = end + 2;
  }
  return out;
}

// "" when the reminder's box has a button `answer`; else the refusal, naming the buttons it has.
std::string MissingButton(std::uint64_t answer) {
  const pb::ui::Buttons set = pb::ui::ButtonsFromCode(quality::kReminderButtonsCode);
  const int count = pb::ui::ButtonCount(set);
  if (answer <= static_cast<std::uint64_t>(count)) return "";
  std::string buttons;
  for (int i = 1; i <= count; ++i) {
    buttons += (i == 1       ? ""
                : i == count ? " and "
                             : ", ") +
               std::to_string(i) + " " + pb::Utf16ToUtf8(pb::ui::ButtonLabel(set, i));
  }
  return "--answer " + std::to_string(answer) + ": the reminder box has " + std::to_string(count) +
         " buttons, " + buttons;
}

int RunRemind(const RemindOptions& o) {
  if (const std::string missing = MissingButton(o.answer); !missing.empty()) {
    return UsageError(kCmd, missing);
  }
  if (std::optional<int> failed = OpenClient(kCmd, o.client)) return *failed;
  pb::ui::MessageBoxService& boxes = pb::ui::Runtime::Current().message_boxes();
  if (o.answer != 0) {
    boxes.AnswerTitled(std::u16string(quality::kReminderTitle), static_cast<int>(o.answer));
  }
  const quality::WaitDealOutcome out = quality::RunWaitDeal();
  std::u16string opened;
  if (client::w_main* frame = client::MainWindow()) {
    if (frame->last_opened().IsValid()) opened = frame->last_opened()->ClassName();
  }
  const std::vector<pb::ui::MessageBoxRecord> records = boxes.records();
  quality::CloseClientSession();

  if (o.json) {
    Json doc = {{"counted", out.counted}, {"message", JsonOf(out.message)}};
    Json& messages = doc["messages"] = Json::array();
    for (const auto& r : records) {
      messages.push_back(
          {{"title", JsonOf(r.title)}, {"text", JsonOf(r.text)}, {"answer", r.answer}});
    }
    doc["wf_open"] = nullptr;
    if (out.contentid) {
      doc["wf_open"] = {{"contentid", JsonOf(pb::StringOf(pb::Value::Long(*out.contentid)))},
                        {"result", out.open_result},
                        {"window", opened.empty() ? Json(nullptr) : JsonOf(opened)}};
    }
    WriteJson(doc);
    return kExitOk;
  }

  if (!out.counted) {
    std::puts("reminder off: no days to look ahead (no --days)");
    return kExitOk;
  }
  for (const auto& r : records) {
    std::printf("message box [%s] (%s, %s, default %d) -> %d\n", pb::Utf16ToUtf8(r.title).c_str(),
                pb::Utf16ToUtf8(pb::ui::IconName(r.icon)).c_str(),
                pb::Utf16ToUtf8(pb::ui::ButtonsName(r.buttons)).c_str(), r.default_button,
                r.answer);
    std::fputs(Lines(r.text).c_str(), stdout);
  }
  if (out.message.empty()) std::puts("no affair falls due: no reminder shown");
  if (out.contentid) {
    std::printf("w_main.wf_open(\"%d\") -> %d%s%s\n", *out.contentid, out.open_result,
                opened.empty() ? "" : ": opened ", pb::Utf16ToUtf8(opened).c_str());
  } else if (out.answer == 1) {
    std::puts("no module-menu entry opens w_waitdeal: nothing opened");
  }
  return kExitOk;
}

}  // namespace

Command AddRemind(CLI::App& app) {
  auto o = std::make_shared<RemindOptions>();
  CLI::App* cmd = AddCommand(
      app, "remind", "show the reminder of affairs that fall due soon",
      "Shows the reminder box as the client does at log-in: how many affairs of each kind "
      "fall due within the days to look ahead. Its first button opens the pending-items "
      "window. The database is only read.",
      "  dorvex remind --db community.db --days 7 --today 2026-12-21\n"
      "  dorvex remind --db community.db --days 7 --answer 2\n");
  AddClientOptions(*cmd, o->client, "the community database (required; made by dorvex seed); "
                   "it is only read", "the reminder is off");
  AddWhole(*cmd, "--answer", 1, 3, o->answer, "N",
           "the button the clerk takes in the reminder box, which has two: 1 opens the "
           "pending-items window, 2 closes the box (default: the box's default, 1)");
  AddFlag(*cmd, "--json", o->json, "print one JSON document instead of text");
  return {cmd, [o] { return RunRemind(*o); }};
}

}  // namespace dorvex_cli
