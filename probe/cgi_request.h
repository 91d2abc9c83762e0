// Requests to the host's web service behind Entry.cgi.
//
// One POST per request (platform/win32/inet.h), its own session each time, direct access (no
// proxy) set for the process first. The answer is what a single read of at most 65535 bytes
// delivers, cut to 65534 characters at its first NUL; any failure (no address, refused scheme,
// time-out, status other than 2xx) gives the empty answer. Nothing is reported or logged.
#pragma once

#include <cstdint>
#include <string>

#include "probe/settings.h"

// Sends `body` (NULL counts as empty) to `url`; the answer text, "" on failure. The time-outs
// come from `settings`.
std::string SendCgiRequest(const char* url, const char* body, const ProbeSettings& settings);
// The same with the settings read from sysconfig\sys.ini.
std::string SendCgiRequest(const char* url, const char* body);

// One GET_USBCOUNT request with the access code and stamp of `settings`, then the count read
// from TEMP_USBCOUNT. A failed request leaves whatever the file already held; no count gives 0.
std::int32_t QueryUsbCount(const ProbeSettings& settings);
std::int32_t QueryUsbCount();

// strtol's reading of a count: leading white space, an optional sign, digits up to the first
// non-digit; 0 without digits; clamped to the 32-bit range.
std::int32_t ParseCount(const char* text);
