// Objects, event chains and liveness tokens.
//
// A chain is copied (as shared pointers) before it runs, so that a script may add or replace
// scripts of the event it runs in without invalidating the loop; a chain stops early when a
// script destroys the object.
#include "platform/pb/ui/ui_object.h"

#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_app.h"

namespace pb::ui {

std::u16string LowerName(std::u16string_view name) { return pb::Lower(name); }

const Value& EventContext::arg(std::size_t i) const {
  static const Value kNull;
  return i < args.size() ? args[i] : kNull;
}

long EventContext::long_arg(std::size_t i) const {
  const Value& v = arg(i);
  return v.is_null() ? 0 : pb::LongOf(v);
}

Object::Object(std::u16string class_name)
    : class_name_(std::move(class_name)),
      name_(class_name_),
      token_(std::make_shared<const int>(0)) {}

Object::~Object() = default;

void Object::On(std::u16string_view event, EventScript script) {
  events_[LowerName(event)].push_back(std::make_shared<const EventScript>(std::move(script)));
}

void Object::Override(std::u16string_view event, EventScript script) {
  auto& chain = events_[LowerName(event)];
  chain.clear();
  chain.push_back(std::make_shared<const EventScript>(std::move(script)));
}

bool Object::HasEvent(std::u16string_view event) const {
  auto it = events_.find(LowerName(event));
  return it != events_.end() && !it->second.empty();
}

std::optional<long> Object::TriggerEvent(std::u16string_view event, EventArgs args) {
  if (!alive()) return std::nullopt;
  auto it = events_.find(LowerName(event));
  if (it == events_.end() || it->second.empty()) return std::nullopt;
  const auto chain = it->second;  // see the note at the top
  Runtime::Busy busy(Runtime::Current());
  EventContext ctx{*this, std::span<const Value>(args), 0};
  long result = 0;
  for (const auto& script : chain) {
    result = (*script)(ctx);
    ctx.ancestor_return = result;
    if (!alive()) break;
  }
  return result;
}

int Object::PostEvent(std::u16string_view event, EventArgs args) {
  if (!alive() || !HasEvent(event)) return -1;
  Runtime::Current().Post(Ref<Object>(this), std::u16string(event), std::move(args));
  return 1;
}

}  // namespace pb::ui
