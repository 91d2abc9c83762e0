// --html FILE (see html_page.h). The page is written whole to a file beside FILE and then
// renamed over it, so that a reader never sees half a page.
#include "app/dorvex/html_page.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/pb/render/ui_render.h"

namespace dorvex_cli {

std::string WriteWindowPage(const pb::ui::Window& w, const std::string& path) {
  const std::string page = pb::ui::RenderPage(w);
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + path + ": " + std::strerror(errno);
    out.write(page.data(), std::streamsize(page.size()));
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return "cannot write " + path;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    return "cannot write " + path + ": " + ec.message();
  }
  return "";
}

}  // namespace dorvex_cli
