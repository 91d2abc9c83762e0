// dorvex check: the data-quality check run on a client database, as a clerk runs it. It opens
// the client's frame and the check window on the database, answers the batch picker, clicks the
// check button and prints the window as the clerk reads it afterwards: the check items with
// their counts and rates, the findings, the statistics report, the pass rate and every message
// box shown, in order. Progress goes to stderr while the run walks the items.
//
// The run writes to the database as the window does (record states, marks, quality score).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/commands.h"
#include "platform/client/schema.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/w_main.h"
#include "platform/client/views.h"
#include "platform/pb/clock.h"
#include "platform/pb/dw_registry.h"
#include "platform/pb/strings.h"
#include "platform/pb/ui_app.h"
#include "platform/pb/ui_msgbox.h"
#include "platform/pb/ui_window.h"
#include "platform/pb/utf.h"
#include "quality/checkrun/check_run.h"
#include "quality/checkrun/progress.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/checkwindow/w_selectpc.h"

namespace dorvex_cli {
namespace {

constexpr char kUsage[] =
    "usage: dorvex check --db FILE [--views DIR] [--batch N] [--user ID] [--community NO]\n"
    "                    [--today DATE] [--json]\n"
    "  --db FILE        a client database (made by dorvex seed); the run writes to it: a\n"
    "                   SQLite file or a PostgreSQL connection text (postgresql://... or\n"
    "                   host=... dbname=...)\n"
    "  --views DIR      the directory of the client's record views (default: the built-in one)\n"
    "  --batch N        the template batch chosen in the picker (default: the first offered)\n"
    "  --user ID        gl_userid, the user running the check (default 1)\n"
    "  --community NO   gs_commno, the community whose score is stored (default: the one of\n"
    "                   the database's persons)\n"
    "  --today DATE     the day today() answers, YYYY-MM-DD (default: the system date)\n"
    "  --json           one JSON document instead of text\n";

constexpr std::u16string_view kItemColumns[] = {
    u"ename",   u"cname",   u"cat",          u"catorder",   u"nameorder",
    u"issingle", u"toolbarstatus", u"isshow", u"rowcount",  u"errorcount",
    u"querycondition", u"issave1", u"issave3", u"save1condition", u"save3condition",
    u"rowcount1", u"compute_2"};
constexpr std::u16string_view kFindingColumns[] = {u"nameorder", u"content", u"errorcount",
                                                   u"rowcount",  u"isbright", u"condition",
                                                   u"tablesql",  u"note",    u"compute_2"};
constexpr std::u16string_view kReportColumns[] = {u"issave1",    u"idcard1", u"idcard2",
                                                  u"personname", u"sex",     u"issave2",
                                                  u"rprname",    u"vote",    u"idcard3"};

int Usage(const std::string& problem) { return dorvex_cli::Usage("check", kUsage, problem); }

// One row of a list, in the list's buffer: every column as "name":value.
std::string JsonRow(const pb::DwEngine& dw, long row, pb::DwBuffer buf,
                    std::span<const std::u16string_view> columns) {
  std::string s = "{";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    s += (i ? "," : "") + JsonString(columns[i]) + ":" + JsonValue(dw.GetItem(row, columns[i], buf));
  }
  return s + "}";
}

std::string Text(const pb::Value& v) { return v.is_null() ? "-" : pb::Utf16ToUtf8(pb::StringOf(v)); }

struct Row {
  pb::DwBuffer buf;
  long row;
};

// Every row of a list, shown ones first in their order, then the ones its filter hides.
std::vector<Row> AllRows(const pb::DwEngine& dw) {
  std::vector<Row> rows;
  for (long r = 1; r <= dw.RowCount(); ++r) rows.push_back({pb::DwBuffer::Primary, r});
  for (long r = 1; r <= dw.FilteredCount(); ++r) rows.push_back({pb::DwBuffer::Filter, r});
  return rows;
}

// The findings item by item, in the order of the item list, each item's as the window shows
// them when the item is selected (sorted by errorcount, descending); findings of items that
// are not in the list last.
std::vector<Row> FindingsByItem(quality::w_dorvex& w) {
  const pb::DwEngine& head = w.dw_head->engine();
  const pb::DwEngine& detail = w.dw_detail->engine();
  std::vector<Row> all = AllRows(detail), out;
  std::vector<bool> taken(all.size(), false);
  for (const Row& item : AllRows(head)) {
    const pb::Value id = head.GetItem(item.row, u"nameorder", item.buf);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (!taken[i] && detail.GetItem(all[i].row, u"nameorder", all[i].buf) == id) {
        out.push_back(all[i]);
        taken[i] = true;
      }
    }
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!taken[i]) out.push_back(all[i]);
  }
  return out;
}

