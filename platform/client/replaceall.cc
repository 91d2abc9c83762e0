// gf_replaceall (see replaceall.h). One pass over the text with a moving search start: the
// output is built once, so a text with many quotes costs linear time, not one copy per quote.
#include "platform/client/replaceall.h"

namespace client {

std::u16string gf_replaceall(std::u16string_view text, std::u16string_view old,
                             std::u16string_view with) {
  if (old.empty()) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(old); at != std::u16string_view::npos;
       at = text.find(old, from)) {
    out.append(text.substr(from, at - from));
    out.append(with);
    from = at + old.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace client
