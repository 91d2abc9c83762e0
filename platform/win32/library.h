// Dynamic library loading with the Windows calls' shape, over dlopen/dlsym/dlclose.
//
// Every handle we give out is one of our own module records, never a raw dlopen handle: that way
// GetProcAddress on a NULL or foreign handle answers NULL (glibc's dlsym(NULL, ...) would search
// the whole process), and tests can register fake modules under a path. A fake answers
// GetProcAddress from its export table; loading and freeing it touches nothing else, so the
// fake's state (usually globals of the test) lives on across the load/free cycle of each call.
//
// A file, once loaded, stays mapped after its last FreeLibrary, as a library does on Windows
// while its host holds it too (the probe's sibling libraries are the host application's own).
// A handle is still needed per load and is invalid after its FreeLibrary. Every resident file is
// unloaded when the module holding this layer is unloaded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32/types.h"

// Loads the library at `path` (a full path; no search), or the fake registered under exactly
// that path. NULL when neither exists or dlopen fails. Each successful call needs one FreeLibrary.
HMODULE LoadLibraryA(LPCSTR path);

// The address of export `name` of `module`, or NULL when the module is NULL, not one of ours,
// or lacks the export.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// Releases a handle of LoadLibraryA (the file stays resident). FALSE for NULL or an unknown
// handle.
BOOL FreeLibrary(HMODULE module);

namespace win32 {

// Export table of a fake module: name -> function, cast to FARPROC by the test.
using FakeExports = std::map<std::string, FARPROC>;

// Makes LoadLibraryA(path) load a fake with `exports` instead of a file; replaces an earlier
// registration of the same path. Handles already loaded keep their old table.
void RegisterFakeLibrary(const std::string& path, FakeExports exports);
void UnregisterFakeLibrary(const std::string& path);

// Number of handles loaded and not yet freed (fakes included); lets tests prove every load is
// paired with a free.
int OpenLibraryCount();

// While `sink` is set, every successful LoadLibraryA appends its path to it, in call order;
// nullptr stops the watch. Lets tests see the order in which libraries are loaded.
// REQUIRES: `sink` outlives the watch.
void WatchLoads(std::vector<std::string>* sink);

}  // namespace win32
