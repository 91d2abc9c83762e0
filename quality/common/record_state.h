// Record states: the `issave` column of every business table.
//
// SQL compares the states as numbers; DataWindow filters and item writes use them as the
// one-character texts, because the record views expose the numeric column as text. Both forms
// live here so that a "4" written by the check run and a "=4" in a count cannot drift apart.
#pragma once

#include <cstdint>
#include <string_view>

namespace quality {

enum class RecordState : std::int32_t {
  kSaved = 0,      // formally saved
  kTemporary = 1,  // temporarily saved
  kGenerated = 2,  // generated automatically, waiting to be completed
  kMigrated = 3,   // migrated and not modified since
  kFailed = 4,     // failed the data-quality check (set by the check run)
  kFlagged = 8,    // due or open affair (set by the pending-items scan)
};

constexpr std::int32_t Code(RecordState s) { return static_cast<std::int32_t>(s); }

// The one-character text of a state, as filters and SetItem use it ("4").
constexpr std::u16string_view Text(RecordState s) {
  switch (s) {
    case RecordState::kSaved: return u"0";
    case RecordState::kTemporary: return u"1";
    case RecordState::kGenerated: return u"2";
    case RecordState::kMigrated: return u"3";
    case RecordState::kFailed: return u"4";
    case RecordState::kFlagged: return u"8";
  }
  return u"";
}

}  // namespace quality
