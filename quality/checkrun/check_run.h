// The check run as the library hands it to the client: the check window w_dorvex with the run
// bound to its check button.
#pragma once

namespace quality {

// Binds w_dorvex::cb_check_clicked to every check window's check button and makes "w_dorvex"
// openable through client::w_main::wf_open (RegisterCheckWindow). Call it once where the
// library is put together, before the first click; calling it again changes nothing.
void InstallCheckWindow();

}  // namespace quality
