// GetPrivateProfileStringA: reading one value of a private-profile (.ini) file with the Windows
// rules, over an ordinary file.
//
// Rules: section and key names compare without regard to (ASCII) case; the first matching
// section and, in it, the first matching key win; names and values are trimmed of blanks and
// tabs; a value enclosed in a matching pair of double or single quotes loses that one pair;
// lines starting with ';' are comments; lines before the first section and lines without '='
// are ignored; CR LF and LF both end a line.
//
// Paths: '\' separates directories. A relative path resolves against the Windows directory,
// which here is the setting DORVEX_SETTINGS_ROOT (the current directory when unset); a path
// starting with '/' is used as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

// Copies the value (or `default_value` when the file, section or key is missing) into `buf`,
// cut to `size` - 1 characters, NUL-terminated. Returns the characters copied. A NULL section
// or key (enumeration in Windows) is not supported here and copies the default.
// REQUIRES: buf has room for `size` characters.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buf,
                               DWORD size, LPCSTR file);

namespace win32 {

// The value of `key` in `section` of a profile text, with the rules above; nullopt when absent.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// The file a profile path names, as GetPrivateProfileStringA opens it.
std::string ResolveProfilePath(std::string_view path);

}  // namespace win32
