// The check run's progress watcher (see progress.h).
#include "quality/checkrun/progress.h"

#include <utility>

namespace quality {
namespace {

CheckProgressHook& Hook() {
  static CheckProgressHook hook;
  return hook;
}

}  // namespace

void SetCheckProgressHook(CheckProgressHook hook) { Hook() = std::move(hook); }

void ReportCheckProgress(std::int32_t position, std::int32_t max, std::u16string_view ename) {
  if (Hook()) Hook()(position, max, ename);
}

}  // namespace quality
