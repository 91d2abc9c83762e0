// The pending scan's result (see scan_result.h).
#include "app/dorvex/scan_result.h"

#include <string_view>

#include "app/dorvex/saves.h"
#include "app/dorvex/text_table.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"

namespace dorvex_cli {
namespace {

constexpr std::u16string_view kItemColumns[] = {u"ename",         u"cname",     u"cat",
                                                u"catorder",      u"nameorder", u"issingle",
                                                u"toolbarstatus", u"isshow",    u"rowcount"};
constexpr std::u16string_view kCategoryColumns[] = {u"nameorder", u"content", u"rowcount",
                                                    u"condition"};

std::string U8(std::u16string_view s) { return pb::Utf16ToUtf8(s); }

// A text column as the item list's read-out gives it: null reads as empty.
std::string TextOrEmpty(const pb::Value& v) { return v.is_null() ? "" : U8(pb::StringOf(v)); }

}  // namespace

ScanResult ReadScanResult(const quality::w_waitdeal& w,
                          std::vector<pb::ui::MessageBoxRecord> boxes) {
  ScanResult r;
  r.today = pb::Today();
  const pb::DwEngine& head = w.dw_head->engine();
  for (long i = 1; i <= head.RowCount(); ++i) {
    r.items.push_back(ReadListRow(head, i, pb::DwBuffer::Primary, kItemColumns));
  }
  const pb::DwEngine& detail = w.dw_detail->engine();
  std::vector<ListRow> rows;
  for (pb::DwBuffer buf : {pb::DwBuffer::Primary, pb::DwBuffer::Filter}) {
    const long n = buf == pb::DwBuffer::Primary ? detail.RowCount() : detail.FilteredCount();
    for (long i = 1; i <= n; ++i) rows.push_back(ReadListRow(detail, i, buf, kCategoryColumns));
  }
  for (const ListRow& item : r.items) {
    for (const ListRow& c : rows) {
      if (c[u"nameorder"] == item[u"nameorder"]) r.categories.push_back(c);
    }
  }
  r.total = w.sle_degree->Text();
  r.caption = w.gb_3->Text();
  r.records = w.dw_content->engine().RowCount();
  r.boxes = std::move(boxes);
  r.uncounted = UncountedItems(w);
  return r;
}

std::string ScanText(const ScanResult& r) {
  using A = TextTable::Align;
  std::string s = "items:\n";
  TextTable items({{"模块"}, {"项目"}, {"ename"}, {"待办数量", A::kRight}});
  for (const ListRow& item : r.items) {
    const pb::Value& count = item[u"rowcount"];
    items.Add({TextOrEmpty(item[u"cat"]), TextOrEmpty(item[u"cname"]), TextOrEmpty(item[u"ename"]),
               U8(pb::StringOf(pb::Value::Number(count.is_null() ? 0 : count.AsDouble())))});
  }
  s += items.Render("  ");
  s += "categories:\n";
  TextTable cats({{"nameorder", A::kRight}, {"待办项目"}, {"待办数量", A::kRight}, {"condition"}});
  for (const ListRow& c : r.categories) {
    cats.Add({U8(pb::StringOf(c[u"nameorder"])), U8(pb::StringOf(c[u"content"])),
              U8(pb::StringOf(c[u"rowcount"])), "[" + U8(pb::StringOf(c[u"condition"])) + "]"});
  }
  s += cats.Render("  ");
  s += "待办数量： " + U8(r.total) + "\n";
  s += U8(r.caption) + "\n";
  s += "message boxes:\n";
  for (const auto& b : r.boxes) s += "  " + U8(pb::ui::DescribeBox(b)) + "\n";
  return s;
}

Json ScanJson(const ScanResult& r) {
  Json doc = Json::object();
  Json& items = doc["items"] = Json::array();
  for (const ListRow& item : r.items) items.push_back(JsonOf(item));
  Json& cats = doc["categories"] = Json::array();
  for (const ListRow& c : r.categories) cats.push_back(JsonOf(c));
  doc["sle_degree"] = JsonOf(r.total);
  doc["gb_3"] = JsonOf(r.caption);
  doc["records"] = r.records;
  doc["messages"] = MessagesJson(r.boxes);
  doc["run"] = {{"today", JsonOf(pb::Value::FromDate(r.today))}};
  return doc;
}

}  // namespace dorvex_cli
