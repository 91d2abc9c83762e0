// Pinned settings: a small map under a mutex, consulted before the environment.
#include "platform/win32/setting.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace win32 {
namespace {

// Pins live in one process-wide map, and a lookup falls through to getenv only after the lock is
// released. ReadSetting returns a copy, so a later PinSetting does not change a value already
// handed out.
struct Pins {
  std::mutex mu;
  std::map<std::string, std::string> values;
};

// Built on first use, so it is ready even for a call made during another file's static
// initialisation.
Pins& ThePins() {
  static Pins p;
  return p;
}

}  // namespace

std::optional<std::string> ReadSetting(const std::string& name) {
  {
    Pins& p = ThePins();
    std::lock_guard lock(p.mu);
    auto it = p.values.find(name);
    if (it != p.values.end()) return it->second;
  }
  const char* env = std::getenv(name.c_str());
  if (env == nullptr) return std::nullopt;
  return std::string(env);
}

void PinSetting(const std::string& name, std::optional<std::string> value) {
  Pins& p = ThePins();
  std::lock_guard lock(p.mu);
  if (value) {
    p.values[name] = std::move(*value);
  } else {
    p.values.erase(name);
  }
}

}  // namespace win32
