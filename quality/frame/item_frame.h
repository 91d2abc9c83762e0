// The frame the check window and the pending-items window share: the rights gate of the item
// list, the selected-item handling (the row made current, the item read, its drill-down page
// opened and shared into the record list, the record-area caption, the findings narrowed to the
// item) and the closing of the drill-down page. Both windows hold the same controls under the
// same names but are separate classes, so the shared code reaches them through ItemListFrame;
// what the windows do apart (caption text, finding sort, how the page opens) comes in from them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pb/dw_engine.h"
#include "platform/pb/ui_control.h"
#include "platform/pb/ui_dwcontrol.h"

namespace client {
class uo_tab;
}  // namespace client

namespace quality {

// The rights gate for item row `row` of the item list `head`: true when the current user may
// open the item, otherwise the refusal box is shown and false returned.
bool ItemGateAllows(const pb::DwEngine& head, long row);

// The controls and state of a window that the selected-item handling works on. All references
// borrow from the window and REQUIRE it to be open for as long as the frame is used.
struct ItemListFrame {
  pb::ui::DataWindowControl& dw_head;
  pb::ui::DataWindowControl& dw_content;
  pb::ui::DataWindowControl& dw_detail;
  client::uo_tab& tab_1;
  pb::ui::SingleLineEdit& sle_degree;
  pb::ui::GroupBox& gb_3;
  std::int32_t& il_menuid;
  std::u16string& is_ename;
  std::u16string& is_cname;
  // Set while the handling makes its row current, so that the nested row change neither asks
  // the gate again nor opens the page twice.
  bool& moving_row;
  // The window's wf_open for an item row.
  std::function<void(int)> wf_open;
};

// What each window shows apart: the record-area caption reads "【<item>】" + records + "：共<n>条",
// and the findings of the item are sorted by finding_sort.
struct ItemListTexts {
  std::u16string_view records;
  std::u16string_view finding_sort;
};

// The selected-item handling of dw_head's rowfocuschanged for row `currentrow`.
void ItemRowFocusChanged(const ItemListFrame& w, long currentrow, const ItemListTexts& texts);

// Closes the selected drill-down page of `tab_1`, if there is one.
void CloseSelectedPage(client::uo_tab& tab_1);

}  // namespace quality
