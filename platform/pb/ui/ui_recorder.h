// The property-write recorder: every property a script writes on a window, control, menu or tab
// page (and SetRedraw, SetPointer, and calls that stand-ins choose to log, such as toolbar
// switches), in the order written.
//
// Tests check layouts and toolbar calls against it; nothing in the model reads it back. It is
// off until Start(), so that a long run of the command keeps nothing it will not show.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/value.h"

namespace pb::ui {

struct PropertyWrite {
  std::u16string object;    // the instance name ("dw_head"; "" for the application)
  std::u16string window;    // the name of the window it belongs to (a window: its own; else "")
  std::u16string property;  // lower case ("x", "height", "redraw", "pointer", "uf_setenabled")
  Value value;              // the value as stored (a 16-bit size already wrapped)
};

class PropertyRecorder {
 public:
  void Start() { on_ = true; }
  void Stop() { on_ = false; }
  bool recording() const { return on_; }
  void Clear() { writes_.clear(); }

  // Appends a write while recording; otherwise does nothing.
  void Write(std::u16string_view object, std::u16string_view property, Value value,
             std::u16string_view window = u"");
  // A call a stand-in logs among the writes (a toolbar switch): the function's name as the
  // property and its arguments, as String() writes them, joined by "," as a text value:
  // ("dw_tool", "uf_setenabled", "p_close,true").
  void Call(std::u16string_view object, std::u16string_view function,
            std::initializer_list<Value> args);

  const std::vector<PropertyWrite>& writes() const { return writes_; }
  // The writes of one object, or of one property of every object ("" matches all).
  std::vector<PropertyWrite> Of(std::u16string_view object,
                                std::u16string_view property = u"") const;
  // "object.property=value" per write, one per line, values as String() writes them: a compact
  // form for tests that compare whole sequences.
  std::u16string Transcript() const;

 private:
  bool on_ = false;
  std::vector<PropertyWrite> writes_;
};

}  // namespace pb::ui
