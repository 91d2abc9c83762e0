// The property-write recorder: an append-only log, filtered on demand.
#include "platform/pb/ui/ui_recorder.h"

#include "platform/pb/core/strings.h"

namespace pb::ui {

void PropertyRecorder::Write(std::u16string_view object, std::u16string_view property,
                             Value value, std::u16string_view window) {
  if (!on_) return;
  writes_.push_back({std::u16string(object), std::u16string(window), std::u16string(property),
                     std::move(value)});
}

void PropertyRecorder::Call(std::u16string_view object, std::u16string_view function,
                            std::initializer_list<Value> args) {
  if (!on_) return;
  std::u16string joined;
  for (const Value& a : args) {
    if (!joined.empty()) joined += u',';
    joined += StringOf(a);
  }
  Write(object, function, Value::Text(std::move(joined)));
}

std::vector<PropertyWrite> PropertyRecorder::Of(std::u16string_view object,
                                                std::u16string_view property) const {
  std::vector<PropertyWrite> out;
  for (const PropertyWrite& w : writes_) {
    if (!object.empty() && w.object != object) continue;
    if (!property.empty() && w.property != property) continue;
    out.push_back(w);
  }
  return out;
}

std::u16string PropertyRecorder::Transcript() const {
  std::u16string out;
  for (const PropertyWrite& w : writes_) {
    out += w.object;
    out += u'.';
    out += w.property;
    out += u'=';
    out += StringOf(w.value);
    out += u'\n';
  }
  return out;
}

}  // namespace pb::ui
