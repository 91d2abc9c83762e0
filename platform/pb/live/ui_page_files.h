// The page of dorvex ui, compiled in from the files in ui_page/: plain HTML, CSS and JavaScript.
#pragma once

#include <string_view>

namespace pb::ui {

struct PageFile {
  std::string_view path;  // "/", "/page.js", "/page.css"
  std::string_view type;  // its Content-Type
  std::string_view body;
};

// The file served at `path`, or nullptr.
const PageFile* FindPageFile(std::string_view path);

}  // namespace pb::ui
