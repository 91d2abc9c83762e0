// w_dorvex: creation of the window's own controls with their design values and the frame's
// design values, the open script's and the layout's own part, and the wiring of the check button
// and the findings list.
#include "quality/checkwindow/w_dorvex.h"

#include <utility>

#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/w_main.h"
#include "quality/frame/frame_design.h"

namespace quality {
namespace {

using pb::Value;
using pb::ui::EventContext;

using design::Geometry;

constexpr FrameDesign kFrameDesign = {
    .detail_object = u"d_checks",
    .detail_height = 544,
    .progress_width = 2299,
    .rate_text = u"合格率：",
    .rate_x = 2400,
    .rate_width = 238,
    .head_object = u"d_tables",
    .list_title = u"",
    .records = u"不合格记录",
    .finding_sort = u"errorcount D",
};

// A function-local static is built on first use, so a script can be bound before a window exists.
// The one object serves every check window, and while it holds no function it tests false.
CheckRunScript& BoundCheckRun() {
  static CheckRunScript script;
  return script;
}

}  // namespace

w_dorvex::w_dorvex() : ItemWindow(u"w_dorvex", kFrameDesign) {
  using pb::ui::DataWindowControl;
  auto& c = controls();
  const Value yes = Value::Bool(true), no = Value::Bool(false), sunken = Value::Long(5);

  dw_note = &c.Add<DataWindowControl>(u"dw_note");
  dw_note->SetDataObject(u"d_querynote");
  Geometry(*dw_note, 1806, 648, 1591, 264, 30);
  dw_note->SetProperty(u"border", no);
  dw_note->SetProperty(u"livescroll", yes);

  dw_dorvexcount = &c.Add<DataWindowControl>(u"dw_dorvexcount");
  dw_dorvexcount->SetDataObject(u"d_dorvexcount");
  Geometry(*dw_dorvexcount, 2510, 1168, 882, 220, 30);
  dw_dorvexcount->SetProperty(u"livescroll", yes);
  dw_dorvexcount->SetProperty(u"borderstyle", sunken);

  dw_queryless = &c.Add<DataWindowControl>(u"dw_queryless");
  dw_queryless->SetDataObject(u"d_querylesslist");
  Geometry(*dw_queryless, 1915, 1668, 686, 400, 30);
  dw_queryless->SetVisible(false);
  dw_queryless->SetProperty(u"livescroll", yes);
  dw_queryless->SetProperty(u"borderstyle", sunken);

  // The three own controls above come first in the control list, ahead of the frame's. The wiring
  // has to follow this call, because it dereferences cb_check and dw_detail.
  CreateFrameControls();
  WireEvents();
}

w_dorvex::~w_dorvex() = default;

void w_dorvex::WireEvents() {
  WireFrameEvents();

  cb_check->On(u"clicked", [this](EventContext&) -> long {
    // The script is looked up at each click, not when the window is wired, so a binding made later
    // also reaches windows that are already open.
    if (const CheckRunScript& run = BoundCheckRun()) run(*this);
    return 0;
  });

  // The method's result is passed on as the event's result, so the 1 of a refused finding reaches
  // the control.
  dw_detail->On(u"clicked",
                [this](EventContext& e) -> long { return dw_detail_clicked(e.long_arg(2)); });
  dw_detail->On(u"rowfocuschanged", [this](EventContext& e) -> long {
    dw_detail_rowfocuschanged(e.long_arg(0));
    return 0;
  });
}

void w_dorvex::OpenScript() {
  ItemWindow::OpenScript();
  ib_notdo = true;
  dw_dorvexcount->engine().InsertRow(0);
  dw_note->engine().InsertRow(0);
}

void w_dorvex::LayoutOwnControls() {
  // The height is cut before the note is placed, because the note's Y is computed from it: at Y 92
  // a height of 2000 becomes 1500 and the note starts at 1592. The cut is taken from the current
  // height, so a second call without the size being set anew takes off another 500.
  dw_detail->SetHeight(dw_detail->Height() - 500);
  dw_note->SetX(dw_detail->X());
  dw_note->SetY(dw_detail->Y() + dw_detail->Height());
  dw_note->SetWidth(dw_detail->Width());
  dw_note->SetHeight(500);
  // Same order for the width: at X 50 a width of 3378 becomes 2578, the report starts at 2628 and
  // ends at the old right edge, 3428.
  dw_content->SetWidth(dw_content->Width() - 800);
  dw_dorvexcount->SetX(dw_content->X() + dw_content->Width());
  dw_dorvexcount->SetY(dw_content->Y());
  dw_dorvexcount->SetHeight(dw_content->Height());
  dw_dorvexcount->SetWidth(800);
}

void RegisterCheckWindow() {
  client::RegisterWindowClass(u"w_dorvex", [] { return std::make_unique<w_dorvex>(); });
}

void BindCheckRun(CheckRunScript script) { BoundCheckRun() = std::move(script); }

}  // namespace quality
