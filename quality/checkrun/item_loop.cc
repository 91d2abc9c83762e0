// The check-item loop (wf_check): one pass over the check-item list, one item at a time. Per
// item it gives the window's data store the item's form view, counts the records by a count
// statement built from the view's own SELECT (wf_rowcount), adds up the error count from the
// marked and migrated records and the template matches, the run's totals of temporarily saved
// and migrated records, and ends the item with a finding of its own or with the rules and the
// required-column checks over the records under test.
//
// An item whose view cannot be set or counted ends without count, finding or progress step, and
// the run's ledger notes it so that its stale counts stay out of this run's rate. So does an
// item over the person relations when the run's reset of their states was refused: counted, it
// would count the states of an earlier run as this run's. An item whose error count failed keeps
// no count (null, never a negative number that would pass for a share above 100%); the
// window's `uncounted` names each of them with the database's reason.
#include <algorithm>

#include "platform/client/ui/globals.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/sql/dynamic_sql.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/checkrun/progress.h"
#include "quality/checkrun/run_ledger.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/common/finding.h"

namespace quality {
namespace {

using pb::Value;

void MoveProgress(w_dorvex& w) {
  w.hpb_1->SetPosition(w.il_now);
  ReportCheckProgress(w.il_now, w.hpb_1->MaxPosition(), w.is_ename);
}

// The application's dynamic staging and description areas, shared by its dynamic statements.
pb::DynamicStagingArea sqlsa;
pb::DynamicDescriptionArea sqlda;

// The title of a required column's finding: its header text without blanks around it, cut
// before its first ASCII colon when it ends with one.
std::u16string HeaderTitle(std::u16string_view header) {
  std::u16string title = pb::Trim(header);
  if (!title.empty() && title.back() == u':') title = pb::Left(title, pb::Pos(title, u":") - 1);
  return title;
}

// The filter that finds a required column empty: null, and for a character column also empty
// or blanks only.
std::u16string RequiredFilter(std::u16string_view column, std::u16string_view coltype) {
  const std::u16string name(column);
  if (pb::Left(pb::Lower(coltype), 4) == u"char") {
    return u"isnull(" + name + u") or trim(" + name + u")=''";
  }
  return u"isnull(" + name + u")";
}

// The item has no record-state column under either name: ends the item (the caller shows the
// name tried).
bool FindStateColumn(w_dorvex& w) {
  const pb::DwEngine& content = *w.id_content;
  w.is_issave = u"issave";
  if (pb::LongOf(content.Describe(w.is_issave + u".id")) == 0) {
    w.is_issave = content.Describe(u"DataWindow.Table.UpdateTable") + u"_issave";
  }
  return pb::LongOf(content.Describe(w.is_issave + u".id")) != 0 && w.is_issave != u"?_issave";
}

// The last stage of an item with a non-zero error count: state column, fixed rules, required
// columns, their save, progress.
void RulesAndRequiredColumns(w_dorvex& w) {
  if (!FindStateColumn(w)) {
    pb::ui::MessageBox(w.is_issave, w.is_ename);
    return;
  }
  w.wf_recheck();

  pb::DwEngine& content = *w.id_content;
  const std::int32_t ll_count = pb::LongOf(content.Describe(u"Datawindow.Column.Count"));
  for (std::int32_t ll_i = 1; ll_i <= ll_count; ++ll_i) {
    const std::u16string n = pb::StringOf(Value::Long(ll_i));
    const std::u16string ls_colname = content.Describe(u"#" + n + u".name");
    const std::u16string ls_title = HeaderTitle(content.Describe(ls_colname + u"_t.Text"));
    const std::u16string ls_tag = content.Describe(u"#" + n + u".tag");
    if (ls_tag != u"1" && ls_tag != u"9") continue;
    const std::u16string ls_coltype = content.Describe(u"#" + n + u".ColType");
    w.wf_recheck_filter(RequiredFilter(ls_colname, ls_coltype), ls_title + u"不能为空", true);
  }

  if (content.Update() == 1) {
    client::sqlca.Commit();
  } else {
    client::sqlca.Rollback();
    pb::ui::MessageBox(u"警告信息", u"检查结果保存失败！");
  }
  MoveProgress(w);
}

void AppendLoopFinding(w_dorvex& w, std::u16string_view content, bool with_counts) {
  pb::DwEngine& detail = w.dw_detail->engine();
  const long row = detail.InsertRow(0);
  detail.SetItem(row, u"nameorder", Value::Long(w.il_menuid));
  detail.SetItem(row, u"content", Value::Text(std::u16string(content)));
  if (with_counts) {
    detail.SetItem(row, u"errorcount", Value::Long(0));
    detail.SetItem(row, u"rowcount", Value::Long(w.il_count));
  }
  detail.SetItem(row, u"condition", Value::Text(std::u16string(kNoRecordsCondition)));
  if (!with_counts) detail.SetItem(row, u"isbright", Value::Long(0));
}

// Notes the current item as not counted this run, with why.
void NotCounted(w_dorvex& w, std::u16string why) {
  LedgerOf(w).unchecked.insert(w.il_now);
  w.uncounted.push_back({w.is_ename, std::move(why)});
}

constexpr std::u16string_view kRelationTable = u"tc_ge_personrelation";

}  // namespace

void w_dorvex::wf_rowcount() {
  // Every step is tested: a failed one leaves the description area of the previous statement,
  // whose count must not pass for this item's. A negative il_count tells the loop.
  const std::u16string ls_sql = id_content->GetSQLSelect();
  const std::int32_t ll_find = pb::LastPos(pb::Lower(ls_sql), u"from ");
  bool ok = ll_find > 0;
  if (ok) {
    const std::u16string sqlstatement = u"SELECT count(*) " + pb::Mid(ls_sql, ll_find);
    pb::DynamicCursor my_cursor(sqlsa);
    ok = pb::Prepare(sqlsa, sqlstatement, client::sqlca) == 0 &&
         pb::Describe(sqlsa, sqlda) == 0 && pb::OpenDynamic(my_cursor, sqlda) == 0 &&
         pb::Fetch(my_cursor, sqlda) == 0;
    // The closing answers for itself; the reason of the step that failed is kept.
    if (!ok) LedgerOf(*this).why = client::sqlca.SQLErrText;
    if (my_cursor.IsOpen()) pb::Close(my_cursor);
  }
  const Value count = ok ? pb::GetDynamicNumber(sqlda, 1) : Value();
  if (!ok || count.is_null() || count.AsDouble() < 0) {
    il_count = -1;
    pb::ui::MessageBox(u"wf_rowcount", is_ename);
    return;
  }
  il_count = static_cast<std::int32_t>(count.AsDouble());
}

void w_dorvex::wf_check() {
  pb::DwEngine& head = dw_head->engine();
  while (il_now < head.RowCount()) {
    ++il_now;
    is_ename = pb::StringOf(head.GetItemString(il_now, u"ename"));
    il_menuid = pb::LongOf(head.GetItemNumber(il_now, u"nameorder"));
    id_content->SetDataObject(u"d_" + is_ename + u"_f");
    if (id_content->SetTransObject(&client::sqlca) == -1) {
      NotCounted(*this, u"its record view d_" + is_ename + u"_f cannot be used");
      pb::ui::MessageBox(u"settransobject", is_ename);
      continue;
    }
    RunLedger& ledger = LedgerOf(*this);
    if (!ledger.reset_refused.empty() &&
        pb::Lower(id_content->Describe(u"DataWindow.Table.UpdateTable")) == kRelationTable) {
      NotCounted(*this, u"the reset of its record states was not saved: " + ledger.reset_refused);
      head.SetItem(il_now, u"errorcount", Value::Null(pb::Kind::Long));
      continue;
    }
    ledger.why.clear();
    wf_rowcount();
    if (il_count < 0) {
      NotCounted(*this, ledger.why.empty() ? client::sqlca.SQLErrText : ledger.why);
      continue;
    }
    head.SetItem(il_now, u"rowcount", Value::Long(il_count));
    if (il_count == 0) {
      head.SetItem(il_now, u"errorcount", Value::Long(0));
      AppendLoopFinding(*this, u"没有数据", false);
      MoveProgress(*this);
      continue;
    }
    ledger.why.clear();
    std::int32_t ll_error = wf_retrieve();
    const bool narrowed = ll_error >= 0;
    std::u16string why = narrowed             ? u""
                         : ledger.why.empty() ? client::sqlca.SQLErrText
                                              : ledger.why;
    const std::int32_t templates = wf_modelretrieve();
    if (templates < 0 && why.empty()) why = client::sqlca.SQLErrText;
    // A count that failed is kept negative, whatever the other one gave.
    ll_error = (narrowed && templates >= 0) ? ll_error + templates
                                            : std::min(ll_error, templates);
    il_issavecount += wf_issave1();
    il_issavecount1 += wf_save3();
    head.SetItem(il_now, u"errorcount",
                 ll_error < 0 ? Value::Null(pb::Kind::Long) : Value::Long(ll_error));
    if (ll_error < 0) {
      NotCounted(*this, std::move(why));
      pb::ui::MessageBox(u"wf_retrieve()< 0", is_ename);
    }
    if (ll_error == 0) {
      AppendLoopFinding(*this, u"所有正式保存数据全部合格", true);
      MoveProgress(*this);
      continue;
    }
    RulesAndRequiredColumns(*this);
  }
}

}  // namespace quality
