// Shared read-out pieces of the check and scan results (see run_result.h).
#include "app/dorvex/run_result.h"

#include "platform/pb/text/utf.h"

namespace dorvex_cli {

const pb::Value& ListRow::operator[](std::u16string_view name) const {
  static const pb::Value kNull;
  for (const auto& [column, value] : columns) {
    if (column == name) return value;
  }
  return kNull;
}

ListRow ReadListRow(const pb::DwEngine& dw, long row, pb::DwBuffer buf,
                    std::span<const std::u16string_view> columns) {
  ListRow out;
  out.listed = buf == pb::DwBuffer::Primary;
  for (std::u16string_view c : columns) out.columns.emplace_back(c, dw.GetItem(row, c, buf));
  return out;
}

Json JsonOf(const ListRow& row) {
  Json o = Json::object();
  for (const auto& [column, value] : row.columns) o[pb::Utf16ToUtf8(column)] = JsonOf(value);
  return o;
}

Json MessagesJson(const std::vector<pb::ui::MessageBoxRecord>& boxes) {
  Json messages = Json::array();
  for (const auto& b : boxes) {
    messages.push_back({{"title", JsonOf(b.title)},
                        {"text", JsonOf(b.text)},
                        {"icon", JsonOf(pb::ui::IconName(b.icon))},
                        {"buttons", JsonOf(pb::ui::ButtonsName(b.buttons))},
                        {"default", b.default_button},
                        {"answer", b.answer}});
  }
  return messages;
}

}  // namespace dorvex_cli
