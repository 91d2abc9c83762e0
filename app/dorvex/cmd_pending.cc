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
#include "app/dorvex/text_table.h"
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

constexpr char kCmd[] = "pending";

struct PendingOptions {
  ClientArgs client;
  bool json = false;
  std::string html;
};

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

void PrintJson(const quality::w_waitdeal& w, const std::vector<Category>& categories,
               const std::vector<pb::ui::MessageBoxRecord>& boxes) {
  const pb::DwEngine& head = w.dw_head->engine();
  Json doc = Json::object();
  Json& items = doc["items"] = Json::array();
  for (long r = 1; r <= head.RowCount(); ++r) {
    Json item = Json::object();
    for (const char16_t* c : kItemColumns) item[U8(c)] = JsonOf(head.GetItem(r, c));
    items.push_back(std::move(item));
  }
  Json& cats = doc["categories"] = Json::array();
  for (const Category& c : categories) {
    cats.push_back({{"nameorder", JsonOf(c.nameorder)},
                    {"content", JsonOf(c.content)},
                    {"rowcount", JsonOf(c.rowcount)},
                    {"condition", JsonOf(c.condition)}});
  }
  doc["sle_degree"] = JsonOf(w.sle_degree->Text());
  doc["gb_3"] = JsonOf(w.gb_3->Text());
  doc["records"] = w.dw_content->engine().RowCount();
  Json& messages = doc["messages"] = Json::array();
  for (const auto& b : boxes) {
    messages.push_back({{"title", JsonOf(b.title)}, {"text", JsonOf(b.text)}});
  }
  WriteJson(doc);
}

void PrintText(const quality::w_waitdeal& w, const std::vector<Category>& categories,
               const std::vector<pb::ui::MessageBoxRecord>& boxes) {
  const pb::DwEngine& head = w.dw_head->engine();
  using A = TextTable::Align;
  std::string s = "items:\n";
  TextTable items({{"模块"}, {"项目"}, {"ename"}, {"待办数量", A::kRight}});
  for (long r = 1; r <= head.RowCount(); ++r) {
    const quality::CheckItem item = quality::ReadCheckItem(head, r);
    items.Add({U8(item.cat), U8(item.cname), U8(item.ename),
               U8(pb::StringOf(pb::Value::Number(item.rowcount)))});
  }
  s += items.Render("  ");
  s += "categories:\n";
  TextTable cats({{"nameorder", A::kRight}, {"待办项目"}, {"待办数量", A::kRight}, {"condition"}});
  for (const Category& c : categories) {
    cats.Add({U8(pb::StringOf(c.nameorder)), U8(pb::StringOf(c.content)),
              U8(pb::StringOf(c.rowcount)), "[" + U8(pb::StringOf(c.condition)) + "]"});
  }
  s += cats.Render("  ");
  s += "待办数量： " + U8(w.sle_degree->Text()) + "\n";
  s += U8(w.gb_3->Text()) + "\n";
  s += "message boxes:\n";
  for (const auto& b : boxes) s += "  " + U8(pb::ui::DescribeBox(b)) + "\n";
  std::fputs(s.c_str(), stdout);
}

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

  const std::vector<Category> categories = Categories(*w);
  const std::vector<pb::ui::MessageBoxRecord> boxes =
      pb::ui::Runtime::Current().message_boxes().records();
  if (o.json) {
    PrintJson(*w, categories, boxes);
  } else {
    PrintText(*w, categories, boxes);
  }
  if (!o.html.empty()) {
    const std::string problem = WriteWindowPage(*w, o.html);
    if (!problem.empty()) outcome.Fail(problem);
  }
  const std::string trouble = DatabaseTrouble(client::sqlca);
  if (!trouble.empty()) outcome.Fail(trouble);
  // After a lost connection every later count failed for that one reason, said above.
  if (!client::sqlca.ConnectionLost()) {
    for (std::string& item : UncountedItems(*w)) outcome.Fail(std::move(item));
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
