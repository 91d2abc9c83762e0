// The scripted user's ready-made actions.
#include "platform/pb/ui/ui_user.h"

#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_tab.h"

namespace pb::ui {
namespace {

Control* FindIn(const ControlList& list, const std::u16string& key);

Control* FindBelow(const Control& c, const std::u16string& key) {
  if (auto* uo = dynamic_cast<const UserObject*>(&c)) return FindIn(uo->controls(), key);
  if (auto* tab = dynamic_cast<const Tab*>(&c)) {
    for (int i = 1; i <= tab->PageCount(); ++i) {
      const TabPage* p = tab->Page(i);
      if (LowerName(p->name()) == key) return const_cast<TabPage*>(p);
      if (Control* found = FindIn(p->controls(), key)) return found;
    }
  }
  return nullptr;
}

Control* FindIn(const ControlList& list, const std::u16string& key) {
  for (const auto& c : list.all()) {
    if (!c->alive()) continue;
    if (LowerName(c->name()) == key) return c.get();
    if (Control* found = FindBelow(*c, key)) return found;
  }
  return nullptr;
}

void Note(std::u16string line) { Runtime::Current().NoteUser(std::move(line)); }

}  // namespace

Control* FindControl(const Window& w, std::u16string_view name) {
  return FindIn(w.controls(), LowerName(name));
}

namespace user {

ResponseAction Click(std::u16string button) {
  return [button](Window& w) {
    auto* b = dynamic_cast<PictureButton*>(FindControl(w, button));
    if (b == nullptr) return Note(u"no button " + button);
    Note(u"click " + button);
    b->Click();
  };
}

ResponseAction Type(std::u16string edit, std::u16string text) {
  return [edit, text](Window& w) {
    auto* e = dynamic_cast<SingleLineEdit*>(FindControl(w, edit));
    if (e == nullptr) return Note(u"no edit " + edit);
    Note(u"type " + edit + u" " + text);
    e->Type(text);
  };
}

ResponseAction Choose(std::u16string dw, long row, std::u16string column, std::u16string data) {
  return [dw, row, column, data](Window& w) {
    auto* d = dynamic_cast<DataWindowControl*>(FindControl(w, dw));
    if (d == nullptr) return Note(u"no datawindow " + dw);
    Note(u"choose " + dw + u" row " + pb::StringOf(Value::Long(static_cast<int>(row))) + u" " +
         column + u" " + data);
    d->Type(row, std::u16string_view(column), data);
  };
}

ResponseAction CloseFromTitleBar() {
  return [](Window& w) {
    Note(u"close " + w.name() + u" from its title bar");
    w.CloseFromTitleBar();
  };
}

ResponseAction Steps(std::vector<ResponseAction> steps) {
  return [steps](Window& w) {
    Ref<Window> alive(&w);
    for (const ResponseAction& step : steps) {
      if (!IsValid(alive) || !w.IsOpen()) return;
      step(w);
    }
  };
}

}  // namespace user
}  // namespace pb::ui
