// dorvex pending: opens the pending-items window w_waitdeal on a client database, clicks its
// check button and prints the window as its user reads it: the item list with the pending
// counts, the pending categories of every item, the total, the record list's caption and every
// message box, in order.
//
// The scan writes to the database as the window does: the relation reset and the state-8 marks
// of due affairs are committed. --days sets element 5 of gs_workparm (absent: null, no deadline
// conditions), --user the logged-in user gl_userid (default 1).
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/commands.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/strings.h"
#include "platform/pb/ui_app.h"
#include "platform/pb/ui_msgbox.h"
#include "platform/pb/ui_window.h"
#include "platform/pb/utf.h"
#include "quality/common/check_item.h"
#include "quality/pending/client_session.h"
#include "quality/pending/w_waitdeal.h"

namespace dorvex_cli {
namespace {

constexpr char kUsage[] =
    "usage: dorvex pending --db FILE [--days N] [--user ID] [--today DATE] [--json]\n"
    "  --db FILE      a client database (made by dorvex seed); the scan's marks are saved:\n"
    "                 a SQLite file or a PostgreSQL connection text (postgresql://... or\n"
    "                 host=... dbname=...)\n"
    "  --days N       look-ahead days, element 5 of gs_workparm (absent: null)\n"
    "  --user ID      the logged-in user gl_userid (default 1)\n"
    "  --today DATE   the day today() answers, YYYY-MM-DD (default: the system date)\n"
    "  --json         one JSON document instead of text\n";

int Usage(const std::string& problem) { return dorvex_cli::Usage("pending", kUsage, problem); }

std::string U8(std::u16string_view s) { return pb::Utf16ToUtf8(s); }

struct Category {
  pb::Value nameorder, content, rowcount, condition;
};

// Every category row, shown or filtered out, grouped by item in item-list order, each group in
// list order: the window shows only the current item's rows, the report shows all of them.
std::vector<Category> Categories(const quality::w_waitdeal& w) {
  const pb::DwEngine& detail = w.dw_detail->engine();
  std::vector<Category> rows;
  for (pb::DwBuffer buf : {pb::DwBuffer::Primary, pb::DwBuffer::Filter}) {
    const long n = buf == pb::DwBuffer::Primary ? detail.RowCount() : detail.FilteredCount();
    for (long r = 1; r <= n; ++r) {
      rows.push_back({detail.GetItem(r, u"nameorder", buf), detail.GetItem(r, u"content", buf),
                      detail.GetItem(r, u"rowcount", buf), detail.GetItem(r, u"condition", buf)});
    }
  }
  std::vector<Category> out;
  const pb::DwEngine& head = w.dw_head->engine();
  for (long i = 1; i <= head.RowCount(); ++i) {
    const pb::Value id = head.GetItem(i, u"nameorder");
    for (const Category& c : rows) {
      if (c.nameorder == id) out.push_back(c);
    }
  }
  return out;
}

constexpr const char16_t* kItemColumns[] = {u"ename",    u"cname",    u"cat",
                                            u"catorder", u"nameorder", u"issingle",
                                            u"toolbarstatus", u"isshow", u"rowcount"};

}  // namespace

int CmdPending(Args args) {
  quality::ClientSessionOptions options;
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
    } else if (a == "--user") {
      if (!ParseInt32(v, options.user)) return Usage("--user takes a whole number");
    } else if (a == "--today") {
      pb::Date d;
      if (!ParseDay(v, d)) return Usage("--today takes a date YYYY-MM-DD");
      options.today = d;
    } else {
      return Usage("unknown option " + std::string(a));
    }
  }
  if (options.db.empty()) return Usage("--db FILE is required");

  const std::string error = quality::OpenClientSession(options);
  if (!error.empty()) {
    std::fprintf(stderr, "dorvex pending: %s\n", error.c_str());
    return 1;
  }
  client::w_main* frame = client::MainWindow();
  pb::ui::Ref<quality::w_waitdeal> w = pb::ui::OpenSheet<quality::w_waitdeal>(*frame);
  if (!w.IsValid()) {
    quality::CloseClientSession();
    std::fputs("dorvex pending: the pending-items window did not open\n", stderr);
    return 1;
  }
  w->cb_check->Click();
  pb::ui::RunPostedUntilIdle();

  std::string s;
  const pb::DwEngine& head = w->dw_head->engine();
  const std::vector<Category> categories = Categories(*w);
  const auto& boxes = pb::ui::Runtime::Current().message_boxes().records();
  if (json) {
    s = "{\"items\":[";
    for (long r = 1; r <= head.RowCount(); ++r) {
      s += r > 1 ? ",{" : "{";
      for (std::size_t c = 0; c < std::size(kItemColumns); ++c) {
        s += (c ? "," : "") + JsonString(kItemColumns[c]) + ":" + JsonValue(head.GetItem(r, kItemColumns[c]));
      }
      s += "}";
    }
    s += "],\"categories\":[";
    for (std::size_t i = 0; i < categories.size(); ++i) {
      const Category& c = categories[i];
      s += (i ? "," : "") + std::string("{\"nameorder\":") + JsonValue(c.nameorder) +
           ",\"content\":" + JsonValue(c.content) + ",\"rowcount\":" + JsonValue(c.rowcount) +
           ",\"condition\":" + JsonValue(c.condition) + "}";
    }
    s += "],\"sle_degree\":" + JsonString(w->sle_degree->Text()) + ",\"gb_3\":" + JsonString(w->gb_3->Text()) +
         ",\"records\":" + std::to_string(w->dw_content->engine().RowCount()) + ",\"messages\":[";
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      s += (i ? "," : "") + std::string("{\"title\":") + JsonString(boxes[i].title) + ",\"text\":" +
           JsonString(boxes[i].text) + "}";
    }
    s += "]}\n";
  } else {
    s += "items (模块 / 项目 / ename: 待办数量):\n";
    for (long r = 1; r <= head.RowCount(); ++r) {
      const quality::CheckItem item = quality::ReadCheckItem(head, r);
      s += "  " + U8(item.cat) + " / " + U8(item.cname) + " / " + U8(item.ename) + ": " +
           U8(pb::StringOf(pb::Value::Number(item.rowcount))) + "\n";
    }
    s += "categories (nameorder: 待办项目 待办数量 [condition]):\n";
    for (const Category& c : categories) {
      s += "  " + U8(pb::StringOf(c.nameorder)) + ": " + U8(pb::StringOf(c.content)) + " " +
           U8(pb::StringOf(c.rowcount)) + " [" + U8(pb::StringOf(c.condition)) + "]\n";
    }
    s += "待办数量： " + U8(w->sle_degree->Text()) + "\n";
    s += U8(w->gb_3->Text()) + "\n";
    s += "message boxes:\n";
    for (const auto& b : boxes) s += "  " + U8(pb::ui::DescribeBox(b)) + "\n";
  }
  quality::CloseClientSession();
  std::fputs(s.c_str(), stdout);
  return 0;
}

}  // namespace dorvex_cli
