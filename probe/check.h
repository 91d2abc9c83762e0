// The check routine: one synchronous inspection of the workstation, thirteen steps in a fixed
// order over the sibling libraries, a WRITE_LOG request after the start and after each step, the
// USB count and, when the network text asks for it, the network-card data from the web service;
// then the reply. Everything lives for one call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/localtime.h"

// Runs the check with the sibling libraries of `library_folder` and writes the reply,
// NUL-terminated, into `reply`. Always returns true.
// REQUIRES: `reply` has room for kReplyBytes (4096) bytes.
bool RunSystemCheck(char* reply, const std::string& library_folder);

// The Windows version class: 1 for 5.0, 2 for 5.x and anything below 5, 3 above 5; 2 when the
// version query fails (as a zeroed version structure gives).
int GetOsClass();

// The signal-quality word for a wireless level in dBm ("" outside the named ranges).
const char* SignalWord(std::int32_t level);

// "****-check-start-Y-M-D_h-m-s-****&datatime=380" for the moment `t`.
std::string StartLogText(const SYSTEMTIME& t);
