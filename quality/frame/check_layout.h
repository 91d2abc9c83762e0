// The layout of the check window's frame: the eleven controls that the check window and the
// pending-items window share (item list, findings list, progress row, record area), placed for
// a new window size from four base sizes recorded when the window opened.
//
// LayoutCheckFrame runs the shared rows of both windows' resize functions, in their order, one
// property write each: the vertical chain under the height rule, then the horizontal chain under
// the width rule. The anchors (gb_1.x, gb_1.y, gb_3.x, gb_4.height, cb_check.width,
// sle_degree.width, st_1.width) are read from the controls as they stand, never written, so a
// window with other design values gets its own layout from the same rows. Sums and differences
// are 32-bit, written into the controls' 16-bit properties (wrapping, never clamped).
//
// A base sum of 0 or less (bases not recorded yet) would divide by it: the rule whose sum it is
// then leaves dw_head's height (or width) as it is, and the rows that follow build on that.
#pragma once

#include <cstdint>

#include "platform/pb/ui/ui_control.h"

namespace quality {

// The shared controls. REQUIRES: all set, alive for the call.
struct CheckFrame {
  pb::ui::Control* dw_head;
  pb::ui::Control* gb_1;
  pb::ui::Control* gb_2;
  pb::ui::Control* dw_detail;
  pb::ui::Control* gb_4;
  pb::ui::Control* hpb_1;
  pb::ui::Control* st_1;
  pb::ui::Control* sle_degree;
  pb::ui::Control* cb_check;
  pb::ui::Control* gb_3;
  pb::ui::Control* dw_content;
};

// The instance variables il_originalw_head, il_originalw_detail, il_originalh_head,
// il_originalh_content.
struct LayoutBases {
  std::int32_t w_head = 0, w_detail = 0, h_head = 0, h_content = 0;
};

// The height rule: h_head * (h - 100) / (h_head + h_content), truncated toward zero, when the
// sum is greater than h - 100; h_head otherwise; `current` when the sum is 0 or less.
std::int32_t HeadHeight(const LayoutBases& b, std::int32_t h, std::int32_t current);
// The width rule: w_head * (w - 100) / (w_head + w_detail), truncated toward zero, when the sum
// differs from w by more than 100; w_head otherwise; `current` when the sum is 0 or less.
std::int32_t HeadWidth(const LayoutBases& b, std::int32_t w, std::int32_t current);

// The shared rows (1 to 31 of the check window's layout) for the size w x h.
void LayoutCheckFrame(const CheckFrame& c, const LayoutBases& b, std::int32_t w, std::int32_t h);

}  // namespace quality
