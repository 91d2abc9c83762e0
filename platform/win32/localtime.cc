// Local time: the pin when set, else the system clock in the process's time zone.
#include "platform/win32/localtime.h"

#include <sys/time.h>

#include <ctime>
#include <mutex>

namespace {
// A pin is copied in and out whole under g_mu, so a reader never sees half of a new one, and it is
// returned without conversion. The clock path runs after the lock is released.
std::mutex g_mu;
std::optional<SYSTEMTIME> g_pin;
}  // namespace

void GetLocalTime(SYSTEMTIME* out) {
  if (out == nullptr) return;
  {
    std::lock_guard lock(g_mu);
    if (g_pin) {
      *out = *g_pin;
      return;
    }
  }
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &tm);
  // tm counts years from 1900 and months from 0: a tm_year of 124 gives 2024 and a tm_mon of 0
  // gives 1.
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  out->wSecond = static_cast<WORD>(tm.tm_sec);
  out->wMilliseconds = static_cast<WORD>(tv.tv_usec / 1000);
}

namespace win32 {
void PinLocalTime(std::optional<SYSTEMTIME> t) {
  std::lock_guard lock(g_mu);
  g_pin = t;
}
}  // namespace win32
