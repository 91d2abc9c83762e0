// Telephone check. The client states the rule as the unanchored pattern "[^0-9\转呼、]", which
// matches as soon as one unit lies outside the set; the direct scan below gives the same answer
// without compiling a pattern on every call (tests hold it against the runtime's matcher).
#include "quality/validators/phone.h"

#include <cassert>

namespace quality {

bool gf_phone_check(std::u16string_view as_phone) {
  for (const char16_t c : as_phone) {
    const bool allowed = (c >= u'0' && c <= u'9') || c == u'\u8F6C' /* 转 */ ||
                         c == u'\u547C' /* 呼 */ || c == u'\u3001' /* 、 */;
    if (!allowed) return true;
  }
  return false;
}

pb::Value gf_phone_check(const pb::Value& as_phone) {
  assert(as_phone.kind() == pb::Kind::Text);
  if (as_phone.is_null()) return pb::Value::Null(pb::Kind::Boolean);
  return pb::Value::Bool(gf_phone_check(std::u16string_view(as_phone.text())));
}

}  // namespace quality
