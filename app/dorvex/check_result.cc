// The check's result (see check_result.h).
#include "app/dorvex/check_result.h"

#include <cstdio>
#include <string_view>

#include "app/dorvex/saves.h"
#include "app/dorvex/text_table.h"
#include "platform/client/ui/globals.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"

namespace dorvex_cli {
namespace {

constexpr std::u16string_view kItemColumns[] = {
    u"ename",          u"cname",         u"cat",     u"catorder",       u"nameorder",
    u"issingle",       u"toolbarstatus", u"isshow",  u"rowcount",       u"errorcount",
    u"querycondition", u"issave1",       u"issave3", u"save1condition", u"save3condition",
    u"rowcount1",      u"compute_2"};
constexpr std::u16string_view kFindingColumns[] = {u"nameorder", u"content",  u"errorcount",
                                                   u"rowcount",  u"isbright", u"condition",
                                                   u"tablesql",  u"note",     u"compute_2"};
constexpr std::u16string_view kReportColumns[] = {u"issave1",    u"idcard1", u"idcard2",
                                                  u"personname", u"sex",     u"issave2",
                                                  u"rprname",    u"vote",    u"idcard3"};

// Every row of a list, shown ones first in their order, then the ones its filter hides.
std::vector<ListRow> AllRows(const pb::DwEngine& dw, std::span<const std::u16string_view> columns) {
  std::vector<ListRow> rows;
  for (long r = 1; r <= dw.RowCount(); ++r) {
    rows.push_back(ReadListRow(dw, r, pb::DwBuffer::Primary, columns));
  }
  for (long r = 1; r <= dw.FilteredCount(); ++r) {
    rows.push_back(ReadListRow(dw, r, pb::DwBuffer::Filter, columns));
  }
  return rows;
}

// The findings item by item, in the order of the item list, each item's as the window shows
// them when the item is selected (sorted by errorcount, descending); findings of items that
// are not in the list last.
std::vector<ListRow> FindingsByItem(const std::vector<ListRow>& items, std::vector<ListRow> all) {
  std::vector<ListRow> out;
  std::vector<bool> taken(all.size(), false);
  for (const ListRow& item : items) {
    const pb::Value& id = item[u"nameorder"];
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (!taken[i] && all[i][u"nameorder"] == id) {
        out.push_back(std::move(all[i]));
        taken[i] = true;
      }
    }
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!taken[i]) out.push_back(std::move(all[i]));
  }
  return out;
}

std::string Text(const pb::Value& v) {
  return v.is_null() ? "-" : pb::Utf16ToUtf8(pb::StringOf(v));
}

// The share column of a row as the list shows it ("0.00%"), computed from its counts.
std::string Percent(const pb::Value& part, const pb::Value& whole) {
  if (part.is_null() || whole.is_null()) return "-";
  const double w = whole.AsDouble();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f%%", w == 0 ? 0.0 : part.AsDouble() * 100 / w);
  return buf;
}

}  // namespace

CheckResult ReadCheckResult(const quality::w_dorvex& w, std::vector<pb::ui::MessageBoxRecord> boxes,
                            std::int32_t batch) {
  CheckResult r;
  r.today = pb::Today();
  r.batch = batch;
  r.community = client::gs_commno;
  r.items = AllRows(w.dw_head->engine(), kItemColumns);
  r.findings = FindingsByItem(r.items, AllRows(w.dw_detail->engine(), kFindingColumns));
  r.report = ReadListRow(w.dw_dorvexcount->engine(), 1, pb::DwBuffer::Primary, kReportColumns);
  r.rate = w.sle_degree->Text();
  r.boxes = std::move(boxes);
  r.none_counted = w.ib_uncounted;
  r.uncounted = UncountedItems(w);
  return r;
}

std::string CheckText(const CheckResult& r) {
  std::size_t listed = 0;
  for (const ListRow& item : r.items) listed += item.listed;
  std::string s = "check items (" + std::to_string(listed) + " listed of " +
                  std::to_string(r.items.size()) + "):\n";
  using A = TextTable::Align;
  TextTable items({{""},
                   {"ename"},
                   {"cname"},
                   {"rows", A::kRight},
                   {"errors", A::kRight},
                   {"passed", A::kRight},
                   {"issave1", A::kRight},
                   {"issave3", A::kRight},
                   {"pass rate", A::kRight}});
  for (const ListRow& item : r.items) {
    const pb::Value &rows = item[u"rowcount"], &errors = item[u"errorcount"];
    const double passed = rows.AsDouble() - errors.AsDouble();
    // An item that could not be counted has no errors and no share of its own.
    const bool counted = !errors.is_null();
    items.Add({item.listed ? "" : "-", Text(item[u"ename"]), Text(item[u"cname"]), Text(rows),
               Text(errors), counted ? Text(item[u"rowcount1"]) : "-", Text(item[u"issave1"]),
               Text(item[u"issave3"]),
               counted ? Percent(pb::Value::Number(passed > 0 ? passed : 0), rows) : "-"});
  }
  s += items.Render("");
  s += "  (- in the first column: left out of the list by the narrowing)\n";

  s += "findings (" + std::to_string(r.findings.size()) + "):\n";
  for (const ListRow& f : r.findings) {
    const pb::Value& isbright = f[u"isbright"];
    s += "  [" + Text(f[u"nameorder"]) + "] " + Text(f[u"content"]) + ": " +
         Text(f[u"errorcount"]) + " of " + Text(f[u"rowcount"]) + " (" +
         Percent(f[u"errorcount"], f[u"rowcount"]) + ") " +
         (!isbright.is_null() && isbright.AsDouble() == 1 ? "blue" : "black") + "\n";
  }

  s += "系统不合格数据综合统计报告:\n";
  TextTable counts({{"column"}, {"count", A::kRight}});
  for (const auto& [column, value] : r.report.columns) {
    counts.Add({pb::Utf16ToUtf8(column), Text(value)});
  }
  s += counts.Render("  ");
  s += "合格率：" + pb::Utf16ToUtf8(r.rate) + "\n";
  s += "message boxes (" + std::to_string(r.boxes.size()) + "):\n";
  for (const auto& b : r.boxes) s += "  " + pb::Utf16ToUtf8(pb::ui::DescribeBox(b)) + "\n";
  return s;
}

Json CheckJson(const CheckResult& r) {
  Json doc = Json::object();
  Json& items = doc["items"] = Json::array();
  for (const ListRow& item : r.items) {
    Json row = Json::object();
    row["listed"] = item.listed;
    row.update(JsonOf(item));
    items.push_back(std::move(row));
  }
  Json& findings = doc["findings"] = Json::array();
  for (const ListRow& f : r.findings) findings.push_back(JsonOf(f));
  doc["report"] = JsonOf(r.report);
  doc["sle_degree"] = JsonOf(r.rate);
  doc["messages"] = MessagesJson(r.boxes);
  doc["run"] = {{"today", JsonOf(pb::Value::FromDate(r.today))},
                {"batch", r.batch},
                {"community", JsonOf(r.community)}};
  return doc;
}

}  // namespace dorvex_cli
