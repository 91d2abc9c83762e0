// The process's module name and the path helper the probe uses to make its user agent.
#pragma once

#include "platform/win32/types.h"

using HANDLE = void*;

// A pseudo handle for the current process; only GetModuleBaseNameA understands it.
HANDLE GetCurrentProcess();

// Copies the file name (no directory) of the current process's executable into `buf`, cut to
// `size` - 1 characters and NUL-terminated; with a NULL `module` only (no other modules here).
// Returns the characters copied, 0 on failure (wrong process handle, module given, size 0).
DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR buf, DWORD size);

// Removes the extension (from the last '.' of the last path component) in place. FALSE when
// there was none.
BOOL PathRemoveExtensionA(LPSTR path);
