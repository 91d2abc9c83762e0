// The item list dw_head's click (the gate and the selected-item handling are the frame's) and
// tab_1's page change, which sets the client's current page.
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/core/strings.h"
#include "quality/pending/w_waitdeal.h"

namespace quality {
namespace {

using pb::Value;

}  // namespace

long w_waitdeal::dw_head_clicked(long row) {
  if (row <= 0) return 0;
  pb::DwEngine& head = dw_head->engine();
  const long refused =
      dw_head
          ->TriggerEvent(u"rowfocuschanging",
                         {Value::Long(static_cast<std::int32_t>(head.GetRow())),
                          Value::Long(static_cast<std::int32_t>(row))})
          .value_or(0);
  if (refused != 0) return 1;
  // The click has passed the gate: the row change it makes does not ask again, and the
  // selected-item handling runs once, after the move.
  const long before = head.GetRow();
  moving_row_ = true;
  head.ScrollToRow(row);
  moving_row_ = false;
  if (head.GetRow() != before) {
    dw_head->TriggerEvent(u"rowfocuschanged", {Value::Long(static_cast<std::int32_t>(row))});
  }
  return 0;
}

void w_waitdeal::tab_1_selectionchanged(int /*oldindex*/, int newindex) {
  // A newindex that names no page leaves no current page rather than a dangling one.
  client::guo_tabpg_now =
      pb::ui::Ref<pb::ui::TabPage>(tab_1->Page(newindex)).As<client::uo_tabpg_datawindow>();
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  if (page == nullptr) return;
  page->dw_1->SetFocus();
  if (client::guo_tabpg_now.IsValid()) {
    client::guo_tabpg_now->dw_1->TriggerEvent(u"ue_rowcountchanged");
  }
}

}  // namespace quality
