// w_waitdeal: the frame's design values of the pending-items window and the wiring of its check
// button and category list; the open and close scripts and the layout are the frame's alone.
#include "quality/pending/w_waitdeal.h"

#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/w_main.h"

namespace quality {
namespace {

using pb::ui::EventContext;

constexpr FrameDesign kFrameDesign = {
    .detail_object = u"d_dealitem",
    .detail_height = 828,
    .progress_width = 2267,
    .rate_text = u"待办数量：",
    .rate_x = 2354,
    .rate_width = 297,
    .head_object = u"d_waitdeal",
    .list_title = u"none",
    .records = u"待办项目记录",
    .finding_sort = u"rowcount D",
};

}  // namespace

w_waitdeal::w_waitdeal() : ItemWindow(u"w_waitdeal", kFrameDesign) {
  CreateFrameControls();
  WireEvents();
}

w_waitdeal::~w_waitdeal() = default;

void w_waitdeal::WireEvents() {
  WireFrameEvents();

  cb_check->On(u"clicked", [this](EventContext&) -> long {
    cb_check_clicked();
    return 0;
  });

  dw_detail->On(u"clicked", [this](EventContext& e) -> long {
    dw_detail_clicked(e.long_arg(2));
    return 0;
  });
}

void RegisterPendingWindow() {
  client::RegisterWindowClass(u"w_waitdeal", [] { return std::make_unique<w_waitdeal>(); });
}

}  // namespace quality
