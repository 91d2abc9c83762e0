// A watcher of the check run's progress bar: the dorvex command shows the walk on stderr while
// the window's hpb_1 moves. The run calls it each time it sets hpb_1's position.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace quality {

// position and maximum of hpb_1, and the key of the item that has just ended.
using CheckProgressHook =
    std::function<void(std::int32_t position, std::int32_t max, std::u16string_view ename)>;

// Installs `hook` (empty: none) for every later run, process-wide.
void SetCheckProgressHook(CheckProgressHook hook);

// Tells the hook that hpb_1 now stands at `position`. Internal to the run.
void ReportCheckProgress(std::int32_t position, std::int32_t max, std::u16string_view ename);

}  // namespace quality
