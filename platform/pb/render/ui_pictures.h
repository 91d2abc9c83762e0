// The pictures of the installation that picture buttons name by file (PictureName), as the
// renderer draws them: inline SVG of a fixed size, so that a page still fetches nothing.
//
// A program's installation registers its pictures once, process-wide, before windows are drawn;
// names match as the platform's file names do: in any case, with \ and / alike.
#pragma once

#include <string>
#include <string_view>

namespace pb::ui {

struct Picture {
  int width = 0, height = 0;  // pixels
  std::string svg;            // the children of an <svg> element of that size
};

// Registers (or replaces) the picture for `file`.
void RegisterPicture(std::u16string_view file, Picture picture);
// The picture registered for `file`, or nullptr.
const Picture* FindPicture(std::u16string_view file);

}  // namespace pb::ui
