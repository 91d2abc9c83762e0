// A stand-in of the check run for the window's own tests: cb_check_clicked runs the script the
// test installs (nothing by default); the other window functions of the run do nothing and
// answer 0. Link this instead of quality_checkrun.
#pragma once

#include <functional>

#include "quality/checkwindow/w_dorvex.h"

namespace quality::testing {

// The script cb_check_clicked runs; reset by each test that sets it.
extern std::function<void(w_dorvex&)> fake_check_run;

}  // namespace quality::testing
