// Toolbar status adjustment (see toolbar_status.h), written with the runtime's own string
// functions so that short and null texts behave exactly as the windows' scripts would.
#include "quality/common/toolbar_status.h"

#include "platform/pb/core/strings.h"

namespace quality {

pb::Value AdjustToolbarStatus(const pb::Value& status, bool holds_factor5) {
  if (status.is_null() || status.kind() != pb::Kind::Text) return pb::Value::Null();
  std::u16string s = status.text();
  for (int pos : {3, 5, 8}) s = pb::Replace(s, pos, 1, u"1");
  if (!holds_factor5 && pb::Mid(s, 4, 1) == u"0") s = pb::Replace(s, 4, 1, u"1");
  return pb::Value::Text(std::move(s));
}

}  // namespace quality
