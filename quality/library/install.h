// The data-quality library put together: what it hands the client so that the client's windows,
// menus and buttons reach it.
#pragma once

namespace quality {

// Makes the library's windows openable by name through client::w_main::wf_open (the check
// window w_dorvex with the check run bound to its button, the pending-items window w_waitdeal)
// and the bulk-correction menu m_check_pop the one a right-click on a record page pops up. Every
// front calls it before it opens a window of the library; calling it again changes nothing.
void InstallLibrary();

}  // namespace quality
