// Controls of windows and user objects, and the ordered list that holds them.
//
// A control has the properties the library's scripts set and read: position and size as the
// runtime's 16-bit integers (a 32-bit result assigned to them wraps, as the runtime's integer
// assignment does; nothing is clamped), visibility, enabled state, text, tag, colours and font.
// Properties without a typed accessor live in a property bag under their lower-case name
// ("hscrollbar", "displayonly", "fillcolor"); SetProperty/GetProperty reach both kinds by name.
// Every write goes to the runtime's property recorder.
//
// The kinds are the ones the library's windows create: static text, single-line edit, group
// box, horizontal progress bar, rectangle, line, picture button, user object (and so tab
// pages); the tab control and the DataWindow control have headers of their own. A control is
// owned by the ControlList of its window or user object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/ui/ui_object.h"

namespace pb::ui {

class Window;
class Control;

// Records a property write of `o` on the current runtime's recorder.
void RecordWrite(const Object& o, std::u16string_view property, const Value& value);

// The controls of a window or user object in creation order (the runtime's Control[]).
class ControlList {
 public:
  explicit ControlList(Object& owner) : owner_(owner) {}
  ~ControlList();
  ControlList(const ControlList&) = delete;
  ControlList& operator=(const ControlList&) = delete;

  // Creates a control of type T (constructor arguments `args`), names it, makes the owner its
  // parent and appends it. The reference stays valid as long as the owner holds the control.
  template <class T, class... A>
  T& Add(std::u16string name, A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    Adopt(std::move(c), std::move(name));
    return ref;
  }
  Control& Adopt(std::unique_ptr<Control> c, std::u16string name);

  int size() const { return static_cast<int>(items_.size()); }
  // Control[index], counting from 1; nullptr out of range.
  Control* At(int index) const;
  const std::vector<std::unique_ptr<Control>>& all() const { return items_; }
  // The control of this list named `name` (any case), or nullptr; controls inside user
  // objects are not searched.
  Control* Find(std::u16string_view name) const;
  template <class T>
  T* Find(std::u16string_view name) const {
    return dynamic_cast<T*>(Find(name));
  }

  // Constructor events in list order; a user object's own controls before the user object.
  void ConstructAll();
  // Destructor events in list order, then every control invalidated and handed to the runtime.
  void DestroyAll();

 private:
  Object& owner_;
  std::vector<std::unique_ptr<Control>> items_;
};

struct Font {
  std::u16string face = u"宋体";
  int size = 9;       // points
  int weight = 400;   // 400 normal, 700 bold
  int charset = 0;    // 0 ANSI, 134 GB2312
  int pitch = 2;      // 2 variable
  int family = 2;     // 2 Swiss
};

class Control : public Object {
 public:
  explicit Control(std::u16string class_name);
  ~Control() override;

  std::int16_t X() const { return x_; }
  std::int16_t Y() const { return y_; }
  std::int16_t Width() const { return width_; }
  std::int16_t Height() const { return height_; }
  void SetX(std::int32_t v);
  void SetY(std::int32_t v);
  void SetWidth(std::int32_t v);
  void SetHeight(std::int32_t v);
  // Sets x, y, width, height in that order (four writes).
  void SetGeometry(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

  bool Visible() const { return visible_; }
  bool Enabled() const { return enabled_; }
  void SetVisible(bool v);
  void SetEnabled(bool v);
  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string_view v);
  const std::u16string& Tag() const { return tag_; }
  void SetTag(std::u16string_view v);
  std::int32_t TextColor() const { return text_color_; }
  std::int32_t BackColor() const { return back_color_; }
  void SetTextColor(std::int32_t v);
  void SetBackColor(std::int32_t v);
  const Font& font() const { return font_; }
  // Writes facename, textsize, weight, fontcharset, fontpitch, fontfamily.
  void SetFont(const Font& f);
  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int v);

  // Any property by name (any case); unknown names go to the property bag. A read of a name
  // never written gives a null.
  void SetProperty(std::u16string_view name, const Value& v);
  Value GetProperty(std::u16string_view name) const;

  // SetRedraw: recorded as "redraw"; returns 1.
  virtual int SetRedraw(bool on);
  bool redraw() const { return redraw_; }
  // Gives this control the focus (the runtime's focus); returns 1, or -1 when it is invisible
  // or disabled.
  int SetFocus();

  // The window this control belongs to, through its user objects; nullptr when none.
  Window* GetParentWindow() const;

  // Controls that hold objects of their own (user objects, tab pages) construct and destroy
  // them through these; ControlList calls them around the control's own event.
  virtual void ConstructChildren() {}
  virtual void DestroyChildren() {}

 private:
  std::int16_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true, enabled_ = true, redraw_ = true;
  std::u16string text_, tag_;
  std::int32_t text_color_ = 33554432, back_color_ = 67108864;
  Font font_;
  int tab_order_ = 0;
  std::map<std::u16string, Value> bag_;
};

class StaticText : public Control {
 public:
  StaticText() : Control(u"statictext") {}
};

class GroupBox : public Control {
 public:
  GroupBox() : Control(u"groupbox") {}
};

class SingleLineEdit : public Control {
 public:
  SingleLineEdit() : Control(u"singlelineedit") {}
  bool DisplayOnly() const;
  // The user types `text`: refused (-1) when the edit is disabled, invisible or display only;
  // otherwise the text is replaced and "modified" is triggered. 1.
  int Type(std::u16string_view text);
};

class HProgressBar : public Control {
 public:
  HProgressBar() : Control(u"hprogressbar") {}
  std::int32_t Position() const { return position_; }
  std::int32_t MaxPosition() const { return max_; }
  std::int32_t MinPosition() const { return min_; }
  // Stored as written, not clamped to the range: the bar draws clamped, scripts read back
  // what they wrote.
  void SetPosition(std::int32_t v);
  void SetMaxPosition(std::int32_t v);
  void SetMinPosition(std::int32_t v);
  std::int32_t SetStep() const { return step_; }
  void SetSetStep(std::int32_t v);

 private:
  std::int32_t position_ = 0, max_ = 100, min_ = 0, step_ = 10;
};

class RectangleControl : public Control {
 public:
  RectangleControl() : Control(u"rectangle") {}
};

// A line from (BeginX, BeginY) to (EndX, EndY), kept in the property bag as "beginx" ...
class LineControl : public Control {
 public:
  LineControl() : Control(u"line") {}
  void SetEnds(std::int32_t bx, std::int32_t by, std::int32_t ex, std::int32_t ey);
};

// A picture button. Client classes derive from it (their clicked script added in their
// constructor runs before the one a window adds to its instance).
class PictureButton : public Control {
 public:
  explicit PictureButton(std::u16string class_name = u"picturebutton")
      : Control(std::move(class_name)) {}
  // The user clicks: nothing when the button is invisible or disabled (-1), otherwise its
  // clicked chain runs (1).
  int Click();
};

// A visual user object: a control with controls of its own.
class UserObject : public Control {
 public:
  explicit UserObject(std::u16string class_name = u"userobject");
  ~UserObject() override;
  ControlList& controls() { return controls_; }
  const ControlList& controls() const { return controls_; }
  void ConstructChildren() override { controls_.ConstructAll(); }
  void DestroyChildren() override { controls_.DestroyAll(); }

 private:
  ControlList controls_;
};

}  // namespace pb::ui
