// The client's record pages (see uo_tabpg.h).
#include "platform/client/ui/uo_tabpg.h"

#include "platform/client/ui/corrections.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_app.h"

namespace client {
namespace {

// The toolbar-status positions 1 to 8 are the toolbar's buttons but the last: a "1" at a
// position switches its button off on the page, anything else on. "p_close" has no position.
constexpr std::size_t kToolbarStatusPositions = std::size(kToolbarButtonNames) - 1;
static_assert(kToolbarButtonNames[kToolbarStatusPositions] == u"p_close");

}  // namespace

uo_tabpg_datawindow::uo_tabpg_datawindow(std::u16string class_name)
    : pb::ui::TabPage(std::move(class_name)) {
  dw_1 = &controls().Add<pb::ui::DataWindowControl>(u"dw_1");
  dw_1->On(u"ue_rowcountchanged", [this](pb::ui::EventContext&) -> long {
    pb::ui::RecordWrite(*dw_1, u"ue_rowcountchanged",
                        pb::Value::Long(static_cast<std::int32_t>(dw_1->engine().RowCount())));
    return 0;
  });

  // The correction menu, at the mouse: its parent is the frame, so the place is the pointer's
  // in the frame (the event's xpos / ypos are the list's own). The library's windows pass their
  // record list's right-click on to the current page.
  dw_1->On(u"rbuttondown", [](pb::ui::EventContext&) -> long {
    if (w_main* frame = MainWindow()) PopCorrectionMenu(frame->PointerX(), frame->PointerY());
    return 0;
  });

  On(u"constructor", [this](pb::ui::EventContext&) -> long {
    const pb::Value& parm = pb::ui::Message().StringParm;
    const std::u16string view = parm.is_null() ? std::u16string() : pb::Trim(parm.text());
    opened_ = !view.empty() && dw_1->SetDataObject(view) == 1;
    if (opened_) dw_1->engine().SetTransObject(&sqlca);
    return 0;
  });

  On(u"ue_refreshtab", [this](pb::ui::EventContext&) -> long {
    w_main* frame = MainWindow();
    if (frame == nullptr) return 0;
    for (std::size_t i = 0; i < kToolbarStatusPositions; ++i) {
      const bool off = i < is_toolbarstatus.size() && is_toolbarstatus[i] == u'1';
      frame->dw_tool->uf_setenabled(kToolbarButtonNames[i], !off);
    }
    return 0;
  });
}

int gf_dwinit(pb::ui::DataWindowControl& dw) {
  if (dw.DataObject().empty()) return -1;
  dw.engine().SetTransObject(&sqlca);
  pb::ui::RecordWrite(dw, u"gf_dwinit", pb::Value::Text(dw.DataObject()));
  return 1;
}

}  // namespace client
