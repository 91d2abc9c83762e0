// Machine settings that Windows would answer from the system (the Windows directory, the
// version) and that Linux has no source for.
//
// Each setting is read from an environment variable, so that a host process configures a
// dlopen'ed library that carries its own copy of this code; tests of code linked into the test
// program may instead pin a value in-process, which wins over the environment.
#pragma once

#include <optional>
#include <string>

namespace win32 {

// The in-process value if one is pinned, else the environment variable `name`, else nullopt.
std::optional<std::string> ReadSetting(const std::string& name);

// Pins `name` to `value` for this process; nullopt removes the pin (the environment counts
// again). An empty string is a value (distinct from unset).
void PinSetting(const std::string& name, std::optional<std::string> value);

// The settings used by this layer.
inline constexpr const char* kSettingsRoot = "DORVEX_SETTINGS_ROOT";      // Windows directory
inline constexpr const char* kWindowsVersion = "DORVEX_WINDOWS_VERSION";  // "major.minor[.build]"

}  // namespace win32
