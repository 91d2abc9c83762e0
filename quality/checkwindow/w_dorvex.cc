// w_dorvex: creation with the design values, the open and close scripts, the layout's own rows,
// and the wiring of every control event to the window's scripts.
//
// The create script is the C++ constructor: the controls exist (and the window's control list
// is in creation order) before the runtime raises the controls' constructor events and "open".
#include "quality/checkwindow/w_dorvex.h"

#include <utility>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "quality/frame/check_layout.h"
#include "quality/frame/frame_design.h"
#include "quality/frame/frame_events.h"

namespace quality {
namespace {

using pb::Value;
using pb::ui::EventContext;

using design::AddGroupBox;
using design::FontOf;
using design::Geometry;

CheckRunScript& BoundCheckRun() {
  static CheckRunScript script;
  return script;
}

}  // namespace

w_dorvex::w_dorvex() : pb::ui::Window(u"w_dorvex", pb::ui::WindowType::Popup) {
  design::EnsureLibraryViews();
  design::SetItemWindow(*this);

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

  dw_detail = &c.Add<DataWindowControl>(u"dw_detail");
  dw_detail->SetDataObject(u"d_checks");
  Geometry(*dw_detail, 1801, 92, 1646, 544, 20);
  dw_detail->SetProperty(u"vscrollbar", yes);
  dw_detail->SetProperty(u"livescroll", yes);
  dw_detail->SetProperty(u"borderstyle", sunken);

  cb_check = &c.Add<client::uo_button>(u"cb_check");
  cb_check->SetPicture(u"bmp\\cb_Check.bmp");
  cb_check->SetProperty(u"originalsize", yes);
  cb_check->SetText(u"");
  Geometry(*cb_check, 2903, 980, 279, 96, 30);

  hpb_1 = &c.Add<pb::ui::HProgressBar>(u"hpb_1");
  Geometry(*hpb_1, 64, 1008, 2299, 48, 0);
  hpb_1->SetMaxPosition(4);
  hpb_1->SetSetStep(1);

  sle_degree = &c.Add<pb::ui::SingleLineEdit>(u"sle_degree");
  Geometry(*sle_degree, 2642, 988, 242, 84, 20);
  sle_degree->SetProperty(u"displayonly", yes);
  sle_degree->SetProperty(u"autohscroll", no);
  sle_degree->SetProperty(u"hideselection", no);
  sle_degree->SetTextColor(33554432);
  sle_degree->SetProperty(u"borderstyle", sunken);
  sle_degree->SetFont(FontOf(9, 134));

  st_1 = &c.Add<pb::ui::StaticText>(u"st_1");
  st_1->SetText(u"合格率：");
  Geometry(*st_1, 2400, 1004, 238, 48, 0);
  st_1->SetBackColor(67108864);
  st_1->SetProperty(u"focusrectangle", no);
  st_1->SetFont(FontOf(10, 134));

  dw_content = &c.Add<DataWindowControl>(u"dw_content");
  Geometry(*dw_content, 50, 1164, 3378, 868, 20);
  dw_content->SetProperty(u"hscrollbar", yes);
  dw_content->SetProperty(u"vscrollbar", yes);
  dw_content->SetProperty(u"hsplitscroll", yes);
  dw_content->SetProperty(u"livescroll", yes);
  dw_content->SetProperty(u"borderstyle", sunken);

  gb_4 = AddGroupBox(c, u"gb_4", u"当前进度", 27, 944, 3419, 148, 100);
  gb_2 = AddGroupBox(c, u"gb_2", u"检查结果", 1774, 28, 1673, 912, 20);
  gb_3 = AddGroupBox(c, u"gb_3", u"不合格记录：", 27, 1104, 3419, 948, 110);

  tab_1 = &c.Add<client::uo_tab>(u"tab_1");
  Geometry(*tab_1, 27, 1096, 3419, 956, 10);
  tab_1->SetVisible(false);

  dw_head = &c.Add<DataWindowControl>(u"dw_head");
  dw_head->SetDataObject(u"d_tables");
  Geometry(*dw_head, 50, 92, 2007, 828, 10);
  dw_head->SetProperty(u"vscrollbar", yes);
  dw_head->SetProperty(u"livescroll", yes);
  dw_head->SetProperty(u"borderstyle", sunken);

  gb_1 = AddGroupBox(c, u"gb_1", u"检查项目", 27, 28, 1728, 912, 10);

  WireEvents();
}

w_dorvex::~w_dorvex() = default;

void w_dorvex::WireEvents() {
  On(u"open", [this](EventContext&) -> long {
    OpenScript();
    return 0;
  });
  On(u"close", [this](EventContext&) -> long {
    CloseScript();
    return 0;
  });
  On(u"resize", [this](EventContext& e) -> long {
    resize(static_cast<int>(e.long_arg(1)), static_cast<int>(e.long_arg(2)));
    return 0;
  });

  cb_check->On(u"clicked", [this](EventContext&) -> long {
    if (const CheckRunScript& run = BoundCheckRun()) run(*this);
    return 0;
  });

  WireItemFrameEvents(*this);

  dw_detail->On(u"clicked",
                [this](EventContext& e) -> long { return dw_detail_clicked(e.long_arg(2)); });
  dw_detail->On(u"rowfocuschanged", [this](EventContext& e) -> long {
    dw_detail_rowfocuschanged(e.long_arg(0));
    return 0;
  });
}

void w_dorvex::OpenScript() {
  tab_1->SetSelectedTab(0);

  il_originalw_head = dw_head->Width();
  il_originalw_detail = dw_detail->Width();
  il_originalh_head = dw_head->Height();
  il_originalh_content = dw_content->Height();

  design::OpenItemFrame(*dw_head, *dw_detail, *hpb_1, u"d_checks");

  ib_notdo = true;
  id_content = std::make_unique<pb::DwEngine>();

  dw_dorvexcount->engine().InsertRow(0);
  dw_note->engine().InsertRow(0);
}

void w_dorvex::CloseScript() {
  id_content.reset();
  design::CloseItemFrame();
}

int w_dorvex::resize(int w, int h) {
  SetRedraw(false);
  LayoutCheckFrame({dw_head, gb_1, gb_2, dw_detail, gb_4, hpb_1, st_1, sle_degree, cb_check, gb_3,
                    dw_content},
                   {il_originalw_head, il_originalw_detail, il_originalh_head,
                    il_originalh_content},
                   w, h);
  // The findings list gives its lowest 500 to the note, the record list its right-most 800 to
  // the statistics report.
  dw_detail->SetHeight(dw_detail->Height() - 500);
  dw_note->SetX(dw_detail->X());
  dw_note->SetY(dw_detail->Y() + dw_detail->Height());
  dw_note->SetWidth(dw_detail->Width());
  dw_note->SetHeight(500);
  dw_content->SetWidth(dw_content->Width() - 800);
  dw_dorvexcount->SetX(dw_content->X() + dw_content->Width());
  dw_dorvexcount->SetY(dw_content->Y());
  dw_dorvexcount->SetHeight(dw_content->Height());
  dw_dorvexcount->SetWidth(800);

  design::ScrollWhenNarrow(*dw_head, il_originalw_head);
  design::ScrollWhenNarrow(*dw_detail, il_originalw_detail);
  SetRedraw(true);
  return 0;
}

void RegisterCheckWindow() {
  client::RegisterWindowClass(u"w_dorvex", [] { return std::make_unique<w_dorvex>(); });
}

void BindCheckRun(CheckRunScript script) { BoundCheckRun() = std::move(script); }

}  // namespace quality
