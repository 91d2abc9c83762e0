// The one clock behind today() in SQL and in DataWindow expressions.
//
// The runtime reads the system date; tests and the dorvex command pin it, so that a run over
// seeded data gives the same answer whatever day it is.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pb/core/value.h"

namespace pb {

// Today's date: the pinned date when one is set, else the local system date.
Date Today();
// Pins today() to `date`; nullopt returns to the system clock.
void SetToday(std::optional<Date> date);

// Pins today() to `date` for its own life and then gives back what was there before (a pinned
// day or the system clock), also when a test leaves early. Guards nest; they are not meant to
// be shared between threads.
class ScopedToday {
 public:
  explicit ScopedToday(Date date);
  ~ScopedToday();
  ScopedToday(const ScopedToday&) = delete;
  ScopedToday& operator=(const ScopedToday&) = delete;

 private:
  std::int64_t previous_;
};

}  // namespace pb
