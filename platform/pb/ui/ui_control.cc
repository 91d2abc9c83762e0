// Controls: typed core properties, a bag for the rest, every write recorded.
#include "platform/pb/ui/ui_control.h"

#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_window.h"

namespace pb::ui {
namespace {

// The runtime's integer assignment: the low 16 bits, two's complement.
std::int16_t Wrap16(std::int32_t v) { return static_cast<std::int16_t>(v); }

}  // namespace

void RecordWrite(const Object& o, std::u16string_view property, const Value& value) {
  PropertyRecorder& r = Runtime::Current().recorder();
  if (!r.recording()) return;
  std::u16string_view window;
  for (const Object* p = &o; p != nullptr; p = p->parent()) {
    if (dynamic_cast<const Window*>(p) != nullptr) {
      window = p->name();
      break;
    }
  }
  r.Write(o.name(), property, value, window);
}

// --- ControlList ----------------------------------------------------------------------------

ControlList::~ControlList() = default;

Control& ControlList::Adopt(std::unique_ptr<Control> c, std::u16string name) {
  c->set_name(std::move(name));
  c->set_parent(&owner_);
  items_.push_back(std::move(c));
  return *items_.back();
}

Control* ControlList::At(int index) const {
  if (index < 1 || index > size()) return nullptr;
  return items_[static_cast<std::size_t>(index - 1)].get();
}

Control* ControlList::Find(std::u16string_view name) const {
  const std::u16string key = LowerName(name);
  for (const auto& c : items_) {
    if (c->alive() && LowerName(c->name()) == key) return c.get();
  }
  return nullptr;
}

void ControlList::ConstructAll() {
  // Indexing, not iterators: a constructor script may add controls.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Control* c = items_[i].get();
    c->ConstructChildren();
    c->TriggerEvent(u"constructor");
  }
}

void ControlList::DestroyAll() {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Control* c = items_[i].get();
    c->TriggerEvent(u"destructor");
    c->DestroyChildren();
  }
  Runtime& rt = Runtime::Current();
  for (auto& c : items_) {
    c->Invalidate();
    rt.Bury(std::move(c));
  }
  items_.clear();
}

// --- Control --------------------------------------------------------------------------------

Control::Control(std::u16string class_name) : Object(std::move(class_name)) {}
Control::~Control() = default;

void Control::SetX(std::int32_t v) {
  x_ = Wrap16(v);
  RecordWrite(*this, u"x", Value::Long(x_));
}
void Control::SetY(std::int32_t v) {
  y_ = Wrap16(v);
  RecordWrite(*this, u"y", Value::Long(y_));
}
void Control::SetWidth(std::int32_t v) {
  width_ = Wrap16(v);
  RecordWrite(*this, u"width", Value::Long(width_));
}
void Control::SetHeight(std::int32_t v) {
  height_ = Wrap16(v);
  RecordWrite(*this, u"height", Value::Long(height_));
}
void Control::SetGeometry(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  SetX(x);
  SetY(y);
  SetWidth(w);
  SetHeight(h);
}
void Control::SetVisible(bool v) {
  visible_ = v;
  RecordWrite(*this, u"visible", Value::Bool(v));
}
void Control::SetEnabled(bool v) {
  enabled_ = v;
  RecordWrite(*this, u"enabled", Value::Bool(v));
}
void Control::SetText(std::u16string_view v) {
  text_ = std::u16string(v);
  RecordWrite(*this, u"text", Value::Text(text_));
}
void Control::SetTag(std::u16string_view v) {
  tag_ = std::u16string(v);
  RecordWrite(*this, u"tag", Value::Text(tag_));
}
void Control::SetTextColor(std::int32_t v) {
  text_color_ = v;
  RecordWrite(*this, u"textcolor", Value::Long(v));
}
void Control::SetBackColor(std::int32_t v) {
  back_color_ = v;
  RecordWrite(*this, u"backcolor", Value::Long(v));
}
void Control::SetFont(const Font& f) {
  font_ = f;
  RecordWrite(*this, u"facename", Value::Text(f.face));
  RecordWrite(*this, u"textsize", Value::Long(f.size));
  RecordWrite(*this, u"weight", Value::Long(f.weight));
  RecordWrite(*this, u"fontcharset", Value::Long(f.charset));
  RecordWrite(*this, u"fontpitch", Value::Long(f.pitch));
  RecordWrite(*this, u"fontfamily", Value::Long(f.family));
}
void Control::SetTabOrder(int v) {
  tab_order_ = v;
  RecordWrite(*this, u"taborder", Value::Long(v));
}

