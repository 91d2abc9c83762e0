// The XML document's encoding machinery: encoding names to Windows code pages, conversions
// between code pages, UTF-8, UTF-16 and UTF-32, the UTF-8 test and the search for a character cut
// off at the end of a block. Everything works on byte strings and counts; nothing here knows about
// documents. Code pages are converted by the Windows layer; UTF-32 (the class's own page 65005)
// by the coders here.
#pragma once

#include <cstdint>
#include <string>

namespace xml {

// The class's own code page for UTF-32 (an upper-case "UTF-32..." name).
inline constexpr std::int32_t kCodePageUtf32 = 65005;
inline constexpr std::int32_t kCodePageUtf16 = 1200;
inline constexpr std::int32_t kCodePageUtf8 = 65001;

// 0 for "", 65005 for a name starting with "UTF-32", -1 for a name of 100 or more characters or
// one missing from the table, else the table's page (names compare without ASCII case).
std::int32_t EncodingToCodePage(const char* name);

// False when either name is unknown (-1); else the pages, 0 read as GetACP(), differ.
bool CodePagesDiffer(const char* a, const char* b);

// The pages for which WideCharToMultiByte takes no used-default-character flag.
bool NoDefaultCharAllowed(std::int32_t codePage);

// One conversion job. `source` points at bytes, 16-bit units or 32-bit code points by the source
// page, `units` counts them. Borrowed: the source must outlive the conversion.
struct TextConversion {
  std::string target;
  std::string sourceName;
  const void* source = nullptr;
  std::int32_t units = 0;
  std::int32_t resultLength = 0;  // 0: count; else the output's capacity; afterwards the count
  std::int32_t loss = 0;          // non-zero when a character was replaced by the default
};

// Converts (or, with a null output, counts) the source into the target encoding, which
// `targetName`, when not null, first replaces. Output is bytes, char16_t (target 1200) or
// uint32_t (target 65005) and holds at most resultLength of them. Returns the count, also left in
// resultLength; 0 when nothing could be converted.
std::int32_t ConvertText(TextConversion& job, void* output, const char* targetName);

// For a block that ends before the end of its file: how many trailing bytes belong to a character
// cut off by the end. False only for multi-byte code pages when no boundary is found.
bool FindIncompleteTail(const TextConversion& job, std::int32_t& trailing);

// UTF-8 test up to a NUL or `length` bytes. `sequences` counts multi-byte sequences; `cut` tells
// whether the failing sequence ran into the end. Either out-pointer may be null.
bool IsValidUtf8(const char* bytes, std::int32_t length, std::int32_t* sequences, bool* cut);

// The coders. Decoders advance `p` and answer -1 for a malformed sequence; encoders add to `count`
// and write only when `out` is not null.
std::int32_t DecodeUtf8(const char*& p, const char* end);
void EncodeUtf8(std::int32_t c, char* out, std::int32_t& count);
std::int32_t DecodeUtf16(const char16_t*& p, const char16_t* end);
void EncodeUtf16(std::int32_t c, char16_t* out, std::int32_t& count);
void SwapBytes16(char16_t* units, std::int32_t n);

}  // namespace xml
