// The drill-down page both item windows open: an item's records in a record page of the client
// inside the window's invisible tab_1. The page is opened, titled, given the item's toolbar
// status and selected here; how a list page's SELECT is narrowed to the item's records is each
// window's own and comes in as a function.
#pragma once

#include <functional>

#include "platform/pb/dw/dw_engine.h"

namespace client {
class uo_tab;
class uo_tabpg_grid;
}  // namespace client

namespace quality {

// Narrows the freshly opened list page `grid` (its is_sql already holds the view's SELECT).
// Returns false when the page must not retrieve: it then receives -1 as its row count.
using NarrowListPage = std::function<bool(client::uo_tabpg_grid& grid)>;

// Opens the drill-down page of item row `as_row` of the item list `head` in `tab_1` (closing
// nothing: the caller closes the previous page first) and selects it, so that it becomes
// client::guo_tabpg_now. `list` chooses the list page "d_<ename>" over the form page
// "d_<ename>_f"; `narrow` is called for a list page whose view opened. A page whose record view
// the client does not know is closed again and nothing is selected.
void OpenDrillDownPage(client::uo_tab& tab_1, const pb::DwEngine& head, int as_row, bool list,
                       const NarrowListPage& narrow);

}  // namespace quality
