// Menus: a tree of items with text, enabled and visible flags and a clicked event, the window
// they belong to (ParentWindow), and PopMenu answered by the scripted user.
//
// A menu object is owned by whoever creates it (the runtime's create/destroy of a menu is a
// std::unique_ptr here); its items are owned by their parent item, in the order appended
// (the runtime's Item[]). Creating a menu runs no event; Destroy() runs "destroy" on the menu
// and then on its items, top-down in Item[] order, and invalidates them. The C++ destructor
// only invalidates (a derived menu's scripts must not run once the derived part is gone): the
// owner calls Destroy() where the runtime would destroy the menu.
//
// ParentWindow is the window the menu was attached to (SetParentWindow on the top menu); an
// item reads its top menu's. PopMenu records the pop and then lets the user pick: the next
// choice queued with Runtime::QueueMenuChoice names an item of the popped menu (any depth);
// that item is clicked when it and every item above it are enabled and visible. With no choice
// queued, a person's menu hook (Runtime::SetMenuPerson) picks instead, when one is set;
// otherwise the user dismisses the menu.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/ui/ui_object.h"

namespace pb::ui {

class Window;

class Menu : public Object {
 public:
  explicit Menu(std::u16string class_name = u"menu");
  ~Menu() override;

  // Appends an item (an object of type T, constructed from `args`) named `name` with `text`;
  // the reference lives as long as this menu holds it.
  template <class T = Menu, class... A>
  T& Append(std::u16string name, std::u16string_view text, A&&... args) {
    auto m = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *m;
    Adopt(std::move(m), std::move(name), text);
    return ref;
  }
  Menu& Adopt(std::unique_ptr<Menu> item, std::u16string name, std::u16string_view text);

  const std::vector<std::unique_ptr<Menu>>& Item() const { return items_; }
  // The item named `name` (any case) at any depth below this one, or nullptr.
  Menu* Find(std::u16string_view name) const;
  Menu* parent_menu() const { return parent_menu_; }

  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string_view t);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);

  // The window of the top menu (invalid when none was set or it has closed).
  Ref<Window> ParentWindow() const;
  void SetParentWindow(Window* w);

  // The user clicks the item: -1 (and nothing runs) unless it and every item above it are
  // enabled and visible; otherwise its clicked chain runs and the result is 1.
  int Click();
  // Pops this item's submenu up at (x, y): recorded as ("name", "popmenu", "x,y"); the user
  // then picks as described at the top. Returns 1.
  int PopMenu(int x, int y);

  // Runs "destroy" top-down and invalidates the whole tree; once.
  void Destroy();

 private:
  bool Clickable() const;

  std::vector<std::unique_ptr<Menu>> items_;
  Menu* parent_menu_ = nullptr;
  std::u16string text_;
  bool enabled_ = true;
  bool visible_ = true;
  Ref<Window> parent_window_;
};

}  // namespace pb::ui
