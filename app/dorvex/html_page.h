// --html FILE of dorvex check and dorvex pending: the window as it stands at the end of the
// run, drawn as one HTML page (platform/pb/render/ui_render.h) and written to FILE.
#pragma once

#include <string>

#include "platform/pb/ui/ui_window.h"

namespace dorvex_cli {

// Writes the page of `w` to `path` (replacing the file). "" on success, else what went wrong,
// naming the file.
std::string WriteWindowPage(const pb::ui::Window& w, const std::string& path);

}  // namespace dorvex_cli
