// The item windows' design helpers (see the header).
#include "quality/frame/frame_design.h"

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "quality/views/library_views.h"

namespace quality::design {

void EnsureLibraryViews() {
  // The static's initialiser runs on the first call only. The comma expression drops the result of
  // RegisterLibraryViews and gives the static a value to hold, so later calls register nothing.
  static const bool registered = (RegisterLibraryViews(), true);
  (void)registered;
}

void SetItemWindow(pb::ui::Window& w) {
  using pb::Value;
  w.SetWidth(3465);
  w.SetHeight(2060);
  w.SetProperty(u"border", Value::Bool(false));
  w.SetProperty(u"titlebar", Value::Bool(false));
  w.SetProperty(u"controlmenu", Value::Bool(false));
  w.SetTitle(u"");
  w.SetState(pb::ui::WindowState::Maximized);
  w.SetProperty(u"backcolor", Value::Long(67108864));
}

void Geometry(pb::ui::Control& c, int x, int y, int w, int h, int tab_order) {
  c.SetGeometry(x, y, w, h);
  // With tab_order 0 the control's tab order is not written at all, so calling this again with 0
  // does not undo an earlier value.
  if (tab_order > 0) c.SetTabOrder(tab_order);
}

pb::ui::Font FontOf(int size, int charset) {
  pb::ui::Font f;
  f.size = size;
  f.charset = charset;
  return f;
}

pb::ui::GroupBox* AddGroupBox(pb::ui::ControlList& c, std::u16string name, std::u16string_view text,
                              int x, int y, int w, int h, int tab_order) {
  pb::ui::GroupBox& g = c.Add<pb::ui::GroupBox>(std::move(name));
  g.SetText(text);
  Geometry(g, x, y, w, h, tab_order);
  g.SetBackColor(67108864);
  g.SetFont(FontOf(9, 0));
  return &g;
}

void SetToolbar(std::initializer_list<std::pair<std::u16string_view, bool>> calls) {
  client::w_main* frame = client::MainWindow();
  if (frame == nullptr) return;
  for (const auto& [button, enabled] : calls) frame->dw_tool->uf_setenabled(button, enabled);
}

void OpenItemFrame(pb::ui::DataWindowControl& dw_head, pb::ui::DataWindowControl& dw_detail,
                   pb::ui::HProgressBar& hpb_1, std::u16string_view detail_object) {
  // dw_detail serves as a temporary loader for the menu rows. Redraw stays off until its own view
  // is in place, so that the menu never shows in the findings list.
  dw_detail.SetRedraw(false);
  pb::DwEngine& detail = dw_detail.engine();
  dw_detail.SetDataObject(u"d_dorvex");
  detail.SetTransObject(&client::sqlca);
  // The count doubles as the last row of the block copied into dw_head below.
  const long n = detail.Retrieve();
  // A failed or empty menu query leaves no block to copy: the item list stays empty.
  if (n > 0) dw_head.engine().CopyBlock(detail, 1, 1, n, 8, 1, 1);
  // Setting the new object discards the menu rows, so this must come after the copy. The read-only
  // setting belongs to the object, so it has to follow this call.
  dw_detail.SetDataObject(detail_object);
  detail.Modify(u"DataWindow.ReadOnly=yes");
  dw_detail.SetRedraw(true);

  hpb_1.SetPosition(0);
  // Read only after the copy: 12 items copied give a maximum of 12, and an empty list gives 0.
  hpb_1.SetMaxPosition(static_cast<std::int32_t>(dw_head.engine().RowCount()));

  SetToolbar({{u"p_retrieve", false},
              {u"p_add", false},
              {u"p_modify", false},
              {u"p_del", false},
              {u"p_setshow", false},
              {u"p_preview", false},
              {u"p_sorter", false},
              {u"p_filter", false},
              {u"p_close", true}});
}

void CloseItemFrame() {
  // While a record page is still current the toolbar belongs to that page, so it restores its own
  // buttons and the blanket disabling below is skipped.
  if (client::guo_tabpg_now.IsValid()) {
    client::guo_tabpg_now->TriggerEvent(u"ue_refreshtab");
    return;
  }
  SetToolbar({{u"p_preview", false},
              {u"p_retrieve", false},
              {u"p_add", false},
              {u"p_del", false},
              {u"p_setshow", false},
              {u"p_filter", false},
              {u"p_sorter", false},
              {u"p_modify", false}});
}

void ScrollWhenNarrow(pb::ui::DataWindowControl& list, std::int32_t design_width) {
  // The comparison is strict: for a design width of 2007, a width of 2006 turns both settings on
  // and 2007 turns them off.
  const bool narrow = list.Width() < design_width;
  list.SetProperty(u"hscrollbar", pb::Value::Bool(narrow));
  list.SetProperty(u"hsplitscroll", pb::Value::Bool(narrow));
}

}  // namespace quality::design
