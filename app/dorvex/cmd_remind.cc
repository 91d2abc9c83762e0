// dorvex remind: calls the pending-items reminder gf_waitdeal on a client database, as the client
// does when it reminds its user, and prints the reminder box and, when the box is answered with
// its first button, what the client's main window was asked to open.
//
// --days sets element 5 of gs_workparm as the client holds it, a text (absent: null, which
// switches the reminder off); --answer N is the button the user takes (default: the box's
// default, the first). The reminder only reads: the database is not changed.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/commands.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/strings.h"
#include "platform/pb/ui_app.h"
#include "platform/pb/ui_msgbox.h"
#include "platform/pb/utf.h"
#include "quality/pending/client_session.h"
#include "quality/pending/gf_waitdeal.h"

namespace dorvex_cli {
namespace {

constexpr char kUsage[] =
    "usage: dorvex remind --db FILE [--days N] [--today DATE] [--answer N] [--json]\n"
    "  --db FILE      a client database (made by dorvex seed): a SQLite file or a PostgreSQL\n"
    "                 connection text (postgresql://... or host=... dbname=...)\n"
    "  --days N       look-ahead days, element 5 of gs_workparm (absent: null, no reminder)\n"
    "  --today DATE   the day today() answers, YYYY-MM-DD (default: the system date)\n"
    "  --answer N     the button taken in the reminder box (default: its default, 1)\n"
    "  --json         one JSON document instead of text\n";

int Usage(const std::string& problem) { return dorvex_cli::Usage("remind", kUsage, problem); }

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

}  // namespace

int CmdRemind(Args args) {
  quality::ClientSessionOptions options;
  std::optional<int> answer;
  bool json = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h") return Usage("");
    if (a == "--json") {
      json = true;
      continue;
    }
    if (i + 1 >= args.size()) return Usage("missing value after " + std::string(a));
    const std::string_view v = args[++i];
    if (a == "--db") {
      options.db = std::string(v);
    } else if (a == "--days") {
      const std::optional<std::u16string> days = pb::Utf8ToUtf16Strict(v);
      if (!days) return Usage("--days is not valid UTF-8");
      options.days = pb::Value::Text(*days);
    } else if (a == "--today") {
      pb::Date d;
      if (!ParseDay(v, d)) return Usage("--today takes a date YYYY-MM-DD");
      options.today = d;
    } else if (a == "--answer") {
      if (v.size() != 1 || v[0] < '1' || v[0] > '3') return Usage("--answer takes 1, 2 or 3");
      answer = v[0] - '0';
    } else {
      return Usage("unknown option " + std::string(a));
    }
  }
  if (options.db.empty()) return Usage("--db FILE is required");

  const std::string error = quality::OpenClientSession(options);
  if (!error.empty()) {
    std::fprintf(stderr, "dorvex remind: %s\n", error.c_str());
    return 1;
  }
  pb::ui::MessageBoxService& boxes = pb::ui::Runtime::Current().message_boxes();
  if (answer) boxes.QueueAnswer(*answer);
  const quality::WaitDealOutcome out = quality::RunWaitDeal();
  std::u16string opened;
  if (client::w_main* frame = client::MainWindow()) {
    if (frame->last_opened().IsValid()) opened = frame->last_opened()->ClassName();
  }
  const std::vector<pb::ui::MessageBoxRecord> records = boxes.records();
  quality::CloseClientSession();

  if (json) {
    std::string s = "{\"counted\":" + std::string(out.counted ? "true" : "false") +
                    ",\"message\":" + JsonString(out.message) + ",\"messages\":[";
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto& r = records[i];
      s += (i ? "," : "") + std::string("{\"title\":") + JsonString(r.title) + ",\"text\":" +
           JsonString(r.text) + ",\"answer\":" + std::to_string(r.answer) + "}";
    }
    s += "],\"wf_open\":";
    if (out.contentid) {
      s += "{\"contentid\":" + JsonString(pb::StringOf(pb::Value::Long(*out.contentid))) +
           ",\"result\":" + std::to_string(out.open_result) + ",\"window\":" +
           (opened.empty() ? std::string("null") : JsonString(opened)) + "}";
    } else {
      s += "null";
    }
    s += "}\n";
    std::fputs(s.c_str(), stdout);
    return 0;
  }

  if (!out.counted) {
    std::puts("reminder off: element 5 of gs_workparm is null (no --days)");
    return 0;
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
  return 0;
}

}  // namespace dorvex_cli
