// Test helper of the two item windows' tests: picks through the findings or category list and
// the record list, and what each list then shows selected.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/pb/dw/dw_engine.h"
#include "quality/frame/item_window.h"

namespace quality::testing {

// The rows `dw` shows selected, in order.
inline std::vector<long> SelectedRows(const pb::DwEngine& dw) {
  std::vector<long> rows;
  for (long r = dw.GetSelectedRow(0); r > 0; r = dw.GetSelectedRow(r)) rows.push_back(r);
  return rows;
}

// Picks rows of dw_detail by click and of dw_content by click and key, back and forth between
// the two, and expects after each pick that the list picked in has that row selected and no
// other. REQUIRES an item open whose dw_detail holds 3 rows or more and whose every one of the
// first three filters dw_content to 3 records or more, shown in a list view.
inline void ExpectOnlyTheRowPickedLastSelected(ItemWindow& w) {
  enum How { kClick, kKey };
  const struct {
    pb::ui::DataWindowControl* ItemWindow::*list;
    How how;
    long row;
  } steps[] = {
      {&ItemWindow::dw_detail, kClick, 2},  {&ItemWindow::dw_detail, kClick, 3},
      {&ItemWindow::dw_content, kClick, 2}, {&ItemWindow::dw_content, kKey, 3},
      {&ItemWindow::dw_content, kClick, 1}, {&ItemWindow::dw_detail, kClick, 1},
      {&ItemWindow::dw_content, kKey, 2},   {&ItemWindow::dw_content, kClick, 3},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    pb::ui::DataWindowControl& list = *(w.*steps[i].list);
    if (steps[i].how == kClick) {
      list.Click(steps[i].row);
    } else {
      list.KeyTo(steps[i].row);
    }
    ASSERT_GE(w.dw_content->engine().RowCount(), 3);
    EXPECT_EQ(SelectedRows(list.engine()), std::vector<long>{steps[i].row});
  }
}

}  // namespace quality::testing
