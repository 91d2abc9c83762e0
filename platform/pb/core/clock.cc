// The injectable clock behind today().
//
// The pinned day lives in one atomic so that a test or the command can pin it while SQL
// functions read it; no lock is needed for a single integer. The system day is cached for the
// second it was read in: filters call today() once per row, and localtime_r (which consults the
// time zone) would otherwise dominate a filter over a million rows.
#include "platform/pb/core/clock.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <limits>

namespace pb {
namespace {

constexpr std::int64_t kUnpinned = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> g_pinned{kUnpinned};

// Second and day of the last system read; the day is stored before the second.
std::atomic<std::int64_t> g_cached_second{-1};
std::atomic<std::int32_t> g_cached_day{0};

}  // namespace

Date Today() {
  const std::int64_t pinned = g_pinned.load(std::memory_order_relaxed);
  if (pinned != kUnpinned) return Date{static_cast<std::int32_t>(pinned)};
  const std::time_t now = std::time(nullptr);
  if (g_cached_second.load(std::memory_order_acquire) == now) {
    return Date{g_cached_day.load(std::memory_order_relaxed)};
  }
  std::tm local{};
  localtime_r(&now, &local);
  const Date day = Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // A racing reader may see the old second with the new day or the reverse for an instant; both
  // are the day of a second that has just passed, which is all today() promises.
  g_cached_day.store(day.jdn, std::memory_order_relaxed);
  g_cached_second.store(now, std::memory_order_release);
  return day;
}

void SetToday(std::optional<Date> date) {
  g_pinned.store(date ? std::int64_t{date->jdn} : kUnpinned, std::memory_order_relaxed);
}

ScopedToday::ScopedToday(Date date)
    : previous_(g_pinned.exchange(date.jdn, std::memory_order_relaxed)) {}

ScopedToday::~ScopedToday() { g_pinned.store(previous_, std::memory_order_relaxed); }

}  // namespace pb
