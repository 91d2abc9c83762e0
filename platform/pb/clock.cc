// The injectable clock behind today().
//
// The pinned day lives in one atomic so that a test or the command can pin it while SQL
// functions read it; no lock is needed for a single integer.
#include "platform/pb/clock.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <limits>

namespace pb {
namespace {

constexpr std::int64_t kUnpinned = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> g_pinned{kUnpinned};

}  // namespace

Date Today() {
  const std::int64_t pinned = g_pinned.load(std::memory_order_relaxed);
  if (pinned != kUnpinned) return Date{static_cast<std::int32_t>(pinned)};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void SetToday(std::optional<Date> date) {
  g_pinned.store(date ? std::int64_t{date->jdn} : kUnpinned, std::memory_order_relaxed);
}

}  // namespace pb
