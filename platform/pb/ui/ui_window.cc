// Windows and the runtime's open and close functions.
#include "platform/pb/ui/ui_window.h"

#include <algorithm>

#include "platform/pb/core/strings.h"

namespace pb::ui {

Window::Window(std::u16string class_name, WindowType type)
    : Object(std::move(class_name)), controls_(*this), type_(type) {}

Window::~Window() = default;

void Window::SetType(WindowType t) {
  type_ = t;
  RecordWrite(*this, u"windowtype", Value::Long(static_cast<int>(t)));
}
void Window::SetState(WindowState s) {
  state_ = s;
  RecordWrite(*this, u"windowstate", Value::Long(static_cast<int>(s)));
}
void Window::SetTitle(std::u16string_view t) {
  title_ = std::u16string(t);
  RecordWrite(*this, u"title", Value::Text(title_));
}
void Window::SetX(std::int32_t v) {
  x_ = static_cast<std::int16_t>(v);
  RecordWrite(*this, u"x", Value::Long(x_));
}
void Window::SetY(std::int32_t v) {
  y_ = static_cast<std::int16_t>(v);
  RecordWrite(*this, u"y", Value::Long(y_));
}
void Window::SetWidth(std::int32_t v) {
  width_ = static_cast<std::int16_t>(v);
  RecordWrite(*this, u"width", Value::Long(width_));
}
void Window::SetHeight(std::int32_t v) {
  height_ = static_cast<std::int16_t>(v);
  RecordWrite(*this, u"height", Value::Long(height_));
}
void Window::SetVisible(bool v) {
  visible_ = v;
  RecordWrite(*this, u"visible", Value::Bool(v));
}

void Window::SetProperty(std::u16string_view name, const Value& v) {
  const std::u16string key = LowerName(name);
  const std::int32_t n = v.is_null() ? 0 : pb::LongOf(v);
  if (key == u"x") return SetX(n);
  if (key == u"y") return SetY(n);
  if (key == u"width") return SetWidth(n);
  if (key == u"height") return SetHeight(n);
  if (key == u"title") return SetTitle(pb::StringOf(v));
  if (key == u"visible") {
    return SetVisible(!v.is_null() && (v.kind() == Kind::Boolean ? v.boolean() : n != 0));
  }
  bag_[key] = v;
  RecordWrite(*this, key, v);
}

Value Window::GetProperty(std::u16string_view name) const {
  const std::u16string key = LowerName(name);
  if (key == u"x") return Value::Long(x_);
  if (key == u"y") return Value::Long(y_);
  if (key == u"width") return Value::Long(width_);
  if (key == u"height") return Value::Long(height_);
  if (key == u"title") return Value::Text(title_);
  if (key == u"visible") return Value::Bool(visible_);
  if (key == u"windowtype") return Value::Long(static_cast<int>(type_));
  if (key == u"windowstate") return Value::Long(static_cast<int>(state_));
  auto it = bag_.find(key);
  return it == bag_.end() ? Value() : it->second;
}

int Window::SetRedraw(bool on) {
  redraw_ = on;
  RecordWrite(*this, u"redraw", Value::Bool(on));
  return 1;
}

int Window::Resize(std::int32_t w, std::int32_t h) {
  SetWidth(w);
  SetHeight(h);
  TriggerEvent(u"resize", {Value::Long(0), Value::Long(width_), Value::Long(height_)});
  return 1;
}

Ref<Window> Window::GetActiveSheet() const {
  if (type_ != WindowType::MDI && type_ != WindowType::MDIHelp) return {};
  for (auto it = sheets_.rbegin(); it != sheets_.rend(); ++it) {
    if (it->IsValid() && (*it)->IsOpen()) return *it;
  }
  return {};
}

int Window::Activate() {
  Window* frame = frame_.get();
  if (!IsOpen() || frame == nullptr) return -1;
  auto& s = frame->sheets_;
  s.erase(std::remove_if(s.begin(), s.end(), [&](const Ref<Window>& r) { return r.Is(this); }),
          s.end());
  s.push_back(Ref<Window>(this));
  TriggerEvent(u"activate");
  return 1;
}

int Window::UserResize(std::int32_t w, std::int32_t h, int sizetype) {
  if (!IsOpen()) return -1;
  SetWidth(w);
  SetHeight(h);
  TriggerEvent(u"resize", {Value::Long(sizetype), Value::Long(width_), Value::Long(height_)});
  return 1;
}

int Window::CloseFromTitleBar() { return Close(*this); }

// --- open and close -------------------------------------------------------------------------

Window& OpenWindow(std::unique_ptr<Window> owned, const Parm* parm, Window* frame) {
  Runtime& rt = Runtime::Current();
  Runtime::Busy busy(rt);
  if (parm != nullptr) parm->StoreIn(rt.message());
  Window& w = rt.Adopt(std::move(owned));
  w.open_ = true;
  if (frame != nullptr && frame->IsOpen()) {
    w.frame_ = Ref<Window>(frame);
    frame->sheets_.push_back(Ref<Window>(&w));
  }
  w.TriggerEvent(u"create");
  if (w.IsOpen()) w.controls_.ConstructAll();
  if (w.IsOpen()) w.TriggerEvent(u"open");
  if (w.IsOpen()) {
    w.TriggerEvent(u"resize", {Value::Long(0), Value::Long(w.width_), Value::Long(w.height_)});
  }
  if (w.type_ == WindowType::Response && w.IsOpen()) {
    rt.RunModal(w);
  }
  return w;
}

Ref<Window> Open(std::u16string_view class_name) {
  std::unique_ptr<Object> o = Runtime::Current().Create(class_name);
  auto* w = dynamic_cast<Window*>(o.get());
  if (w == nullptr) return {};
  o.release();
  return Ref<Window>(&OpenWindow(std::unique_ptr<Window>(w)));
}

Ref<Window> OpenWithParm(std::u16string_view class_name, const Parm& parm) {
  std::unique_ptr<Object> o = Runtime::Current().Create(class_name);
  auto* w = dynamic_cast<Window*>(o.get());
  if (w == nullptr) return {};
  o.release();
  return Ref<Window>(&OpenWindow(std::unique_ptr<Window>(w), &parm));
}

int Close(Window& w) {
  if (!w.IsOpen() || w.closing_) return -1;
  w.closing_ = true;
  // Newest first, as a frame's sheets go when the frame closes; each Close takes its sheet out
  // of the list, so the loop walks a copy.
  const std::vector<Ref<Window>> sheets = w.sheets_;
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
    if (Window* s = it->get()) Close(*s);
  }
  w.TriggerEvent(u"close");
  w.TriggerEvent(u"destroy");
  w.controls_.DestroyAll();
  if (Window* frame = w.frame_.get()) {
    auto& s = frame->sheets_;
    s.erase(std::remove_if(s.begin(), s.end(), [&](const Ref<Window>& r) { return r.Is(&w); }),
            s.end());
  }
  w.open_ = false;
  Runtime& rt = Runtime::Current();
  std::unique_ptr<Window> mine = rt.Release(w);
  w.Invalidate();
  if (mine) rt.Bury(std::move(mine));
  return 1;
}

int CloseWithReturn(Window& w, const Parm& value) {
  if (!w.IsOpen() || w.closing_) return -1;
  value.StoreIn(Runtime::Current().message());
  return Close(w);
}

}  // namespace pb::ui
