// Blank removal. The client's original formulation removes the leftmost blank and starts over on
// the shortened text, one step per blank; the result of that repetition is exactly "every U+0020
// gone, everything else in order", which one forward pass produces without the quadratic copying
// or the depth that grows with the number of blanks.
#include "quality/validators/blank.h"

#include <cassert>

namespace quality {

std::u16string f_replace_blank(std::u16string_view ls_xm) {
  std::u16string ls_new;
  ls_new.reserve(ls_xm.size());
  for (const char16_t c : ls_xm) {
    if (c != u' ') ls_new.push_back(c);
  }
  return ls_new;
}

pb::Value f_replace_blank(const pb::Value& ls_xm) {
  assert(ls_xm.kind() == pb::Kind::Text);
  if (ls_xm.is_null()) return pb::Value::Null(pb::Kind::Text);
  return pb::Value::Text(f_replace_blank(std::u16string_view(ls_xm.text())));
}

}  // namespace quality
