// The registry of DataWindow objects: definitions looked up by name without regard to case.
//
// The library registers its own objects from definition texts compiled into it; the client's
// record views are loaded from the client's directory, one "<name>.dwo" file per object. A name
// asked for is only ever a key of the registry, never a path: lookups cannot reach a file that
// was not loaded. Loading a directory reports every file it could not read and keeps the rest.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/dw/dw_def.h"

namespace pb {

class DwRegistry {
 public:
  DwRegistry() = default;
  DwRegistry(const DwRegistry&) = delete;
  DwRegistry& operator=(const DwRegistry&) = delete;

  // Reads a definition text and registers it under its own name, replacing an object of the
  // same name. Returns "" or the error text ("line N: message").
  std::u16string RegisterText(std::string_view utf8_text);
  void Register(DwDefinition def);

  // Registers every "*.dwo" file directly inside `dir` (not below it). Returns the number of
  // objects registered; each file that fails to read adds "file: line N: message" to *errors.
  // Each object read passes through `prepare` (when given) before it is registered.
  int LoadDirectory(const std::string& dir, std::vector<std::u16string>* errors = nullptr,
                    const std::function<void(DwDefinition&)>& prepare = nullptr);

  // The object named `name` (any case), or nullptr. The pointer stays valid until the object is
  // replaced or the registry is destroyed.
  const DwDefinition* Find(std::u16string_view name) const;
  std::size_t size() const { return objects_.size(); }

  // The process-wide registry that controls and data stores use by default.
  static DwRegistry& Global();

 private:
  std::map<std::u16string, DwDefinition> objects_;  // keyed by the lower-case name
};

}  // namespace pb