void Control::SetProperty(std::u16string_view name, const Value& v) {
  const std::u16string key = LowerName(name);
  auto as_long = [&] { return v.is_null() ? 0 : pb::LongOf(v); };
  auto as_bool = [&] {
    if (v.is_null()) return false;
    if (v.kind() == Kind::Boolean) return v.boolean();
    return pb::LongOf(v) != 0;
  };
  if (key == u"x") return SetX(as_long());
  if (key == u"y") return SetY(as_long());
  if (key == u"width") return SetWidth(as_long());
  if (key == u"height") return SetHeight(as_long());
  if (key == u"visible") return SetVisible(as_bool());
  if (key == u"enabled") return SetEnabled(as_bool());
  if (key == u"text") return SetText(pb::StringOf(v));
  if (key == u"tag") return SetTag(pb::StringOf(v));
  if (key == u"textcolor") return SetTextColor(as_long());
  if (key == u"backcolor") return SetBackColor(as_long());
  if (key == u"taborder") return SetTabOrder(as_long());
  // A progress bar's range and position are typed members: a script that names them must
  // move the same bar that Position() reads.
  if (auto* bar = dynamic_cast<HProgressBar*>(this)) {
    if (key == u"position") return bar->SetPosition(as_long());
    if (key == u"maxposition") return bar->SetMaxPosition(as_long());
    if (key == u"minposition") return bar->SetMinPosition(as_long());
    if (key == u"setstep") return bar->SetSetStep(as_long());
  }
  bag_[key] = v;
  RecordWrite(*this, key, v);
}

Value Control::GetProperty(std::u16string_view name) const {
  const std::u16string key = LowerName(name);
  if (key == u"x") return Value::Long(x_);
  if (key == u"y") return Value::Long(y_);
  if (key == u"width") return Value::Long(width_);
  if (key == u"height") return Value::Long(height_);
  if (key == u"visible") return Value::Bool(visible_);
  if (key == u"enabled") return Value::Bool(enabled_);
  if (key == u"text") return Value::Text(text_);
  if (key == u"tag") return Value::Text(tag_);
  if (key == u"textcolor") return Value::Long(text_color_);
  if (key == u"backcolor") return Value::Long(back_color_);
  if (key == u"taborder") return Value::Long(tab_order_);
  if (const auto* bar = dynamic_cast<const HProgressBar*>(this)) {
    if (key == u"position") return Value::Long(bar->Position());
    if (key == u"maxposition") return Value::Long(bar->MaxPosition());
    if (key == u"minposition") return Value::Long(bar->MinPosition());
    if (key == u"setstep") return Value::Long(bar->SetStep());
  }
  auto it = bag_.find(key);
  return it == bag_.end() ? Value() : it->second;
}

int Control::SetRedraw(bool on) {
  redraw_ = on;
  RecordWrite(*this, u"redraw", Value::Bool(on));
  return 1;
}

int Control::SetFocus() {
  if (!alive() || !visible_ || !enabled_) return -1;
  Runtime::Current().set_focus(this);
  return 1;
}

Window* Control::GetParentWindow() const {
  for (Object* p = parent(); p != nullptr; p = p->parent()) {
    if (auto* w = dynamic_cast<Window*>(p)) return w;
  }
  return nullptr;
}

// --- kinds ----------------------------------------------------------------------------------

bool SingleLineEdit::DisplayOnly() const {
  const Value v = GetProperty(u"displayonly");
  return !v.is_null() && v.kind() == Kind::Boolean && v.boolean();
}

int SingleLineEdit::Type(std::u16string_view text) {
  if (!alive() || !Visible() || !Enabled() || DisplayOnly()) return -1;
  SetText(text);
  TriggerEvent(u"modified");
  return 1;
}

void HProgressBar::SetPosition(std::int32_t v) {
  const bool moved = v != position_;
  position_ = v;
  RecordWrite(*this, u"position", Value::Long(v));
  if (moved) Runtime::Current().Repaint();
}
void HProgressBar::SetMaxPosition(std::int32_t v) {
  max_ = v;
  RecordWrite(*this, u"maxposition", Value::Long(v));
}
void HProgressBar::SetMinPosition(std::int32_t v) {
  min_ = v;
  RecordWrite(*this, u"minposition", Value::Long(v));
}
void HProgressBar::SetSetStep(std::int32_t v) {
  step_ = v;
  RecordWrite(*this, u"setstep", Value::Long(v));
}

void LineControl::SetEnds(std::int32_t bx, std::int32_t by, std::int32_t ex, std::int32_t ey) {
  SetProperty(u"beginx", Value::Long(static_cast<std::int16_t>(bx)));
  SetProperty(u"beginy", Value::Long(static_cast<std::int16_t>(by)));
  SetProperty(u"endx", Value::Long(static_cast<std::int16_t>(ex)));
  SetProperty(u"endy", Value::Long(static_cast<std::int16_t>(ey)));
}

int PictureButton::Click() {
  if (!alive() || !Visible() || !Enabled()) return -1;
  TriggerEvent(u"clicked");
  return 1;
}

UserObject::UserObject(std::u16string class_name)
    : Control(std::move(class_name)), controls_(*this) {}
UserObject::~UserObject() = default;

}  // namespace pb::ui
