// The runtime: queues, services and ownership of open windows.
#include "platform/pb/ui/ui_app.h"

#include <algorithm>

#include "platform/pb/ui/ui_window.h"

namespace pb::ui {
namespace {

Runtime*& CurrentSlot() {
  thread_local Runtime* current = nullptr;
  return current;
}

}  // namespace

void Parm::StoreIn(MessageObject& m) const {
  switch (kind) {
    case Kind::Text:
      m.StringParm = value;
      break;
    case Kind::Number:
      m.DoubleParm = value.is_null() ? 0 : value.AsDouble();
      break;
    case Kind::Object:
      m.PowerObjectParm = object;
      break;
  }
}

Runtime::Runtime() = default;

Runtime::~Runtime() {
  // Windows close as the application ends: their scripts still see a working runtime.
  Runtime* previous = CurrentSlot();
  CurrentSlot() = this;
  while (!windows_.empty()) {
    Window* w = windows_.back().get();
    if (!w->IsOpen() || Close(*w) != 1) {
      // Close did not take it out of the list (closed already, or closing): drop it here.
      if (!windows_.empty() && windows_.back().get() == w) {
        graveyard_.push_back(std::move(windows_.back()));
        windows_.pop_back();
      }
    }
  }
  posted_.clear();
  graveyard_.clear();
  CurrentSlot() = previous;
}

Runtime& Runtime::Current() {
  Runtime*& slot = CurrentSlot();
  if (slot == nullptr) {
    static thread_local Runtime default_runtime;
    slot = &default_runtime;
  }
  return *slot;
}

void Runtime::Post(Ref<Object> target, std::u16string event, EventArgs args) {
  posted_.push_back({std::move(target), std::move(event), std::move(args)});
}

int Runtime::RunPosted(int limit) {
  int ran = 0;
  while (!posted_.empty() && ran < limit) {
    Posted p = std::move(posted_.front());
    posted_.pop_front();
    if (Object* o = p.target.get()) {
      o->TriggerEvent(p.event, std::move(p.args));
      ++ran;
    }
  }
  return ran;
}

int Runtime::RunPostedUntilIdle(int limit) {
  int ran;
  {
    Busy busy(*this);
    ran = RunPosted(limit);
  }
  if (depth_ == 0) graveyard_.clear();
  return ran;
}

void Runtime::RunModal(Window& w) {
  Busy busy(*this);
  RunPosted(1'000'000);
  if (w.IsOpen()) {
    if (std::optional<ResponseAction> act = TakeResponse(w.ClassName())) {
      (*act)(w);
    } else if (modal_loop_) {
      modal_loop_(w);
    }
  }
  RunPosted(1'000'000);
  if (w.IsOpen()) {
    NoteUser(u"left " + w.name() + u" open: closed from its title bar");
    w.CloseFromTitleBar();
  }
}

void Runtime::Bury(std::unique_ptr<Object> dead) {
  if (dead) graveyard_.push_back(std::move(dead));
}

int Runtime::SetPointer(int pointer) {
  const int previous = pointer_;
  pointer_ = pointer;
  if (recorder_.recording()) recorder_.Write(u"", u"pointer", Value::Long(pointer));
  return previous;
}

Window& Runtime::Adopt(std::unique_ptr<Window> w) {
  windows_.push_back(std::move(w));
  return *windows_.back();
}

std::unique_ptr<Window> Runtime::Release(Window& w) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const std::unique_ptr<Window>& p) { return p.get() == &w; });
  if (it == windows_.end()) return nullptr;
  std::unique_ptr<Window> out = std::move(*it);
  windows_.erase(it);
  return out;
}

std::vector<Window*> Runtime::windows() const {
  std::vector<Window*> out;
  for (const auto& w : windows_) {
    if (w->IsOpen()) out.push_back(w.get());
  }
  return out;
}

void Runtime::RegisterClass(std::u16string_view name, Factory factory) {
  classes_[LowerName(name)] = std::move(factory);
}

std::unique_ptr<Object> Runtime::Create(std::u16string_view name) const {
  auto it = classes_.find(LowerName(name));
  if (it == classes_.end() || !it->second) return nullptr;
  return it->second();
}

void Runtime::QueueResponse(std::u16string_view class_name, ResponseAction action) {
  responses_.emplace_back(LowerName(class_name), std::move(action));
}

std::optional<ResponseAction> Runtime::TakeResponse(std::u16string_view class_name) {
  const std::u16string key = LowerName(class_name);
  for (auto it = responses_.begin(); it != responses_.end(); ++it) {
    if (it->first.empty() || it->first == key) {
      ResponseAction a = std::move(it->second);
      responses_.erase(it);
      return a;
    }
  }
  return std::nullopt;
}

std::optional<std::u16string> Runtime::TakeMenuChoice() {
  if (menu_choices_.empty()) return std::nullopt;
  std::u16string c = std::move(menu_choices_.front());
  menu_choices_.pop_front();
  return c;
}

ScopedRuntime::ScopedRuntime() : runtime_(std::make_unique<Runtime>()), previous_(CurrentSlot()) {
  CurrentSlot() = runtime_.get();
}

ScopedRuntime::~ScopedRuntime() {
  runtime_.reset();
  CurrentSlot() = previous_;
}

}  // namespace pb::ui
