// The frame of the item windows (see the header): creation with the shared design values, the
// shared part of the open and close scripts, the layout, the item list's gate and selected-item
// handling, and the wiring of the shared events.
//
// The create script is the window's C++ constructor: the controls exist (and the window's
// control list is in creation order) before the runtime raises the controls' constructor events
// and "open".
#include "quality/frame/item_window.h"

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/core/value.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "platform/pb/ui/ui_object.h"
#include "quality/common/rights.h"
#include "quality/frame/check_layout.h"
#include "quality/frame/frame_design.h"

namespace quality {
namespace {

using pb::Value;
using pb::ui::EventContext;

using design::AddGroupBox;
using design::FontOf;
using design::Geometry;

// The type is checked before text() is called. Null and values of another kind give an empty
// string, which the captions and the refusal message can take as it is.
std::u16string TextOr(const Value& v) {
  return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
}

// The count is narrowed to 32 bits, the width in which Value::Long is given it here.
std::u16string Decimal(long n) { return pb::StringOf(Value::Long(static_cast<std::int32_t>(n))); }

}  // namespace

bool ItemGateAllows(const pb::DwEngine& head, long row) {
  const std::int32_t ll_menuid = ItemId(head.GetItem(row, u"nameorder"));
  if (MayOpenItem(client::sqlca, ll_menuid, IsShow(head.GetItem(row, u"isshow")),
                  client::gl_userid)) {
    return true;
  }
  // A rights query on a connection that is gone said nothing about the clerk's rights.
  if (client::sqlca.ConnectionLost()) return false;
  const std::u16string ls_disptitle = TextOr(head.GetItemString(row, u"cname"));
  pb::ui::MessageBox(u"提示信息", u"您没有操作【" + ls_disptitle + u"】的权限!");
  return false;
}

// Only the window itself is set up here. The controls are still null afterwards: the derived
// constructor must call CreateFrameControls and then WireFrameEvents, which dereferences them.
// FrameDesign is copied, but its string views still point at the caller's text.
ItemWindow::ItemWindow(std::u16string name, const FrameDesign& design)
    : pb::ui::Window(std::move(name), pb::ui::WindowType::Popup), design_(design) {
  design::EnsureLibraryViews();
  design::SetItemWindow(*this);
}

ItemWindow::~ItemWindow() = default;

// Each control is added to the window's list and the member keeps a borrowed pointer to it. The
// order of the Add calls is the order of the control list, so moving a block changes that order
// even though the positions stay the same.
void ItemWindow::CreateFrameControls() {
  using pb::ui::DataWindowControl;
  auto& c = controls();
  const Value yes = Value::Bool(true), no = Value::Bool(false), sunken = Value::Long(5);
  auto titled = [this](DataWindowControl& dw) {
    // An empty list_title skips the call, so the control keeps the title it has instead of getting
    // a blank one.
    if (!design_.list_title.empty()) dw.SetTitle(design_.list_title);
  };

  dw_detail = &c.Add<DataWindowControl>(u"dw_detail");
  dw_detail->SetDataObject(design_.detail_object);
  titled(*dw_detail);
  Geometry(*dw_detail, 1801, 92, 1646, design_.detail_height, 20);
  dw_detail->SetProperty(u"vscrollbar", yes);
  dw_detail->SetProperty(u"livescroll", yes);
  dw_detail->SetProperty(u"borderstyle", sunken);

  cb_check = &c.Add<client::uo_button>(u"cb_check");
  cb_check->SetPicture(u"bmp\\cb_Check.bmp");
  cb_check->SetProperty(u"originalsize", yes);
  cb_check->SetText(u"");
  Geometry(*cb_check, 2903, 980, 279, 96, 30);

  hpb_1 = &c.Add<pb::ui::HProgressBar>(u"hpb_1");
  Geometry(*hpb_1, 64, 1008, design_.progress_width, 48, 0);
  // This maximum holds only until the open script, where OpenItemFrame replaces it with the number
  // of items in dw_head.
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
  st_1->SetText(design_.rate_text);
  Geometry(*st_1, design_.rate_x, 1004, design_.rate_width, 48, 0);
  st_1->SetBackColor(67108864);
  st_1->SetProperty(u"focusrectangle", no);
  st_1->SetFont(FontOf(10, 134));

  dw_content = &c.Add<DataWindowControl>(u"dw_content");
  titled(*dw_content);
  Geometry(*dw_content, 50, 1164, 3378, 868, 20);
  dw_content->SetProperty(u"hscrollbar", yes);
  dw_content->SetProperty(u"vscrollbar", yes);
  dw_content->SetProperty(u"hsplitscroll", yes);
  dw_content->SetProperty(u"livescroll", yes);
  dw_content->SetProperty(u"borderstyle", sunken);

  gb_4 = AddGroupBox(c, u"gb_4", u"当前进度", 27, 944, 3419, 148, 100);
  gb_2 = AddGroupBox(c, u"gb_2", u"检查结果", 1774, 28, 1673, 912, 20);
  gb_3 = AddGroupBox(c, u"gb_3", std::u16string(design_.records) + u"：", 27, 1104, 3419, 948, 110);

  tab_1 = &c.Add<client::uo_tab>(u"tab_1");
  Geometry(*tab_1, 27, 1096, 3419, 956, 10);
  // The tab stays hidden because its pages only supply data: their records are shown through
  // dw_content, which covers nearly the same area.
  tab_1->SetVisible(false);

  dw_head = &c.Add<DataWindowControl>(u"dw_head");
  dw_head->SetDataObject(design_.head_object);
  titled(*dw_head);
  Geometry(*dw_head, 50, 92, 2007, 828, 10);
  dw_head->SetProperty(u"vscrollbar", yes);
  dw_head->SetProperty(u"livescroll", yes);
  dw_head->SetProperty(u"borderstyle", sunken);

  gb_1 = AddGroupBox(c, u"gb_1", u"检查项目", 27, 28, 1728, 912, 10);
}

// The handlers capture this and call members, so a derived window's overrides of OpenScript,
// CloseScript and the click scripts are reached through virtual dispatch. The window must
// therefore outlive its controls' events, which holds because it owns the controls.
void ItemWindow::WireFrameEvents() {
  On(u"open", [this](EventContext&) -> long {
    OpenScript();
    return 0;
  });
  On(u"close", [this](EventContext&) -> long {
    CloseScript();
    return 0;
  });
  On(u"resize", [this](EventContext& e) -> long {
    // Arguments 1 and 2 carry the new width and height; argument 0 is not passed on.
    resize(static_cast<int>(e.long_arg(1)), static_cast<int>(e.long_arg(2)));
    return 0;
  });

  dw_head->On(u"constructor", [this](EventContext&) -> long {
    dw_head->engine().Modify(u"DataWindow.ReadOnly=yes");
    return 0;
  });
  // The script's result is returned to the runtime, because a 1 here keeps the list on its old
  // row. The rowfocuschanged handler below has nothing to refuse and returns 0.
  dw_head->On(u"rowfocuschanging", [this](EventContext& e) -> long {
    return dw_head_rowfocuschanging(e.long_arg(0), e.long_arg(1));
  });
  dw_head->On(u"rowfocuschanged", [this](EventContext& e) -> long {
    dw_head_rowfocuschanged(e.long_arg(0));
    return 0;
  });
  dw_head->On(u"clicked",
              [this](EventContext& e) -> long { return dw_head_clicked(e.long_arg(2)); });

  // Argument 3 names the object under the pointer. It may be null or not text, and the scripts
  // then receive an empty name.
  auto dwo_of = [](const EventContext& e) {
    const pb::Value& v = e.arg(3);
    return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
  };
  dw_content->On(u"clicked", [this, dwo_of](EventContext& e) -> long {
    dw_content_clicked(static_cast<int>(e.long_arg(0)), static_cast<int>(e.long_arg(1)),
                       e.long_arg(2), dwo_of(e));
    return 0;
  });
  // One handler serves both events. It captures the event name by value, and the view stays valid
  // after the loop because it points at a string literal.
  for (std::u16string_view event : {u"doubleclicked", u"rbuttondown"}) {
    dw_content->On(event, [this, dwo_of, event](EventContext& e) -> long {
      dw_content_passon(event, static_cast<int>(e.long_arg(0)), static_cast<int>(e.long_arg(1)),
                        e.long_arg(2), dwo_of(e));
      return 0;
    });
  }
  dw_content->On(u"rowfocuschanged", [this](EventContext& e) -> long {
    dw_content_rowfocuschanged(e.long_arg(0));
    return 0;
  });

  tab_1->On(u"selectionchanged", [this](EventContext& e) -> long {
    tab_1_selectionchanged(static_cast<int>(e.long_arg(0)), static_cast<int>(e.long_arg(1)));
    return 0;
  });
}

void ItemWindow::OpenScript() {
  tab_1->SetSelectedTab(0);

  // The bases are taken before any layout has moved the controls. resize scales from them and also
  // compares against them to decide on scroll bars, so reading them later would make an already
  // stretched size the new base.
  il_originalw_head = dw_head->Width();
  il_originalw_detail = dw_detail->Width();
  il_originalh_head = dw_head->Height();
  il_originalh_content = dw_content->Height();

  design::OpenItemFrame(*dw_head, *dw_detail, *hpb_1, design_.detail_object);

  // The store is empty here: a script must give it a DataWindow object before retrieving into it.
  id_content = std::make_unique<pb::DwEngine>();
}

void ItemWindow::CloseScript() {
  // A derived close script that still needs id_content has to use it before calling this one.
  id_content.reset();
  design::CloseItemFrame();
}

int ItemWindow::resize(int w, int h) {
  // Redraw is held back so that the many moves below are painted once, when it is switched on
  // again.
  SetRedraw(false);
  // Both brace lists are matched by position, not by name, so their order must stay in step with
  // the structures LayoutCheckFrame takes.
  LayoutCheckFrame(
      {dw_head, gb_1, gb_2, dw_detail, gb_4, hpb_1, st_1, sle_degree, cb_check, gb_3, dw_content},
      {il_originalw_head, il_originalw_detail, il_originalh_head, il_originalh_content}, w, h);
  LayoutOwnControls();
  // The lists have their final widths only now. With a base of 2007, a dw_head laid out at 1800
  // gets the horizontal scroll bar and one at 2100 loses it.
  design::ScrollWhenNarrow(*dw_head, il_originalw_head);
  design::ScrollWhenNarrow(*dw_detail, il_originalw_detail);
  SetRedraw(true);
  return 0;
}

void ItemWindow::wf_close() {
  const int selected = tab_1->SelectedTab();
  // Without a selected page there is nothing to close, so calling this twice or before the first
  // page opens does no harm.
  if (selected <= 0) return;
  if (pb::ui::TabPage* page = tab_1->Page(selected)) tab_1->CloseTab(*page);
}

long ItemWindow::dw_head_rowfocuschanging(long /*currentrow*/, long newrow) {
  // The nested move of the selected-item handling has passed the gate already.
  if (moving_row_) return 0;
  // The event's convention is the reverse of the gate's: 0 lets the row change go on and 1 stops
  // it.
  return ItemGateAllows(dw_head->engine(), newrow) ? 0 : 1;
}

void ItemWindow::dw_head_rowfocuschanged(long currentrow) {
  // Ignores an empty list's row 0 and the nested event raised by SetRow below.
  if (currentrow <= 0 || moving_row_) return;
  pb::DwEngine& head = dw_head->engine();
  // Passing row 0 addresses every row, which removes the previous highlight without having to know
  // which row had it.
  head.SelectRow(0, false);
  head.SelectRow(currentrow, true);
  // The script can be called for a row the list is not on. Called for row 5 while row 2 is
  // current, SetRow(5) raises both row events again; the flag makes the gate answer 0 and this
  // script return at once.
  if (head.GetRow() != currentrow) {
    moving_row_ = true;
    head.SetRow(currentrow);
    moving_row_ = false;
  }

  // The item is stored before wf_open runs, so a window's wf_open can already rely on the id and
  // names of the new row.
  il_menuid = ItemId(head.GetItem(currentrow, u"nameorder"));
  is_ename = TextOr(head.GetItemString(currentrow, u"ename"));
  is_cname = TextOr(head.GetItemString(currentrow, u"cname"));

  // While sle_degree is empty the script ends here: the row is marked and the item remembered, but
  // no page is opened and the caption and the findings filter stay unchanged.
  if (sle_degree->Text().empty()) return;

  pb::ui::DataWindowControl& content = *dw_content;
  content.SetRedraw(false);
  // wf_open returns nothing, so success is judged afterwards from the client's current page.
  wf_open(static_cast<int>(currentrow));
  // Only a page of this window's tab is shared: when the item's page could not be opened the
  // record list is emptied instead of showing the previous item's records under this caption.
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  // guo_tabpg_now is shared by the whole client and may hold a page of another window. The parent
  // check and the index above 0 confirm that the page still sits in this tab.
  if (page != nullptr && page->parent() == tab_1 && tab_1->IndexOf(*page) > 0) {
    // The list needs the page's own DataWindow object before sharing, as both sides must have the
    // same columns. The page stays the owner of the rows and dw_content only displays them.
    content.SetDataObject(page->dw_1->DataObject());
    page->dw_1->engine().ShareData(content.engine());
    client::gf_dwinit(content);
  } else {
    // The link is cut first; a reset while sharing would also act on the rows of the page.
    content.engine().ShareDataOff();
    content.engine().Reset();
  }
  // Needed after each switch, since a newly set object does not keep the setting made on the one
  // before it.
  content.engine().Modify(u"DataWindow.ReadOnly=yes");
  content.SetRedraw(true);

  // Built after the sharing so that the count is the new item's: three records end in "共3条", an
  // emptied list in "共0条".
  gb_3->SetText(u"【" + is_cname + u"】" + std::u16string(design_.records) + u"：共" +
                Decimal(content.engine().RowCount()) + u"条");
  pb::DwEngine& detail = dw_detail->engine();
  // The new expression replaces the previous item's filter. Rows that do not match are set aside
  // rather than deleted, so choosing another item brings its findings back without a new query.
  detail.SetFilter(u"nameorder=" + Decimal(il_menuid));
  detail.Filter();
  // Sorting comes last, so it orders the rows the filter has just let through.
  detail.SetSort(design_.finding_sort);
  detail.Sort();
}

}  // namespace quality
