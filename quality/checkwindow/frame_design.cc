// The item windows' design helpers (see the header).
#include "quality/checkwindow/frame_design.h"

#include "platform/client/ui/w_main.h"
#include "quality/views/library_views.h"

namespace quality::design {

void EnsureLibraryViews() {
  // The initialiser of a function-local static runs once, so repeated calls register the views a
  // single time; the comma expression only supplies a value to store.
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
  // Zero or a negative tab_order leaves the control's tab order untouched.
  if (tab_order > 0) c.SetTabOrder(tab_order);
}

pb::ui::Font FontOf(int size, int charset) {
  pb::ui::Font f;
  f.size = size;
  f.charset = charset;
  return f;
}

// The box joins the control list c, and the pointer returned refers to that same control, not to a
// copy.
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
  // Without a main window there is no toolbar to set, so the call does nothing. Buttons missing
  // from calls are not touched.
  if (frame == nullptr) return;
  for (const auto& [button, enabled] : calls) frame->dw_tool->uf_setenabled(button, enabled);
}

}  // namespace quality::design
