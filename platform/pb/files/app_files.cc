#include "platform/pb/files/app_files.h"

namespace pb {

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path FindAbove(const std::filesystem::path& from, std::string_view relative) {
  if (from.empty()) return {};
  std::filesystem::path dir = from;
  for (int up = 0; up <= 2; ++up) {
    std::error_code ec;
    const std::filesystem::path candidate = dir / relative;
    if (std::filesystem::exists(candidate, ec)) return candidate;
    if (!dir.has_parent_path() || dir.parent_path() == dir) break;
    dir = dir.parent_path();
  }
  return {};
}

std::filesystem::path FindAppFile(std::string_view relative) {
  return FindAbove(ExecutableDir(), relative);
}

}  // namespace pb
