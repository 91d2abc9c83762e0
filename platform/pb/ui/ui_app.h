// The runtime of the headless window model: the event loop's posted-event queue, the Message
// object, the message-box service, the property recorder, the mouse pointer, the focus, the
// open windows, the classes that can be opened by name, and the scripted user who answers
// response windows and popup menus.
//
// One runtime is current per thread. Tests install a fresh one with ScopedRuntime so that
// nothing leaks from one test to the next; the dorvex command uses the default one. Scripts
// run to completion; posted events wait until RunPostedUntilIdle(), the model's "return to the
// message loop", which the command pump, the tests and every modal loop call.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "platform/pb/ui/ui_object.h"
#include "platform/pb/ui/ui_recorder.h"

namespace pb::ui {

class Window;
class Menu;

// The runtime's Message object, as far as windows pass values through it.
struct MessageObject {
  Value StringParm = Value::Text(u"");
  double DoubleParm = 0;
  Ref<Object> PowerObjectParm;
};

// A parameter of OpenWithParm, OpenTabWithParm or CloseWithReturn: a text lands in
// StringParm, a number in DoubleParm, an object in PowerObjectParm.
struct Parm {
  enum class Kind { Text, Number, Object };
  Parm(std::u16string text) : kind(Kind::Text), value(Value::Text(std::move(text))) {}  // NOLINT
  Parm(const char16_t* text) : kind(Kind::Text), value(Value::Text(text)) {}            // NOLINT
  Parm(double number) : kind(Kind::Number), value(Value::Number(number)) {}             // NOLINT
  Parm(int number) : kind(Kind::Number), value(Value::Number(number)) {}                // NOLINT
  // A script's value: a text (null included) goes to StringParm, anything else to DoubleParm
  // (a null number as 0).
  explicit Parm(Value v)
      : kind(v.kind() == pb::Kind::Text ? Kind::Text : Kind::Number), value(std::move(v)) {}
  Parm(Object* object) : kind(Kind::Object), object(object) {}                          // NOLINT
  // Stores the parameter in the Message object as the runtime does.
  void StoreIn(MessageObject& m) const;

  Kind kind;
  Value value;
  Ref<Object> object;
};

// What the scripted user does inside a response window while it is open: choose entries,
// click buttons, close it from its title bar. A window still open when the action returns is
// closed from its title bar, as a user who gives up would.
using ResponseAction = std::function<void(Window&)>;

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();

  // --- posted events ------------------------------------------------------------------------
  void Post(Ref<Object> target, std::u16string event, EventArgs args);
  // Runs posted events in the order posted, including those posted meanwhile, until none is
  // left or `limit` have run; events of objects destroyed since are dropped. Then frees the
  // memory of destroyed objects. Returns the number run.
  int RunPostedUntilIdle(int limit = 1'000'000);
  std::size_t posted_count() const { return posted_.size(); }

  // --- lifetime -----------------------------------------------------------------------------
  // Takes an invalidated object's memory until the next idle step.
  void Bury(std::unique_ptr<Object> dead);
  // Held while a script or an Open runs: memory is freed only when nothing is running.
  class Busy {
   public:
    explicit Busy(Runtime& rt) : rt_(rt) { ++rt_.depth_; }
    ~Busy() { --rt_.depth_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    Runtime& rt_;
  };
  int depth() const { return depth_; }
  // The modal loop of an open response window (see ui_window.h).
  void RunModal(Window& w);
  // The person's modal loop: when set, a response window for which the scripted user has no
  // queued action is handed to it after the posted events have run; it returns once the
  // window has closed (or gives up, and the window is closed from its title bar).
  void SetModalLoop(std::function<void(Window&)> loop) { modal_loop_ = std::move(loop); }
  // The person's popup menus: when set, a popup menu for which the scripted user has no queued
  // choice is handed to it with the position it popped at; it returns the item the person
  // picked, or nullptr when the person dismissed the menu.
  using MenuPerson = std::function<Menu*(Menu& menu, int x, int y)>;
  void SetMenuPerson(MenuPerson person) { menu_person_ = std::move(person); }
  const MenuPerson& menu_person() const { return menu_person_; }
  // Something a person watches while a script runs (a progress bar) was drawn anew: the
  // display, when one is set, may show it before the script returns.
  void SetRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }
  void Repaint() {
    if (repaint_) repaint_();
  }

