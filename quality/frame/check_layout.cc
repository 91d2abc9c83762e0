// The shared frame layout (see check_layout.h). The rows are written out one by one, in the
// order the windows' scripts run them: later rows read what earlier rows wrote.
#include "quality/frame/check_layout.h"

#include <cmath>
#include <cstdlib>

namespace quality {
namespace {

// base * (size - 100) / sum: a 32-bit product, the quotient in double precision truncated
// toward zero (-48.8 gives -48).
std::int32_t Scaled(std::int32_t base, std::int32_t size, std::int32_t sum) {
  const auto product = static_cast<std::int32_t>(static_cast<std::int64_t>(base) * (size - 100));
  return static_cast<std::int32_t>(std::trunc(static_cast<double>(product) / sum));
}

}  // namespace

std::int32_t HeadHeight(const LayoutBases& b, std::int32_t h, std::int32_t current) {
  const std::int32_t sum = b.h_head + b.h_content;
  if (sum <= 0) return current;
  return sum > h - 100 ? Scaled(b.h_head, h, sum) : b.h_head;
}

std::int32_t HeadWidth(const LayoutBases& b, std::int32_t w, std::int32_t current) {
  const std::int32_t sum = b.w_head + b.w_detail;
  if (sum <= 0) return current;
  return std::abs(sum - w) > 100 ? Scaled(b.w_head, w, sum) : b.w_head;
}

void LayoutCheckFrame(const CheckFrame& c, const LayoutBases& b, std::int32_t w, std::int32_t h) {
  // Vertical chain.
  c.dw_head->SetHeight(HeadHeight(b, h, c.dw_head->Height()));
  c.dw_head->SetY(c.gb_1->Y() + 65);
  c.gb_1->SetHeight(c.dw_head->Height() + 85);
  c.gb_2->SetHeight(c.gb_1->Height());
  c.dw_detail->SetY(c.dw_head->Y());
  c.dw_detail->SetHeight(c.dw_head->Height());
  c.gb_4->SetY(c.gb_1->Y() + c.gb_1->Height() + 15);
  c.hpb_1->SetY(c.gb_4->Y() + 65);
  c.st_1->SetY(c.gb_4->Y() + 55);
  c.sle_degree->SetY(c.st_1->Y() - 12);
  c.cb_check->SetY(c.gb_4->Y() + 37);
  c.gb_3->SetY(c.gb_4->Y() + c.gb_4->Height() + 15);
  c.dw_content->SetY(c.gb_3->Y() + 65);
  c.gb_3->SetHeight(h - c.gb_3->Y() - 20);
  c.dw_content->SetHeight(c.gb_3->Height() - 80);

  // Horizontal chain.
  c.dw_head->SetWidth(HeadWidth(b, w, c.dw_head->Width()));
  c.dw_head->SetX(c.gb_1->X() + 20);
  c.gb_1->SetWidth(c.dw_head->Width() + 35);
  c.gb_2->SetX(c.gb_1->X() + c.gb_1->Width() + 20);
  c.dw_detail->SetX(c.gb_2->X() + 20);
  c.gb_2->SetWidth(w - c.gb_2->X() - 20);
  c.dw_detail->SetWidth(c.gb_2->Width() - 35);
  c.gb_3->SetWidth(w - c.gb_3->X() - 20);
  c.gb_4->SetWidth(c.gb_3->Width());
  c.dw_content->SetX(c.dw_head->X());
  c.dw_content->SetWidth(c.gb_3->Width() - 35);
  c.hpb_1->SetX(c.dw_content->X());
  c.cb_check->SetX(c.dw_content->X() + c.dw_content->Width() - c.cb_check->Width());
  c.sle_degree->SetX(c.cb_check->X() - c.sle_degree->Width() - 20);
  c.st_1->SetX(c.sle_degree->X() - c.st_1->Width() - 20);
  c.hpb_1->SetWidth(c.st_1->X() - 20 - c.hpb_1->X());
}

}  // namespace quality
