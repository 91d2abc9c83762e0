// The counts of the current item that go through a temporary data store with the plain form of
// the query rewrite: its records that match the batch's query templates (wf_modelretrieve), its
// temporarily saved records (wf_issave1) and its migrated records never modified since
// (wf_save3). Each writes its condition and count into the item's row and, for a positive
// count, one finding that carries the counted statement.
//
// A SELECT that the engine refuses gives -1 without retrieving: the store would otherwise
// retrieve the form view unnarrowed and count every record of the item.
#include "platform/client/ui/globals.h"
#include "platform/pb/core/strings.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/common/rewrite_apply.h"

namespace quality {
namespace {

using pb::Value;

// Sets `statement` as the store's SELECT and retrieves it; -1 when the engine refused the text.
std::int32_t RetrieveRewritten(pb::DwEngine& ids_data, std::u16string_view condition,
                               std::u16string& statement) {
  if (SetPlainSelect(ids_data, PlainCopy::kCheckRun, condition, &statement) != 1) return -1;
  ids_data.SetTransObject(&client::sqlca);
  return static_cast<std::int32_t>(ids_data.Retrieve());
}

struct StateCount {
  std::u16string_view state_end;         // "=1)" / "=3)"
  std::u16string_view condition_column;  // save1condition / save3condition
  std::u16string_view count_column;      // issave1 / issave3
  std::u16string_view message;           // content and note of the finding
};

constexpr StateCount kTemporary{u"=1)", u"save1condition", u"issave1", u"临时保存记录数"};
constexpr StateCount kMigrated{u"=3)", u"save3condition", u"issave3", u"迁移后没有修改记录数"};

void AppendFinding(pb::DwEngine& detail, std::int32_t menuid, std::u16string_view content,
                   std::int32_t count, std::int32_t rowcount, std::u16string_view condition,
                   const std::u16string& tablesql, std::u16string_view note) {
  const long row = detail.InsertRow(0);
  detail.SetItem(row, u"nameorder", Value::Long(menuid));
  detail.SetItem(row, u"content", Value::Text(std::u16string(content)));
  detail.SetItem(row, u"errorcount", Value::Long(count));
  detail.SetItem(row, u"rowcount", Value::Long(rowcount));
  detail.SetItem(row, u"condition", Value::Text(std::u16string(condition)));
  detail.SetItem(row, u"tablesql", Value::Text(tablesql));
  detail.SetItem(row, u"note", Value::Text(std::u16string(note)));
}

std::int32_t CountState(w_dorvex& w, const StateCount& c) {
  pb::DwEngine ids_data;
  ids_data.SetDataObject(w.id_content->DataObject());
  ids_data.SetTransObject(&client::sqlca);
  const std::u16string ls_field = ids_data.Describe(u"DataWindow.Table.UpdateTable") + u".issave";
  const std::u16string condition = u"(" + ls_field + std::u16string(c.state_end);
  pb::DwEngine& head = w.dw_head->engine();
  head.SetItem(w.il_now, c.condition_column, Value::Text(condition));

  std::u16string statement;
  const std::int32_t count = RetrieveRewritten(ids_data, condition, statement);
  if (count > 0) {
    AppendFinding(w.dw_detail->engine(), w.il_menuid, c.message, count, w.il_count, u"",
                  statement, c.message);
  }
  head.SetItem(w.il_now, c.count_column, Value::Long(count));
  return count;
}

}  // namespace

std::int32_t w_dorvex::wf_modelretrieve() {
  pb::DwEngine ids_data;
  ids_data.SetDataObject(id_content->DataObject());
  ids_data.SetTransObject(&client::sqlca);

  std::u16string ls_note;
  pb::DwEngine& templates = dw_queryless->engine();
  templates.SetTransObject(&client::sqlca);
  const std::u16string& form = ids_data.DataObject();
  const Value args[] = {Value::Long(il_pc),
                        Value::Text(pb::Left(form, pb::Len(form) - 2))};
  const long ll_rows = templates.Retrieve(args);

  std::u16string ls_condition;
  for (long i = 1; i <= ll_rows; ++i) {
    const Value c = templates.GetItemString(i, u"querycondition");
    if (c.is_null() || c.text().empty()) continue;
    ls_condition = u"  " + ls_condition + u"(" + c.text() + u")" + u"  or";
    const Value comment = templates.GetItemString(i, u"querycomment");
    if (!comment.is_null()) ls_note += comment.text() + u"\r\n";
  }

  pb::DwEngine& head = dw_head->engine();
  if (ls_condition.empty()) {
    head.SetItem(il_now, u"querycondition", Value::Text(u""));
    return 0;
  }
  const std::u16string template_condition =
      u" (" + ls_condition.substr(0, ls_condition.size() - 2) + u") ";
  head.SetItem(il_now, u"querycondition", Value::Text(template_condition));

  std::u16string statement;
  const std::int32_t count = RetrieveRewritten(ids_data, template_condition, statement);
  if (count > 0) {
    AppendFinding(dw_detail->engine(), il_menuid, u"不符合数据检查模板", count, il_count, u"",
                  statement, ls_note);
  }
  return count;
}

std::int32_t w_dorvex::wf_issave1() { return CountState(*this, kTemporary); }

std::int32_t w_dorvex::wf_save3() { return CountState(*this, kMigrated); }

}  // namespace quality