  // --- services -----------------------------------------------------------------------------
  MessageObject& message() { return message_; }
  MessageBoxService& message_boxes() { return boxes_; }
  PropertyRecorder& recorder() { return recorder_; }

  // SetPointer: returns the previous pointer; recorded as ("", "pointer", value).
  int SetPointer(int pointer);
  int pointer() const { return pointer_; }

  // The object that has the focus (invalid when none).
  Ref<Object> focus() const { return focus_; }
  void set_focus(Object* o) { focus_ = Ref<Object>(o); }

  // --- windows ------------------------------------------------------------------------------
  // Takes an opened window; returns it.
  Window& Adopt(std::unique_ptr<Window> w);
  // Hands back the memory of a closed window (to be buried).
  std::unique_ptr<Window> Release(Window& w);
  // Open windows, oldest first.
  std::vector<Window*> windows() const;

  // --- classes by name ----------------------------------------------------------------------
  using Factory = std::function<std::unique_ptr<Object>()>;
  // Registers (or replaces) a class; names compare without regard to case.
  void RegisterClass(std::u16string_view name, Factory factory);
  // A new object of the class, or nullptr when no such class is registered.
  std::unique_ptr<Object> Create(std::u16string_view name) const;

  // --- the scripted user --------------------------------------------------------------------
  // An action for the next response window of class `class_name` ("" matches any class).
  void QueueResponse(std::u16string_view class_name, ResponseAction action);
  std::optional<ResponseAction> TakeResponse(std::u16string_view class_name);
  // The item (by name) the user picks in the next popup menu; "" picks nothing.
  void QueueMenuChoice(std::u16string item_name) { menu_choices_.push_back(std::move(item_name)); }
  std::optional<std::u16string> TakeMenuChoice();
  // What the scripted user did, one line per step (see ui_user.h); a window the user left
  // open is noted as closed from its title bar.
  void NoteUser(std::u16string line) { user_log_.push_back(std::move(line)); }
  const std::vector<std::u16string>& user_log() const { return user_log_; }

 private:
  struct Posted {
    Ref<Object> target;
    std::u16string event;
    EventArgs args;
  };

  int RunPosted(int limit);

  int depth_ = 0;
  std::deque<Posted> posted_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<std::unique_ptr<Window>> windows_;
  MessageObject message_;
  MessageBoxService boxes_;
  PropertyRecorder recorder_;
  int pointer_ = 0;
  Ref<Object> focus_;
  std::map<std::u16string, Factory> classes_;
  std::deque<std::pair<std::u16string, ResponseAction>> responses_;
  std::deque<std::u16string> menu_choices_;
  std::vector<std::u16string> user_log_;
  std::function<void(Window&)> modal_loop_;
  MenuPerson menu_person_;
  std::function<void()> repaint_;
};

// Installs a fresh runtime as the current one for its lifetime (tests). Windows still open
// when it ends are closed, their scripts running: what those scripts use must outlive it.
class ScopedRuntime {
 public:
  ScopedRuntime();
  ~ScopedRuntime();
  ScopedRuntime(const ScopedRuntime&) = delete;
  ScopedRuntime& operator=(const ScopedRuntime&) = delete;
  Runtime* operator->() { return runtime_.get(); }
  Runtime& operator*() { return *runtime_; }

 private:
  std::unique_ptr<Runtime> runtime_;
  Runtime* previous_;
};

// The runtime's global functions on the current runtime.
inline MessageObject& Message() { return Runtime::Current().message(); }
inline int SetPointer(int pointer) { return Runtime::Current().SetPointer(pointer); }
inline int RunPostedUntilIdle() { return Runtime::Current().RunPostedUntilIdle(); }

}  // namespace pb::ui
