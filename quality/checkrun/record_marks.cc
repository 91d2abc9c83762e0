// The check run's findings and failing-record marks over the records under test: the records of
// the current item in state 4 or 3 (wf_retrieve / wf_getcount), the filters that count them and
// append a finding (wf_check_filter), the marks (wf_recheck_filter) and the fixed rules with the
// save of their marks (wf_recheck).
//
// A filter the engine cannot take counts nothing: setting a new filter that fails would leave
// the previous rule's filter in place, and counting or marking under it would report the wrong
// records. Likewise a rewritten SELECT that the engine refuses is never retrieved, so that the
// records of the unnarrowed view are never counted as failing.
#include "platform/client/ui/globals.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/checkrun/age_marks.h"
#include "quality/checkrun/fixed_rules.h"
#include "quality/checkrun/run_ledger.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/common/record_state.h"
#include "quality/common/rewrite_apply.h"

namespace quality {

using pb::Value;

std::int32_t w_dorvex::wf_check_filter(const std::u16string& as_filter,
                                       const std::u16string& as_msg) {
  pb::DwEngine& content = *id_content;
  if (content.SetFilter(as_filter) != 1 || content.Filter() != 1) return 0;
  const long n = content.RowCount();
  if (n != 0) {
    pb::DwEngine& detail = dw_detail->engine();
    const long row = detail.InsertRow(0);
    detail.SetItem(row, u"nameorder", Value::Long(il_menuid));
    detail.SetItem(row, u"content", Value::Text(as_msg));
    detail.SetItem(row, u"errorcount", Value::Long(static_cast<std::int32_t>(n)));
    detail.SetItem(row, u"rowcount", Value::Long(il_count));
    detail.SetItem(row, u"condition", Value::Text(as_filter));
    detail.SetItem(row, u"tablesql", Value::Text(content.GetSQLSelect()));
  }
  return static_cast<std::int32_t>(n);
}

void w_dorvex::wf_recheck_filter(const std::u16string& as_filter, const std::u16string& as_msg,
                                 bool ab_must) {
  const std::int32_t n = wf_check_filter(as_filter, as_msg);
  if (n == 0) return;
  if (ab_must) {
    pb::DwEngine& content = *id_content;
    const Value failed = Value::Text(std::u16string(Text(RecordState::kFailed)));
    for (long i = 1; i <= n; ++i) {
      const Value state = content.GetItemString(i, is_issave);
      // An empty state is left as it is, like one that is failed already.
      if (state.is_null() || state.text() == Text(RecordState::kFailed)) continue;
      content.SetItem(i, is_issave, failed);
    }
  } else {
    pb::DwEngine& detail = dw_detail->engine();
    detail.SetItem(detail.RowCount(), u"isbright", Value::Long(0));
  }
}

void w_dorvex::wf_recheck() {
  for (const FixedRule& rule : FixedRulesFor(pb::Lower(is_ename))) {
    wf_recheck_filter(std::u16string(rule.filter), std::u16string(rule.message), true);
  }
  if (id_content->Update() == 1) {
    client::sqlca.Commit();
  } else {
    client::sqlca.Rollback();
    pb::ui::MessageBox(u"警告信息", u"检查结果保存失败！");
  }
}

std::int32_t w_dorvex::wf_retrieve() {
  const std::u16string ls_field = id_content->Describe(u"DataWindow.Table.UpdateTable") + u".issave";
  if (ls_field == u"?.issave") {
    pb::ui::MessageBox(u"?.issave", is_ename);
    return 0;
  }
  const std::u16string ls_where =
      u"(( " + ls_field + u"=4 or " + ls_field + u"=3) ";
  if (pb::Lower(is_ename) == u"ge_personinfo" && ib_notdo) {
    // The persons' count rests on the marks: without them it counts too few. Refused, they are
    // tried again at the next run.
    const std::u16string refused = RunPersonAgeMarks(client::sqlca);
    if (!refused.empty()) {
      LedgerOf(*this).why = u"the age marks it counts were not saved: " + refused;
      return -1;
    }
    ib_notdo = false;
  }
  return wf_getcount(ls_where);
}

std::int32_t w_dorvex::wf_getcount(const std::u16string& as_where) {
  if (!ModifySelect(*id_content, EscapedCopy::kStandard, as_where).empty()) return -1;
  return static_cast<std::int32_t>(id_content->Retrieve());
}

}  // namespace quality
