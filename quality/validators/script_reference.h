// The five validators written a second time in the plainest way, one step per rule, over the
// runtime's own string functions (Pos, Left, Mid, Asc, Match, IsDate). Slow on purpose: tests,
// fuzzers and the benchmark hold the fast implementations against these, so that a faster
// validator that answers differently on any text is caught.
//
// Test and benchmark use only; not part of the library's surface.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/pb/core/strings.h"

namespace quality::script_reference {

// Leftmost blank removed, then again on the shortened text, until none is left. Run as a loop
// (the script recurses once per blank).
inline std::u16string ReplaceBlank(std::u16string ls_xm) {
  for (;;) {
    const std::int32_t li_find = pb::Pos(ls_xm, u" ", 1);
    if (li_find <= 0) return ls_xm;
    ls_xm = pb::Left(ls_xm, li_find - 1) + u"" + pb::Mid(ls_xm, li_find + 1);
  }
}

inline constexpr std::array<std::u16string_view, 18> kMarks = {
    u"！", u"￥", u"…", u"—", u"（", u"）", u"、", u"：", u"；",
    u"《", u"》", u"，", u"。", u"？", u"’", u"“", u"‘", u"”"};

inline bool NameNormCheck(std::u16string_view as_name, bool skip_comma) {
  const std::int32_t n = pb::Len(as_name);
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::u16string ls_char = pb::Mid(as_name, i, 1);
    if (pb::Asc(ls_char) < 128) return true;
    for (const std::u16string_view mark : kMarks) {
      if (skip_comma && mark == u"、") continue;
      if (ls_char == mark) return true;
    }
  }
  return false;
}

inline bool PhoneCheck(std::u16string_view as_phone) {
  return pb::Match(as_phone, u"[^0-9\\转呼、]");
}

inline bool SfzhCheck(std::u16string_view as_sfzh) {
  const std::int32_t len = pb::Len(as_sfzh);
  std::u16string ls_date;
  if (len == 15) {
    ls_date = u"19" + pb::Right(pb::Left(as_sfzh, 8), 2) + u"/" +
              pb::Right(pb::Left(as_sfzh, 10), 2) + u"/" + pb::Right(pb::Left(as_sfzh, 12), 2);
    if (!pb::IsDate(ls_date)) return true;
    if (!pb::Match(as_sfzh,
                   u"^[0-9*][0-9*][0-9*][0-9*][0-9*][0-9*][0-9][0-9][01][0-9][0-3][0-9]"
                   u"[0-9*][0-9*][0-9*]$")) {
      return true;
    }
    return false;
  }
  if (len == 18) {
    ls_date = pb::Right(pb::Left(as_sfzh, 10), 4) + u"/" + pb::Right(pb::Left(as_sfzh, 12), 2) +
              u"/" + pb::Right(pb::Left(as_sfzh, 14), 2);
    if (!pb::IsDate(ls_date)) return true;
    if (!pb::Match(as_sfzh,
                   u"^[0-9*][0-9*][0-9*][0-9*][0-9*][0-9*][12][890][0-9][0-9][01][0-9][0-3][0-9]"
                   u"[0-9*][0-9*][0-9*][0-9X*]$")) {
      return true;
    }
    return false;
  }
  return true;
}

}  // namespace quality::script_reference
