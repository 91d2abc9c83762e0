// The one clock behind today() in SQL and in DataWindow expressions.
//
// The runtime reads the system date; tests and the dorvex command pin it, so that a run over
// seeded data gives the same answer whatever day it is.
#pragma once

#include <optional>

#include "platform/pb/value.h"

namespace pb {

// Today's date: the pinned date when one is set, else the local system date.
Date Today();
// Pins today() to `date`; nullopt returns to the system clock.
void SetToday(std::optional<Date> date);

}  // namespace pb