// The share column of a row as the list shows it ("0.00%"), computed from its counts.
std::string Percent(const pb::Value& part, const pb::Value& whole) {
  if (part.is_null() || whole.is_null()) return "-";
  const double w = whole.AsDouble();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f%%", w == 0 ? 0.0 : part.AsDouble() * 100 / w);
  return buf;
}

void PrintText(quality::w_dorvex& w, const std::vector<pb::ui::MessageBoxRecord>& boxes) {
  const pb::DwEngine& head = w.dw_head->engine();
  std::printf("check items (%ld listed of %ld):\n", head.RowCount(),
              head.RowCount() + head.FilteredCount());
  std::printf("  %-22s %-14s %8s %8s %8s %8s %8s  %s\n", "ename", "cname", "rows", "errors",
              "passed", "issave1", "issave3", "pass rate");
  for (const Row& r : AllRows(head)) {
    auto get = [&](std::u16string_view c) { return head.GetItem(r.row, c, r.buf); };
    const pb::Value rows = get(u"rowcount"), errors = get(u"errorcount");
    const double passed = rows.AsDouble() - errors.AsDouble();
    std::printf("%s %-22s %-14s %8s %8s %8s %8s %8s  %s\n",
                r.buf == pb::DwBuffer::Primary ? " " : "-", Text(get(u"ename")).c_str(),
                Text(get(u"cname")).c_str(), Text(rows).c_str(), Text(errors).c_str(),
                Text(get(u"rowcount1")).c_str(), Text(get(u"issave1")).c_str(),
                Text(get(u"issave3")).c_str(),
                Percent(pb::Value::Number(passed > 0 ? passed : 0), rows).c_str());
  }
  std::puts("  (- in the first column: left out of the list by the narrowing)");

  const pb::DwEngine& detail = w.dw_detail->engine();
  const std::vector<Row> findings = FindingsByItem(w);
  std::printf("findings (%zu):\n", findings.size());
  for (const Row& r : findings) {
    auto get = [&](std::u16string_view c) { return detail.GetItem(r.row, c, r.buf); };
    const pb::Value isbright = get(u"isbright");
    std::printf("  [%s] %s: %s of %s (%s) %s\n", Text(get(u"nameorder")).c_str(),
                Text(get(u"content")).c_str(), Text(get(u"errorcount")).c_str(),
                Text(get(u"rowcount")).c_str(), Percent(get(u"errorcount"), get(u"rowcount")).c_str(),
                !isbright.is_null() && isbright.AsDouble() == 1 ? "blue" : "black");
  }

  const pb::DwEngine& report = w.dw_dorvexcount->engine();
  std::puts("系统不合格数据综合统计报告:");
  for (std::u16string_view c : kReportColumns) {
    std::printf("  %-10s %s\n", pb::Utf16ToUtf8(c).c_str(), Text(report.GetItem(1, c)).c_str());
  }
  std::printf("合格率：%s\n", pb::Utf16ToUtf8(w.sle_degree->Text()).c_str());
  std::printf("message boxes (%zu):\n", boxes.size());
  for (const auto& b : boxes) std::printf("  %s\n", pb::Utf16ToUtf8(pb::ui::DescribeBox(b)).c_str());
}

void PrintJson(quality::w_dorvex& w, const std::vector<pb::ui::MessageBoxRecord>& boxes) {
  const pb::DwEngine& head = w.dw_head->engine();
  std::string s = "{\"items\":[";
  bool first = true;
  for (const Row& r : AllRows(head)) {
    std::string row = JsonRow(head, r.row, r.buf, kItemColumns);
    row.insert(1, std::string("\"listed\":") +
                      (r.buf == pb::DwBuffer::Primary ? "true" : "false") + ",");
    s += (first ? "" : ",") + row;
    first = false;
  }
  s += "],\"findings\":[";
  first = true;
  const pb::DwEngine& detail = w.dw_detail->engine();
  for (const Row& r : FindingsByItem(w)) {
    s += (first ? "" : ",") + JsonRow(detail, r.row, r.buf, kFindingColumns);
    first = false;
  }
  s += "],\"report\":" + JsonRow(w.dw_dorvexcount->engine(), 1, pb::DwBuffer::Primary,
                                 kReportColumns);
  s += ",\"sle_degree\":" + JsonString(w.sle_degree->Text()) + ",\"messages\":[";
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    s += (i ? "," : "") + std::string("{\"title\":") + JsonString(boxes[i].title) +
         ",\"text\":" + JsonString(boxes[i].text) + "}";
  }
  s += "]}\n";
  std::fputs(s.c_str(), stdout);
}

