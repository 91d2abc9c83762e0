// The check button's script: the whole check run in one click. It asks for the template batch,
// resets the person relations' states, lets the check-item loop test every item, fills the
// statistics report, shows and stores the pass rate, narrows the item list to the items that
// need attention and opens the first of them through the rights gate.
#include "quality/checkrun/check_run.h"

#include <cstdint>
#include <map>

#include "platform/client/ui/globals.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/checkrun/quality_score.h"
#include "quality/checkrun/run_ledger.h"
#include "quality/checkrun/statistics_report.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/checkwindow/w_selectpc.h"

namespace quality {

namespace {

using pb::Value;

constexpr std::u16string_view kNarrowFilter =
    u"rowcount<>rowcount1 or  issave1<>0 or  issave3<>0";
constexpr int kHourGlass = 8;

std::map<const w_dorvex*, RunLedger>& Ledgers() {
  static std::map<const w_dorvex*, RunLedger> ledgers;
  return ledgers;
}

void FillStatisticsReport(w_dorvex& w) {
  pb::DwEngine& report = w.dw_dorvexcount->engine();
  const long ll_row = report.GetRow();
  std::map<std::u16string_view, std::int32_t> counts;
  for (const ReportCount& c : ReportCounts()) {
    Value v = Value::Long(0);
    Value* targets[] = {&v};
    // A count that fails leaves its figure at 0.
    if (client::sqlca.SelectInto(c.statement, {}, targets) != 0 || v.is_null()) {
      v = Value::Long(0);
    }
    counts[c.column] = v.long_value();
  }
  report.SetItem(ll_row, u"issave1", Value::Long(w.il_issavecount));
  report.SetItem(ll_row, u"issave2", Value::Long(w.il_issavecount1));
  for (std::u16string_view column : {u"idcard1", u"rprname", u"sex", u"personname", u"idcard2"}) {
    report.SetItem(ll_row, column, Value::Long(counts[column]));
  }
  report.SetItem(ll_row, u"vote", Value::Text(std::u16string(VoteText(counts[u"vote"]))));

  pb::DwEngine ids_personinfo;
  ids_personinfo.SetDataObject(u"d_ge_personinfo");
  ids_personinfo.SetTransObject(&client::sqlca);
  ids_personinfo.Retrieve();
  std::int32_t ll_idcard3 = 0;
  for (long ll_i = 1; ll_i <= ids_personinfo.RowCount(); ++ll_i) {
    const Value ls_idcard = ids_personinfo.GetItemString(ll_i, u"idcard");
    if (!ls_idcard.is_null() && IdCardHasIllegalCharacter(ls_idcard.text())) ++ll_idcard3;
  }
  report.SetItem(ll_row, u"idcard3", Value::Long(ll_idcard3));
}

// Sums the items this run checked; shows, stores and reports the rate.
void ScoreTheRun(w_dorvex& w) {
  const pb::DwEngine& head = w.dw_head->engine();
  const RunLedger& ledger = LedgerOf(w);
  std::int64_t ll_all = 0, ll_error = 0;
  bool all_null = false, error_null = false;
  for (long ll_row = 1; ll_row <= head.RowCount(); ++ll_row) {
    if (ledger.unchecked.count(ll_row) != 0) continue;
    const Value rows = head.GetItemNumber(ll_row, u"rowcount");
    const Value errors = head.GetItemNumber(ll_row, u"errorcount");
    all_null = all_null || rows.is_null();
    error_null = error_null || errors.is_null();
    ll_all += static_cast<std::int64_t>(rows.AsDouble());
    ll_error += static_cast<std::int64_t>(errors.AsDouble());
  }
  if (ll_all == 0 && !ledger.unchecked.empty()) {
    // Every item that may hold records failed: the run knows no rate. It must not claim that
    // nothing was entered, nor leave an earlier run's rate standing as this one's; the items'
    // own boxes said what failed.
    w.sle_degree->SetText(u"");
    w.ib_uncounted = true;
    return;
  }
  if (all_null || ll_all == 0) {
    pb::ui::MessageBox(u"提示信息", u"本系统还没有录入数据!");
    return;
  }
  if (error_null) {
    // Without a failing total there is no rate: the field is emptied and nothing is stored.
    w.sle_degree->SetText(u"");
  } else {
    w.sle_degree->SetText(PassRate(ll_error, ll_all).ToString());
    StoreQualityScore(client::sqlca, client::gs_commno, ll_error, ll_all);
  }
  pb::ui::MessageBox(u"提示信息", u"数据合格率为" + w.sle_degree->Text() + u"!");
}

}  // namespace

RunLedger& LedgerOf(const w_dorvex& w) { return Ledgers()[&w]; }
void ForgetLedger(const w_dorvex& w) { Ledgers().erase(&w); }

void w_dorvex::cb_check_clicked() {
  pb::ui::OpenWithParm<w_selectpc>(pb::ui::Parm(u""));
  const Value answer = pb::ui::Message().StringParm;
  if (answer.is_null() || answer.kind() != pb::Kind::Text || pb::Trim(answer.text()).empty()) {
    return;
  }
  il_pc = pb::LongOf(pb::Trim(answer.text()));

  pb::DwEngine& head = dw_head->engine();
  head.SetFilter(u"");
  head.Filter();
  pb::ui::SetPointer(kHourGlass);
  dw_head->SetRedraw(false);
  dw_detail->SetRedraw(false);
  dw_content->SetRedraw(false);
  dw_detail->engine().Reset();
  il_now = 0;
  il_issavecount = 0;
  il_issavecount1 = 0;
  ib_uncounted = false;
  uncounted.clear();
  ForgetLedger(*this);
  if (client::sqlca.Execute(u"update tc_ge_personrelation set issave =0 where issave <> 0") == -1 ||
      client::sqlca.Commit() != 0) {
    LedgerOf(*this).reset_refused = client::sqlca.SQLErrText;
  }

  wf_check();
  FillStatisticsReport(*this);
  ScoreTheRun(*this);
  ForgetLedger(*this);

  dw_head->SetRedraw(true);
  dw_detail->SetRedraw(true);
  dw_content->SetRedraw(true);

  if (pb::LongOf(sle_degree->Text()) != 100) {
    head.SetFilter(kNarrowFilter);
    head.Filter();
  }
  if (head.RowCount() >= 1 && dw_head_rowfocuschanging(head.GetRow(), 1) == 0) {
    dw_head_rowfocuschanged(1);
  }
  if (dw_detail->engine().RowCount() >= 1) dw_detail_rowfocuschanged(1);
  dw_head->SetFocus();
}

void InstallCheckWindow() {
  BindCheckRun([](w_dorvex& w) { w.cb_check_clicked(); });
  RegisterCheckWindow();
}

}  // namespace quality
