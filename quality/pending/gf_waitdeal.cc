// The pending-items reminder (see gf_waitdeal.h).
//
// A statement the form view refuses would, if retrieved anyway, count every record of the view
// as due; so a refused rewrite counts like a failed retrieval and adds no line.
#include "quality/pending/gf_waitdeal.h"

#include "platform/client/ui/globals.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/common/rewrite_apply.h"
#include "quality/pending/lookahead.h"
#include "quality/pending/pending_conditions.h"

namespace quality {

namespace {
// The busy pointer of the check run, the pending scan and the reminder.
constexpr int kBusyPointer = 8;
}  // namespace

std::u16string gf_waitcheck(const std::u16string& as_stringpara, const std::u16string& as_where,
                            const std::u16string& as_nowmsg, const std::u16string& as_addmsg) {
  pb::DwEngine lds_dw;
  // The key names a view only as a registry name; an unknown one adds no line.
  if (lds_dw.SetDataObject(u"d_" + as_stringpara + u"_f") != 1) return as_nowmsg;
  lds_dw.SetTransObject(&client::sqlca);

  const std::u16string ls_field = lds_dw.Describe(u"DataWindow.Table.UpdateTable") + u".issave";
  if (ls_field == u"?.issave") {
    pb::ui::MessageBox(u"?.issave", as_stringpara);
    return as_nowmsg;
  }
  const std::u16string ls_where = ReminderCountCondition(ls_field, as_where);
  if (!ModifySelect(lds_dw, EscapedCopy::kStandard, ls_where).empty()) return as_nowmsg;
  const long ll_find = lds_dw.Retrieve();
  if (ll_find <= 0) return as_nowmsg;
  return AppendReminderLine(as_nowmsg, static_cast<std::int32_t>(ll_find), as_addmsg);
}

WaitDealOutcome RunWaitDeal() {
  WaitDealOutcome out;
  const LookAhead days = LookAhead::Read(client::gs_workparm[5]);
  if (days.off()) return out;
  out.counted = true;
  pb::ui::SetPointer(kBusyPointer);

  std::u16string ls_msg;
  for (const ReminderType& t : ReminderTypes(days)) {
    ls_msg = gf_waitcheck(t.key, t.condition, ls_msg, t.caption);
  }
  out.message = ls_msg;
  if (ls_msg.empty()) return out;

  out.answer = pb::ui::MessageBox(kReminderTitle, ls_msg, pb::ui::IconFromCode(3),
                                  pb::ui::ButtonsFromCode(kReminderButtonsCode), 1);
  if (out.answer != 1) return out;

  client::w_main* frame = client::MainWindow();
  if (frame == nullptr || frame->ids_menu == nullptr) return out;
  pb::DwEngine& menu = *frame->ids_menu;
  const long ll_row = menu.Find(u"lower(stringpara)='w_waitdeal'", 1, menu.RowCount());
  if (ll_row <= 0) return out;
  const pb::Value id = menu.GetItemNumber(ll_row, u"contentid");
  if (id.is_null()) return out;
  out.contentid = pb::LongOf(id);
  out.open_result = frame->wf_open(pb::StringOf(pb::Value::Long(*out.contentid)));
  return out;
}

void gf_waitdeal() { RunWaitDeal(); }

}  // namespace quality
