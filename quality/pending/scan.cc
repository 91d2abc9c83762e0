// The pending scan: the check button's script, its item loop and the window functions it is
// built from (the pending selection, the deadline marking, the category count).
//
// One data store serves every item: each turn gives id_content the item's record view, which
// brings the view's own SELECT back, so every selection starts from the view's statement. The
// categories are counted by filters over the rows already retrieved.
//
// A statement that the data store refuses is treated as a failed selection (negative count)
// rather than retrieved unnarrowed, which would count and mark every record of the view; a
// failed selection's negative count stays in the item's row but does not enter the total, and
// the window's `uncounted` names the item with the database's reason. So does an item over the
// person relations when the scan's reset of their states was refused: their earlier states
// would count as pending. A scan whose connection to the server was lost announces no total.
#include "platform/client/ui/globals.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/common/finding.h"
#include "quality/common/record_state.h"
#include "quality/common/rewrite_apply.h"
#include "quality/common/rights.h"
#include "quality/pending/lookahead.h"
#include "quality/pending/pending_conditions.h"
#include "quality/pending/w_waitdeal.h"

namespace quality {
namespace {

using pb::Value;

constexpr int kBusyPointer = 8;

std::u16string TextOr(const Value& v) {
  return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
}

Value LongValue(long v) { return Value::Long(static_cast<std::int32_t>(v)); }

// Whether the record view has a column of this name (its number as Describe reports it).
bool HasColumn(const pb::DwEngine& dw, std::u16string_view name) {
  return pb::LongOf(dw.Describe(std::u16string(name) + u".id")) != 0;
}

}  // namespace

void w_waitdeal::cb_check_clicked() {
  const int previous_pointer = pb::ui::SetPointer(kBusyPointer);
  dw_head->SetRedraw(false);
  dw_detail->SetRedraw(false);
  dw_content->SetRedraw(false);
  dw_detail->engine().Reset();
  il_now = 0;
  uncounted.clear();
  reset_refused_.clear();

  if (client::sqlca.Execute(u"update tc_ge_personrelation set issave =0 where issave <> 0") == -1 ||
      client::sqlca.Commit() != 0) {
    reset_refused_ = client::sqlca.SQLErrText;
  }

  wf_check();

  pb::DwEngine& head = dw_head->engine();
  const long ll_rows = head.RowCount();
  std::int64_t ll_total = 0;
  for (long i = 1; i <= ll_rows; ++i) {
    const Value v = head.GetItemNumber(i, u"rowcount");
    const std::int64_t n = v.is_null() ? 0 : static_cast<std::int64_t>(v.number());
    if (n > 0) ll_total += n;
  }
  sle_degree->SetText(pb::StringOf(Value::Number(static_cast<double>(ll_total))));
  if (client::sqlca.ConnectionLost()) {
    // Every count after the loss failed: no total is known, least of all none.
  } else if (ll_total != 0) {
    pb::ui::MessageBox(u"提示信息", u"待办数量为" + sle_degree->Text() + u"!");
  } else {
    pb::ui::MessageBox(u"提示信息", u"待办数量为0!");
  }

  dw_head->SetRedraw(true);
  dw_detail->SetRedraw(true);
  dw_content->SetRedraw(true);

  if (head.RowCount() >= 1) {
    const long refused = dw_head
                             ->TriggerEvent(u"rowfocuschanging",
                                            {LongValue(head.GetRow()), Value::Long(1)})
                             .value_or(0);
    if (refused == 0) dw_head->TriggerEvent(u"rowfocuschanged", {Value::Long(1)});
  }
  dw_head->SetFocus();
  pb::ui::SetPointer(previous_pointer);
}

void w_waitdeal::wf_check() {
  pb::DwEngine& head = dw_head->engine();
  while (il_now < head.RowCount()) {
    ++il_now;
    is_ename = TextOr(head.GetItemString(il_now, u"ename"));
    il_menuid = ItemId(head.GetItem(il_now, u"nameorder"));

    const Value issingle = head.GetItemNumber(il_now, u"issingle");
    const bool form = !issingle.is_null() && issingle.number() == 1;
    id_content->SetDataObject(form ? u"d_" + is_ename + u"_f" : u"d_" + is_ename);
    if (id_content->SetTransObject(&client::sqlca) == -1) {
      uncounted.push_back({is_ename, u"its record view cannot be used"});
      pb::ui::MessageBox(u"settransobject", is_ename);
      continue;
    }
    if (!reset_refused_.empty() &&
        pb::Lower(id_content->Describe(u"DataWindow.Table.UpdateTable")) ==
            u"tc_ge_personrelation") {
      uncounted.push_back(
          {is_ename, u"the reset of its record states was not saved: " + reset_refused_});
      head.SetItem(il_now, u"rowcount", Value::Long(-1));
      continue;
    }

    const std::int32_t count = wf_retrieve();
    head.SetItem(il_now, u"rowcount", Value::Long(count));
    if (count < 0) {
      uncounted.push_back({is_ename, client::sqlca.SQLErrText});
      pb::ui::MessageBox(u"wf_retrieve()< 0", is_ename);
    } else if (count == 0) {
      pb::DwEngine& detail = dw_detail->engine();
      const long row = detail.InsertRow(0);
      detail.SetItem(row, u"nameorder", Value::Long(il_menuid));
      detail.SetItem(row, u"content", Value::Text(std::u16string(kNothingPendingMessage)));
      detail.SetItem(row, u"rowcount", Value::Long(0));
      detail.SetItem(row, u"condition", Value::Text(std::u16string(kNoRecordsCondition)));
      hpb_1->SetPosition(il_now);
      continue;
    }

    is_issave = u"issave";
    if (!HasColumn(*id_content, is_issave)) {
      is_issave = id_content->Describe(u"DataWindow.Table.UpdateTable") + u"_issave";
    }
    if (!HasColumn(*id_content, is_issave) || is_issave == u"?_issave") {
      pb::ui::MessageBox(is_issave, is_ename);
      continue;
    }

    wf_recheck();
    for (const StateCategory& c : kStateCategories) {
      wf_check_filter(StateCategoryFilter(is_issave, c.state), std::u16string(c.message));
    }
    hpb_1->SetPosition(il_now);
  }
}

std::int32_t w_waitdeal::wf_check_filter(const std::u16string& as_filter,
                                         const std::u16string& as_msg) {
  // A filter the data store cannot compile would leave the previous one in force and count
  // its rows under this category.
  if (id_content->SetFilter(as_filter) != 1) return 0;
  id_content->Filter();
  const std::int32_t n = static_cast<std::int32_t>(id_content->RowCount());
  if (n != 0) {
    pb::DwEngine& detail = dw_detail->engine();
    const long row = detail.InsertRow(0);
    detail.SetItem(row, u"nameorder", Value::Long(il_menuid));
    detail.SetItem(row, u"content", Value::Text(as_msg));
    detail.SetItem(row, u"rowcount", Value::Long(n));
    detail.SetItem(row, u"condition", Value::Text(as_filter));
  }
  return n;
}

std::int32_t w_waitdeal::wf_retrieve() {
  const std::u16string ls_field = id_content->Describe(u"DataWindow.Table.UpdateTable") + u".issave";
  if (ls_field == u"?.issave") {
    pb::ui::MessageBox(u"?.issave", is_ename);
    return 0;
  }
  const std::u16string ls_where =
      PendingSelectionCondition(ls_field, is_ename, LookAhead::Read(client::gs_workparm[5]));
  if (!ModifySelect(*id_content, EscapedCopy::kPendingSelection, ls_where).empty()) {
    id_content->Reset();
    return -1;
  }
  return static_cast<std::int32_t>(id_content->Retrieve());
}

void w_waitdeal::wf_recheck() {
  if (const auto category =
          DeadlineCategoryOf(is_ename, LookAhead::Read(client::gs_workparm[5]))) {
    wf_recheck_filter(category->filter, category->message);
  }
  const int li_rtn = id_content->Update();
  if (li_rtn == 1) {
    client::sqlca.Commit();
  } else {
    client::sqlca.Rollback();
    pb::ui::MessageBox(u"警告信息", u"检查结果保存失败！");
  }
}

void w_waitdeal::wf_recheck_filter(const std::u16string& as_filter, const std::u16string& as_msg) {
  const std::int32_t ll_result = wf_check_filter(as_filter, as_msg);
  const std::u16string flagged(Text(RecordState::kFlagged));
  for (std::int32_t ll_i = 1; ll_i <= ll_result; ++ll_i) {
    const Value state = id_content->GetItemString(ll_i, is_issave);
    if (!state.is_null() && state.text() != flagged) {
      id_content->SetItem(ll_i, is_issave, Value::Text(flagged));
    }
  }
}

}  // namespace quality
