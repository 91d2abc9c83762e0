// The base of every object of the headless window model: a class name, an instance name, a
// parent, events addressed by name, and a liveness token behind weak references.
//
// Events are chains of scripts. A class adds its script with On(); a descendant class, or the
// instance a window creates, adds its own with On() again, and the chain runs ancestor first,
// each script seeing the result of the one before as `ancestor_return`; the chain's result is
// the last script's. Override() replaces the chain (a descendant that does not extend). Names
// are compared without regard to ASCII case, as the runtime does.
//
// An object that is destroyed (window closed, page closed, control destroyed) is invalidated at
// once: every Ref to it reads as not valid and events sent to it do nothing. Its memory is kept
// until the runtime next runs idle (Runtime::RunPostedUntilIdle), so that a script that closes
// its own window may go on to its end without touching freed memory.
#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/value.h"

namespace pb::ui {

class Object;

// A weak reference: valid while the object lives. Copyable; converts to a reference of a base
// class implicitly and to a derived class through As<>().
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object);  // NOLINT: a reference is made from any object pointer (null: invalid)
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.ptr_), token_(other.token_) {}

  bool IsValid() const { return ptr_ != nullptr && !token_.expired(); }
  // The object, or nullptr when the reference is not valid.
  T* get() const { return IsValid() ? ptr_ : nullptr; }
  // REQUIRES: IsValid().
  T* operator->() const {
    assert(IsValid());
    return get();
  }
  T& operator*() const {
    assert(IsValid());
    return *get();
  }
  explicit operator bool() const { return IsValid(); }
  // The same object seen as a U, or an invalid reference when it is no U.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }
  bool Is(const Object* o) const { return IsValid() && static_cast<const Object*>(ptr_) == o; }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::weak_ptr<const int> token_;
};

template <class T>
bool IsValid(const Ref<T>& r) {
  return r.IsValid();
}

// What a script receives: the object whose event runs, the arguments (a missing argument
// reads as a null) and the result of the ancestor's script (0 when there is none).
struct EventContext {
  Object& self;
  std::span<const Value> args;
  long ancestor_return = 0;

  const Value& arg(std::size_t i) const;
  // The argument as a long (0 when missing or null).
  long long_arg(std::size_t i) const;
};

using EventScript = std::function<long(EventContext&)>;
using EventArgs = std::vector<Value>;

class Object {
 public:
  explicit Object(std::u16string class_name);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // The class (ClassName()), e.g. "w_dorvex" or "uo_button"; fixed at construction.
  const std::u16string& ClassName() const { return class_name_; }
  // The instance name ("dw_head"); for windows the class name unless set otherwise.
  const std::u16string& name() const { return name_; }
  void set_name(std::u16string name) { name_ = std::move(name); }
  // The object this one belongs to (a control's window or page), or nullptr.
  Object* parent() const { return parent_; }
  void set_parent(Object* parent) { parent_ = parent; }

  // --- events -------------------------------------------------------------------------------
  void On(std::u16string_view event, EventScript script);
  void Override(std::u16string_view event, EventScript script);
  bool HasEvent(std::u16string_view event) const;
  // Runs the event's chain now. nullopt when the object has no such event or is no longer
  // valid (no fault: the caller reads a null answer).
  std::optional<long> TriggerEvent(std::u16string_view event, EventArgs args = {});
  // Queues the event for the runtime's next idle step (after the current script returns).
  // 1 queued; -1 when the object has no such event or is no longer valid.
  int PostEvent(std::u16string_view event, EventArgs args = {});

  // --- lifetime -----------------------------------------------------------------------------
  bool alive() const { return token_ != nullptr; }
  // Makes every Ref to this object invalid; idempotent. Owners call it when they destroy the
  // object (before they hand its memory to the runtime).
  void Invalidate() { token_.reset(); }

 private:
  template <class T>
  friend class Ref;

  std::u16string class_name_;
  std::u16string name_;
  Object* parent_ = nullptr;
  std::shared_ptr<const int> token_;
  std::map<std::u16string, std::vector<std::shared_ptr<const EventScript>>> events_;
};

template <class T>
Ref<T>::Ref(T* object) : ptr_(object) {
  if (object != nullptr) token_ = static_cast<const Object*>(object)->token_;
}

// ASCII lower case, the key under which names are compared.
std::u16string LowerName(std::u16string_view name);

}  // namespace pb::ui
