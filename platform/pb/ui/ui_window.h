// Windows: their controls, their life (create, constructor, open, resize, close, destroy), the
// runtime's Open / OpenWithParm / OpenSheet / Close / CloseWithReturn, response windows run
// modally with the scripted user, and frames with sheets (GetActiveSheet).
//
// Opening runs, in this order: the parameter into the Message object; the window's "create"
// event (where a window class may build its controls, unless its C++ constructor did); the
// controls' "constructor" events in Control[] order; "open"; then "resize" with sizetype 0 and
// the window's width and height, as the window is shown. Closing runs "close", then "destroy",
// then the controls' "destructor" events, and invalidates the window and every control; a
// frame closes its sheets (the one activated last first) before itself. Close events cannot refuse.
//
// A response window (WindowType::Response) is modal: Open returns only once it has closed.
// While it is open, posted events run, then the scripted user's queued action for its class
// (Runtime::QueueResponse) acts inside it; a window the action leaves open (or that has no
// action) is closed from its title bar. Closing from the title bar leaves the Message object
// as it was, so the opener reads the parameter it opened the window with; CloseWithReturn
// stores its value there first.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_control.h"
#include "platform/pb/ui/ui_object.h"

namespace pb::ui {

// The runtime's codes.
enum class WindowType { Main = 0, Child = 1, Popup = 2, Response = 3, MDI = 4, MDIHelp = 5 };
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

class Window : public Object {
 public:
  explicit Window(std::u16string class_name, WindowType type = WindowType::Main);
  ~Window() override;

  ControlList& controls() { return controls_; }
  const ControlList& controls() const { return controls_; }
  template <class T>
  T* Find(std::u16string_view name) const {
    return controls_.Find<T>(name);
  }

  // --- properties (every write recorded) ----------------------------------------------------
  WindowType Type() const { return type_; }
  void SetType(WindowType t);
  WindowState State() const { return state_; }
  void SetState(WindowState s);
  const std::u16string& Title() const { return title_; }
  void SetTitle(std::u16string_view t);
  std::int16_t X() const { return x_; }
  std::int16_t Y() const { return y_; }
  std::int16_t Width() const { return width_; }
  std::int16_t Height() const { return height_; }
  void SetX(std::int32_t v);
  void SetY(std::int32_t v);
  void SetWidth(std::int32_t v);
  void SetHeight(std::int32_t v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // Anything else by name (titlebar, controlmenu, border, backcolor, icon ...); a name never
  // written reads as null.
  void SetProperty(std::u16string_view name, const Value& v);
  Value GetProperty(std::u16string_view name) const;
  int SetRedraw(bool on);

  // The built-in Resize: sets width and height and raises "resize" (sizetype 0). A window
  // class whose own function takes its place overrides it. Returns 1.
  virtual int Resize(std::int32_t w, std::int32_t h);

  // --- life ---------------------------------------------------------------------------------
  // Open and not yet closed.
  bool IsOpen() const { return open_ && alive(); }

  // --- frames and sheets --------------------------------------------------------------------
  // The active sheet of a frame: the sheet activated last of those still open; invalid when
  // the window is no frame or has no sheet.
  Ref<Window> GetActiveSheet() const;
  // The frame of a sheet (invalid for other windows).
  Ref<Window> ParentWindow() const { return frame_; }
  // The user activates this sheet; raises "activate". -1 when it is no open sheet.
  int Activate();

  // --- the user -----------------------------------------------------------------------------
  // The user drags the window to a new size: width and height set, "resize" raised with
  // `sizetype`, `w`, `h`. 1, or -1 when the window is not open.
  int UserResize(std::int32_t w, std::int32_t h, int sizetype = 0);
  // The user closes the window from its title bar (close box). 1 or -1.
  int CloseFromTitleBar();
  // Where the pointer was at the user's last pointing action, in units from the window's top
  // left; 0, 0 until one is known. Scripts pop menus there: PopMenu(PointerX(), PointerY()).
  int PointerX() const { return pointer_x_; }
  int PointerY() const { return pointer_y_; }
  void SetPointer(int x, int y) {
    pointer_x_ = x;
    pointer_y_ = y;
  }

 private:
  friend Window& OpenWindow(std::unique_ptr<Window> w, const Parm* parm, Window* frame);
  friend int Close(Window& w);
  friend int CloseWithReturn(Window& w, const Parm& value);

  ControlList controls_;
  WindowType type_;
  WindowState state_ = WindowState::Normal;
  std::u16string title_;
  std::int16_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  int pointer_x_ = 0, pointer_y_ = 0;
  bool visible_ = true;
  bool redraw_ = true;
  bool open_ = false;
  bool closing_ = false;
  std::map<std::u16string, Value> bag_;
  Ref<Window> frame_;
  std::vector<Ref<Window>> sheets_;  // activation order, last active at the end
};

// Opens `w` as described at the top; `parm` (may be null) goes into the Message object first;
// a non-null `frame` opens it as a sheet of that frame. Returns the window, which for a
// response window has already closed again (check IsOpen / a Ref before using it).
Window& OpenWindow(std::unique_ptr<Window> w, const Parm* parm = nullptr,
                   Window* frame = nullptr);

template <class W, class... A>
Ref<W> Open(A&&... args) {
  return Ref<W>(static_cast<W*>(&OpenWindow(std::make_unique<W>(std::forward<A>(args)...))));
}
template <class W, class... A>
Ref<W> OpenWithParm(const Parm& parm, A&&... args) {
  return Ref<W>(
      static_cast<W*>(&OpenWindow(std::make_unique<W>(std::forward<A>(args)...), &parm)));
}
template <class W, class... A>
Ref<W> OpenSheet(Window& frame, A&&... args) {
  return Ref<W>(
      static_cast<W*>(&OpenWindow(std::make_unique<W>(std::forward<A>(args)...), nullptr, &frame)));
}
// By class name through the runtime's registry: an invalid reference when the class is not
// registered or is no window.
Ref<Window> Open(std::u16string_view class_name);
Ref<Window> OpenWithParm(std::u16string_view class_name, const Parm& parm);

// 1, or -1 when the window is not open (or already closing).
int Close(Window& w);
int CloseWithReturn(Window& w, const Parm& value);

}  // namespace pb::ui
