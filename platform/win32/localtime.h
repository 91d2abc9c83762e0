// GetLocalTime over localtime_r, with a pin so that tests can fix the moment.
#pragma once

#include <optional>

#include "platform/win32/types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;  // 1..12
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

void GetLocalTime(SYSTEMTIME* out);

namespace win32 {
// Pins GetLocalTime to `t`; nullopt returns to the system clock.
void PinLocalTime(std::optional<SYSTEMTIME> t);
}  // namespace win32
