// Character boundaries in the probe's ANSI texts, by the lead bytes of the configured ANSI code
// page (in page 936 a byte 0x81..0xFE leads a two-byte character; in single-byte pages every byte
// is a character). Every cut the probe makes to fit a fixed field goes through here, so a field
// never ends in half a character.
#pragma once

#include <cstddef>
#include <string_view>

// The largest length <= max_bytes at which `text` can be cut without splitting a character.
// A lead byte without its trail byte at the very end of `text` counts as one character.
size_t CutAtCharBoundary(std::string_view text, size_t max_bytes);

// True when `c` leads a two-byte character in the ANSI code page the reply is converted with.
bool IsAnsiLeadByte(unsigned char c);
