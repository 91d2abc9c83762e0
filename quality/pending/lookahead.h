// Look-ahead days: element 5 of the client's gs_workparm, the number of days before a review or
// promised date within which an affair counts as due.
//
// The element is text the client keeps; it reaches SQL statements and DataWindow filters of the
// reminder and the pending-items window. So it enters them only as a whole number of 1 to 5
// ASCII digits, and always as the digits of the parsed number ("007" enters as "7"), never as
// the text itself. A null element switches every deadline condition off; any other text (empty,
// signed, with blanks, too long) leaves out only the conditions that need the number.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pb/core/value.h"

namespace quality {

class LookAhead {
 public:
  enum class State { kOff, kNotANumber, kDays };

  // Reads element 5 as the client holds it (a text, or a null).
  static LookAhead Read(const pb::Value& element5);
  static LookAhead Days(std::int32_t days);  // REQUIRES: 0 <= days <= 99999

  State state() const { return state_; }
  bool off() const { return state_ == State::kOff; }
  bool has_days() const { return state_ == State::kDays; }
  // The days in decimal digits, written from the number. REQUIRES: has_days().
  std::u16string Text() const;
  std::int32_t days() const { return days_; }

 private:
  LookAhead(State s, std::int32_t d) : state_(s), days_(d) {}
  State state_;
  std::int32_t days_;
};

}  // namespace quality
