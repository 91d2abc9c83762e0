// Reading a text file into an XML document: byte-order marks, the encoding a declaration or an
// HTML meta element names, NUL removal, byte-order swapping and conversion into the ANSI code
// page, each step recorded as a result element.
//
// A file object lives for one ReadTextFile call: opened, read in one block of the whole remaining
// file, closed on every path, destroyed. Only regular files are read, up to a size limit that is a
// setting. The writing and streaming sides of the file format are not built: no operation of the
// probe opens a document for writing or streaming.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/file.h"

namespace xml {

// The largest file ReadTextFile reads: a pinned value, else the setting DORVEX_XML_MAX_BYTES
// (decimal bytes), else 64 MiB; never above 2^31 - 1.
std::int64_t FileSizeLimit();
// Pins the limit for this process (0 removes the pin).
void SetFileSizeLimit(std::int64_t bytes);
inline constexpr const char* kXmlMaxBytes = "DORVEX_XML_MAX_BYTES";

class CXmlTextFile {
 public:
  explicit CXmlTextFile(std::uint32_t flags);

  // Opens for reading (flag 0x10), finds a mark or a declared encoding in the first 1024 bytes.
  bool Open(const char* path);
  // Reads byteCount() bytes from the position into `text`, converted to the ANSI code page.
  bool ReadInto(std::string& text);
  // Closes an open file; a failing close records "file_error". True when nothing failed.
  bool Close();
  // A requested encoding for a byte file; otherwise the file's encoding is reported back.
  void SetRequestedEncoding(std::string* name);

  // The encoding an XML declaration or HTML meta element at the start of `text` declares, or "".
  static std::string DetectDeclaredEncoding(const char* text);

  bool isOpen() const { return static_cast<bool>(file_); }
  std::uint32_t flags() const { return flags_; }
  void setFlags(std::uint32_t f) { flags_ = f; }
  const std::string& results() const { return results_; }
  const std::string& encoding() const { return encoding_; }
  std::int32_t fileSize() const { return fileSize_; }
  std::int32_t position() const { return position_; }
  std::int32_t unitSize() const { return unitSize_; }
  void setByteCount(std::int32_t n) { byteCount_ = n; }

 private:
  bool ReadBlock(char* buffer);
  bool CheckTruncation(char* buffer);
  bool FileError();
  void ConvertToAnsi(const char* sourceName, const void* source, std::int32_t units,
                     std::string& text);

  win32::FileHandle file_;
  std::uint32_t flags_;
  std::int32_t byteCount_ = 0;
  std::int32_t fileSize_ = 0;
  std::int32_t position_ = 0;
  std::int32_t unitSize_ = 0;
  std::int32_t units_ = 0;
  std::string results_;
  std::string encoding_;
};

// Reads the whole file at `path` (a Windows path) into `text`. `results`, `flags` and `encoding`
// may be null; flags go in and come back without the open-mode bits (0x10, 0x20, 0x40).
bool ReadTextFile(const char* path, std::string& text, std::string* results,
                  std::uint32_t* flags, std::string* encoding);

}  // namespace xml
