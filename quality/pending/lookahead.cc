// Look-ahead days (see lookahead.h).
#include "quality/pending/lookahead.h"

#include <cassert>

#include "platform/pb/core/strings.h"

namespace quality {

LookAhead LookAhead::Read(const pb::Value& element5) {
  if (element5.is_null()) return LookAhead(State::kOff, 0);
  if (element5.kind() != pb::Kind::Text) return LookAhead(State::kNotANumber, 0);
  const std::u16string& t = element5.text();
  // At most five digits keeps the value within 99999, so the sum below cannot overflow and the
  // result meets the range that Days asserts.
  if (t.empty() || t.size() > 5) return LookAhead(State::kNotANumber, 0);
  std::int32_t days = 0;
  for (char16_t c : t) {
    if (c < u'0' || c > u'9') return LookAhead(State::kNotANumber, 0);
    // "007" runs through 0, 0 and 7, so the leading zeros are gone before Text writes the number.
    days = days * 10 + (c - u'0');
  }
  return LookAhead(State::kDays, days);
}

LookAhead LookAhead::Days(std::int32_t days) {
  assert(days >= 0 && days <= 99999);
  return LookAhead(State::kDays, days);
}

std::u16string LookAhead::Text() const {
  assert(has_days());
  return pb::StringOf(pb::Value::Long(days_));
}

}  // namespace quality
