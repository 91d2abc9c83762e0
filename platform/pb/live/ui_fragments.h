// The drawing of a window cut into the pieces the page can replace one by one: every element
// that carries an `id` (a control, a tab page, a DataWindow ...) with its outer HTML, nested as
// in the drawing.
//
// The scanner reads the renderer's own output (ui_render.h): well-formed nested elements,
// attribute values in double quotes, text with `<` escaped. It is no general HTML parser: what
// it cannot read with certainty (an unclosed element, a closing tag that does not match, two
// elements with the same id) makes it give up, and the caller then sends the whole drawing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb::ui {

struct Fragment {
  std::string id;         // the id attribute, entities decoded
  std::size_t begin = 0;  // its outer HTML: drawing[begin, end)
  std::size_t end = 0;
  int parent = -1;        // the nearest enclosing fragment, -1 at the top
  std::vector<int> children;
  // The outer HTML with each child fragment replaced by a mark naming it: what changes here and
  // nowhere below.
  std::string skeleton;
};

struct Fragments {
  std::vector<Fragment> pieces;  // in document order: a parent before its children
  std::vector<int> top;          // the fragments no other encloses
  // The drawing with each top fragment's children replaced by marks: the window's frame (its
  // size, title bar, anything outside its controls).
  std::string frame;
};

// The fragments of `drawing`, or nullopt when it cannot be cut with certainty.
std::optional<Fragments> SplitFragments(std::string_view drawing);

}  // namespace pb::ui
