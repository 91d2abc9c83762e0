// Name-norm checks. The two checks share one walk; they differ only in whether the enumeration
// comma is on the list of forbidden marks. The list is small and fixed, so a switch lets the
// compiler turn it into a few range compares; ordinary Chinese characters (U+3400 onward, below
// the full-width forms) fall through it quickly.
#include "quality/validators/namenorm.h"

#include <cassert>

namespace quality {
namespace {

constexpr char16_t kEnumerationComma = u'\u3001';  // 、

// The forbidden marks other than the enumeration comma.
bool IsForbiddenMark(char16_t c) {
  switch (c) {
    case u'\uFF01':  // ！
    case u'\uFFE5':  // ￥
    case u'\u2026':  // …
    case u'\u2014':  // —
    case u'\uFF08':  // （
    case u'\uFF09':  // ）
    case u'\uFF1A':  // ：
    case u'\uFF1B':  // ；
    case u'\u300A':  // 《
    case u'\u300B':  // 》
    case u'\uFF0C':  // ，
    case u'\u3002':  // 。
    case u'\uFF1F':  // ？
    case u'\u2019':  // ’
    case u'\u201C':  // “
    case u'\u2018':  // ‘
    case u'\u201D':  // ”
      return true;
    default:
      return false;
  }
}

bool BreaksNorm(std::u16string_view name, bool comma_allowed) {
  for (const char16_t c : name) {
    if (c < 128) return true;
    // No mark lies below U+2014 or among the ideographs U+3400..U+FF00, where nearly every
    // unit of a real name falls.
    if (c < 0x2014 || (c >= 0x3400 && c <= 0xFF00)) continue;
    if (IsForbiddenMark(c)) return true;
    if (c == kEnumerationComma && !comma_allowed) return true;
  }
  return false;
}

}  // namespace

bool gf_namenorm_check(std::u16string_view as_name) { return BreaksNorm(as_name, false); }

bool gf_namenorm_check_m(std::u16string_view as_name) { return BreaksNorm(as_name, true); }

bool gf_namenorm_check(const pb::Value& as_name) {
  assert(as_name.kind() == pb::Kind::Text);
  if (as_name.is_null()) return false;
  return gf_namenorm_check(std::u16string_view(as_name.text()));
}

bool gf_namenorm_check_m(const pb::Value& as_name) {
  assert(as_name.kind() == pb::Kind::Text);
  if (as_name.is_null()) return false;
  return gf_namenorm_check_m(std::u16string_view(as_name.text()));
}

}  // namespace quality
