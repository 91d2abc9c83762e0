// w_selectpc: the batch picker, a response window in which the user picks the batch of query
// templates for a check run.
//
// Opened modally (OpenWithParm with the empty text); its answer is read from
// Message.StringParm afterwards: the chosen batch as decimal text on confirm, "" on cancel, and
// the opening parameter untouched when the user closes it from its title bar. The drop-down
// list offers every distinct positive batch of ts_changelessquery in ascending order; the last
// (highest) is preselected.
//
// Tests and the dorvex command act inside it through the scripted user (ui_app.h): Choose() and
// a click on cb_ok or cb_cancel.
#pragma once

#include <cstdint>

#include "platform/pb/ui/ui_control.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_window.h"

namespace client {
class uo_button;
}

namespace quality {

class w_selectpc : public pb::ui::Window {
 public:
  w_selectpc();

  // controls in creation order (owned by the control list)
  pb::ui::StaticText* st_1 = nullptr;
  pb::ui::DataWindowControl* dw_1 = nullptr;
  pb::ui::StaticText* st_msg = nullptr;
  client::uo_button* cb_cancel = nullptr;
  client::uo_button* cb_ok = nullptr;
  pb::ui::RectangleControl* r_1 = nullptr;
  pb::ui::LineControl* ln_1 = nullptr;
  pb::ui::LineControl* ln_2 = nullptr;

  // The user picks the entry of batch `batch` in the drop-down list: 1, or -1 when the list
  // has no such batch or the form has no row.
  int Choose(std::int32_t batch);
};

// The scripted user's actions for the next picker: confirm the batch `batch` (or the
// preselected one when `batch` is 0); cancel.
void QueueBatchChoice(std::int32_t batch);
void QueueBatchCancel();

}  // namespace quality
