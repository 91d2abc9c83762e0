// Test fixture pieces shared by the probe's tests: a temporary settings root with the two
// settings files, pinned as the Windows directory, and the web-service double on a free port.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/broadband/web_service.h"
#include "platform/win32/setting.h"

class SettingsRoot {
 public:
  SettingsRoot() {
    static int serial = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("dorvex_probe_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::create_directories(root_ / "sysconfig");
    win32::PinSetting(win32::kSettingsRoot, root_.string());
  }
  ~SettingsRoot() {
    win32::PinSetting(win32::kSettingsRoot, std::nullopt);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  SettingsRoot(const SettingsRoot&) = delete;
  SettingsRoot& operator=(const SettingsRoot&) = delete;

  // Writes `text` to `relative` (a '/' path under the root).
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(root_ / relative, std::ios::binary | std::ios::trunc) << text;
  }
  void Remove(const std::string& relative) const {
    std::error_code ec;
    std::filesystem::remove(root_ / relative, ec);
  }
  // sys.ini with the address prefix and the probe's own section lines (`probe_lines`).
  void WriteSysIni(const std::string& prefix, const std::string& probe_lines = "") const {
    Write("sysconfig/sys.ini",
          "[t_url]\r\nCGI_URL_HEADER=" + prefix + "\r\n[t_probe]\r\n" + probe_lines);
  }
  std::string path() const { return root_.string(); }

 private:
  std::filesystem::path root_;
};
