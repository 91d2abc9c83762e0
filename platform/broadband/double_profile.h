// Where the sibling-library doubles get their answers.
//
// A profile file (path in DORVEX_BROADBAND_PROFILE) holds "export=value" lines in UTF-8, '#'
// starting a comment line; the value is everything after the first '=' up to the end of the
// line, blanks included. A key present with an empty value answers empty. An export whose key
// is absent, or every export when no profile is set, answers from what Linux offers
// (linux_facts.h). The file is read again whenever it changes, so a test may rewrite it
// between calls. A profile is a regular file of at most kProfileMaxBytes: anything else (a
// device, a pipe, a larger file) is not read, every export answers from Linux, and standard
// error says so once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace broadband {

inline constexpr const char* kProfileSetting = "DORVEX_BROADBAND_PROFILE";
// Some forty short lines make a profile; a mebibyte is far past any written by hand.
inline constexpr std::size_t kProfileMaxBytes = 1 << 20;

// The profile's value for `key`, converted from UTF-8 to code page 936 (bytes kept as they are
// where they do not convert); nullopt when there is no profile or no such key.
std::optional<std::string> ProfileValue(const char* key);

// Writes `value` into an export's buffer of `size` bytes, cut at a character boundary of code
// page 936 so that at most size - 1 bytes and a NUL are written.
void WriteText(char* out, int size, const std::string& value);

// Text export: the profile's value, else `fallback()`.
template <typename F>
void AnswerText(const char* key, char* out, int size, F fallback) {
  if (out == nullptr) return;
  auto v = ProfileValue(key);
  WriteText(out, size, v ? *v : fallback());
}

// Numeric exports: the profile's value parsed as a number (0 when it does not parse), else
// `fallback()` (only called when needed: some Linux sources are slow to read).
std::int32_t ParseInt(const std::string& v);
double ParseDouble(const std::string& v);
template <typename F>
std::int32_t AnswerInt(const char* key, F fallback) {
  auto v = ProfileValue(key);
  return v ? ParseInt(*v) : static_cast<std::int32_t>(fallback());
}
template <typename F>
double AnswerDouble(const char* key, F fallback) {
  auto v = ProfileValue(key);
  return v ? ParseDouble(*v) : static_cast<double>(fallback());
}
inline std::int32_t AnswerInt(const char* key, std::int32_t fixed) {
  return AnswerInt(key, [fixed] { return fixed; });
}

}  // namespace broadband
