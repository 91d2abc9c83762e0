// Read-outs of item and finding rows (see check_item.h, finding.h). Every read goes by column
// name and treats a missing column like a null, so one reader serves both windows' lists.
#include "platform/pb/dw/dw_engine.h"
#include "quality/common/check_item.h"
#include "quality/common/finding.h"

namespace quality {
namespace {

// Computed fields count as well as columns. A list without a definition has neither, so each read
// from it yields the caller's default.
bool Has(const pb::DwEngine& dw, std::u16string_view col) {
  const pb::DwDefinition* def = dw.definition();
  return def && (def->FindColumn(col) >= 0 || def->FindCompute(col) >= 0);
}

// Checks the name before reading, so a missing column and a null both give nullopt, while an empty
// text stays a value of its own.
std::optional<std::u16string> Text(const pb::DwEngine& dw, long row, std::u16string_view col) {
  if (!Has(dw, col)) return std::nullopt;
  pb::Value v = dw.GetItemString(row, col);
  if (v.is_null()) return std::nullopt;
  return v.text();
}

std::optional<double> Number(const pb::DwEngine& dw, long row, std::u16string_view col) {
  if (!Has(dw, col)) return std::nullopt;
  pb::Value v = dw.GetItemNumber(row, col);
  if (v.is_null()) return std::nullopt;
  return v.AsDouble();
}

}  // namespace

// Fields with value_or lose the difference between missing, null and zero or empty: a row without
// errorcount reads as 0. The optional fields keep an absent value apart from a real 0.
CheckItem ReadCheckItem(const pb::DwEngine& list, long row) {
  CheckItem it;
  it.ename = Text(list, row, u"ename").value_or(u"");
  it.cname = Text(list, row, u"cname").value_or(u"");
  it.cat = Text(list, row, u"cat").value_or(u"");
  it.catorder = Number(list, row, u"catorder");
  it.nameorder = Number(list, row, u"nameorder");
  it.issingle = Number(list, row, u"issingle");
  it.toolbarstatus = Text(list, row, u"toolbarstatus");
  // A null leaves isshow empty instead of 0. The cast drops any fraction, so 2.9 would become 2,
  // and the value must fit 32 bits.
  if (auto v = Number(list, row, u"isshow")) it.isshow = static_cast<std::int32_t>(*v);
  it.rowcount = Number(list, row, u"rowcount").value_or(0);
  it.errorcount = Number(list, row, u"errorcount").value_or(0);
  it.querycondition = Text(list, row, u"querycondition");
  it.issave1 = Number(list, row, u"issave1").value_or(0);
  it.issave3 = Number(list, row, u"issave3").value_or(0);
  it.save1condition = Text(list, row, u"save1condition");
  it.save3condition = Text(list, row, u"save3condition");
  return it;
}

// Only content falls back to an empty text. Here errorcount and rowcount stay optional, unlike in
// ReadCheckItem, so a category row without errorcount gives nullopt and not 0.
Finding ReadFinding(const pb::DwEngine& list, long row) {
  Finding f;
  f.nameorder = Number(list, row, u"nameorder");
  f.content = Text(list, row, u"content").value_or(u"");
  f.errorcount = Number(list, row, u"errorcount");
  f.rowcount = Number(list, row, u"rowcount");
  f.isbright = Number(list, row, u"isbright");
  f.condition = Text(list, row, u"condition");
  f.tablesql = Text(list, row, u"tablesql");
  f.note = Text(list, row, u"note");
  return f;
}

}  // namespace quality