// The lowest batch the picker offers, 0 when it offers none.
std::int32_t FirstBatch() {
  pb::Value v = pb::Value::Null(pb::Kind::Long);
  pb::Value* targets[] = {&v};
  client::sqlca.SelectInto(u"select min ( isshow ) from ts_changelessquery where isshow > 0", {},
                           targets);
  client::sqlca.Commit();
  return v.is_null() ? 0 : v.long_value();
}

}  // namespace

int CmdCheck(Args args) {
  std::string db, views;
  std::int32_t batch = 0, user = 1;
  std::optional<std::u16string> community;
  std::optional<pb::Date> today;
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
      db = std::string(v);
    } else if (a == "--views") {
      views = std::string(v);
    } else if (a == "--batch") {
      if (!ParseInt32(v, batch) || batch == 0) return Usage("--batch takes a positive whole number");
    } else if (a == "--user") {
      if (!ParseInt32(v, user)) return Usage("--user takes a whole number");
    } else if (a == "--community") {
      community = pb::Utf8ToUtf16Strict(v);
      if (!community) return Usage("--community is not valid UTF-8");
    } else if (a == "--today") {
      pb::Date d;
      if (!ParseDay(v, d)) return Usage("--today takes a date YYYY-MM-DD");
      today = d;
    } else {
      return Usage("unknown option " + std::string(a));
    }
  }
  if (db.empty()) return Usage("--db FILE is required");

  if (today) pb::SetToday(*today);
  if (!views.empty()) ::setenv("DORVEX_CLIENT_VIEWS", views.c_str(), 1);
  std::vector<std::u16string> errors;
  if (client::LoadRecordViews(pb::DwRegistry::Global(), &errors) <= 0 || !errors.empty()) {
    std::fprintf(stderr, "dorvex check: the record views do not load%s%s\n",
                 errors.empty() ? "" : ": ", errors.empty() ? "" : pb::Utf16ToUtf8(errors[0]).c_str());
    return 1;
  }
  const std::string error = client::OpenClientDatabase(client::sqlca, db);
  if (!error.empty()) {
    std::fprintf(stderr, "dorvex check: %s\n", error.c_str());
    return 1;
  }
  client::gl_userid = user;
  if (community) {
    client::gs_commno = *community;
  } else {
    pb::Value v;
    pb::Value* targets[] = {&v};
    client::sqlca.SelectInto(u"select min ( commno ) from tc_ge_personinfo", {}, targets);
    client::sqlca.Commit();
    client::gs_commno = v.is_null() ? u"" : pb::StringOf(v);
  }
  if (batch == 0) batch = FirstBatch();

  pb::ui::MessageBoxService& boxes = pb::ui::Runtime::Current().message_boxes();
  boxes.SetHook([](const pb::ui::MessageBoxRecord& r) {
    std::fprintf(stderr, "  message box: %s\n", pb::Utf16ToUtf8(pb::ui::DescribeBox(r)).c_str());
  });
  quality::SetCheckProgressHook([](std::int32_t pos, std::int32_t max, std::u16string_view ename) {
    std::fprintf(stderr, "  [%d/%d] %s\n", pos, max, pb::Utf16ToUtf8(ename).c_str());
  });

  quality::InstallCheckWindow();
  client::w_main* frame = pb::ui::Open<client::w_main>().get();
  quality::w_dorvex* w = frame ? pb::ui::OpenSheet<quality::w_dorvex>(*frame).get() : nullptr;
  if (w == nullptr) {
    std::fprintf(stderr, "dorvex check: the check window did not open\n");
    client::sqlca.Disconnect();
    return 1;
  }
  std::fprintf(stderr, "dorvex check: %ld check items, batch %d, user %d, community %s\n",
               w->dw_head->engine().RowCount(), batch, user,
               pb::Utf16ToUtf8(client::gs_commno).c_str());
  quality::QueueBatchChoice(batch);
  w->cb_check->Click();
  pb::ui::RunPostedUntilIdle();

  const std::vector<pb::ui::MessageBoxRecord> shown = boxes.records();
  if (json) {
    PrintJson(*w, shown);
  } else {
    PrintText(*w, shown);
  }
  // A run that could count no item has no rate: the job failed.
  const bool failed = w->ib_uncounted;
  quality::SetCheckProgressHook({});
  boxes.SetHook({});
  pb::ui::Close(*frame);
  pb::ui::RunPostedUntilIdle();
  client::sqlca.Disconnect();
  return failed ? 1 : 0;
}

}  // namespace dorvex_cli
