// Menus and popup menus.
#include "platform/pb/ui/ui_menu.h"

#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_control.h"
#include "platform/pb/ui/ui_window.h"

namespace pb::ui {

Menu::Menu(std::u16string class_name) : Object(std::move(class_name)) {}

Menu::~Menu() { Invalidate(); }

Menu& Menu::Adopt(std::unique_ptr<Menu> item, std::u16string name, std::u16string_view text) {
  item->set_name(std::move(name));
  item->set_parent(this);
  item->parent_menu_ = this;
  item->text_ = std::u16string(text);
  items_.push_back(std::move(item));
  return *items_.back();
}

Menu* Menu::Find(std::u16string_view name) const {
  const std::u16string key = LowerName(name);
  for (const auto& m : items_) {
    if (LowerName(m->name()) == key) return m.get();
    if (Menu* below = m->Find(name)) return below;
  }
  return nullptr;
}

void Menu::SetText(std::u16string_view t) {
  text_ = std::u16string(t);
  RecordWrite(*this, u"text", Value::Text(text_));
}
void Menu::SetEnabled(bool v) {
  enabled_ = v;
  RecordWrite(*this, u"enabled", Value::Bool(v));
}
void Menu::SetVisible(bool v) {
  visible_ = v;
  RecordWrite(*this, u"visible", Value::Bool(v));
}

Ref<Window> Menu::ParentWindow() const {
  const Menu* top = this;
  while (top->parent_menu_ != nullptr) top = top->parent_menu_;
  return top->parent_window_;
}

void Menu::SetParentWindow(Window* w) { parent_window_ = Ref<Window>(w); }

bool Menu::Clickable() const {
  for (const Menu* m = this; m != nullptr; m = m->parent_menu_) {
    // The top menu itself is never shown as an item: only items count.
    if (m->parent_menu_ == nullptr) break;
    if (!m->enabled_ || !m->visible_) return false;
  }
  return alive();
}

int Menu::Click() {
  if (!Clickable()) return -1;
  TriggerEvent(u"clicked");
  return 1;
}

int Menu::PopMenu(int x, int y) {
  Runtime& rt = Runtime::Current();
  RecordWrite(*this, u"popmenu",
              Value::Text(pb::StringOf(Value::Long(x)) + u"," + pb::StringOf(Value::Long(y))));
  if (std::optional<std::u16string> choice = rt.TakeMenuChoice()) {
    if (Menu* item = Find(*choice)) item->Click();
  } else if (rt.menu_person()) {
    if (Menu* item = rt.menu_person()(*this, x, y)) item->Click();
  }
  return 1;
}

void Menu::Destroy() {
  if (!alive()) return;
  TriggerEvent(u"destroy");
  for (auto& m : items_) m->Destroy();
  Invalidate();
}

}  // namespace pb::ui
