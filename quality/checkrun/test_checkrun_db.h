// Test fixture of the check run's tests: a seeded demo community (small, made once per test
// program), a private copy of it on client::sqlca per test, the record views and the fixture
// views registered, and the check window opened as a sheet of the client's frame.
#pragma once

#include <string>

#include "platform/client/ui/w_main.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkwindow/w_dorvex.h"

namespace quality::testing {

inline constexpr int kDemoPersons = 400;

// Copies the seeded database, resets the client's globals, connects sqlca to the copy, sets
// gl_userid to `user` and gs_commno to the demo's community. "" or the error text.
std::string OpenDemoCopy(int user);

// Opens the frame and w_dorvex as its sheet (REQUIRES a current runtime and an open database).
w_dorvex* OpenCheckWindowSheet();

// Runs one check with batch `batch` (0: the preselected batch) through the check button.
void RunCheck(w_dorvex& w, int batch);

// A single-value SELECT on sqlca as a number; -1 on failure.
long long Scalar(const std::u16string& sql);

}  // namespace quality::testing
