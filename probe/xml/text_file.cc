// The reading side of the XML text file, and CXmlDoc::LoadFromFile.
//
// Every buffer is sized from the counts it will hold: the sniff buffer is a terminated string of
// the bytes actually read, marks are compared only against bytes that are there, and a UTF-16 or
// UTF-32 source is handed to the converter as whole units of the bytes read, never as bytes.
#include "probe/xml/text_file.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/win32/error.h"
#include "probe/xml/encoding.h"
#include "probe/xml/xml_doc.h"

namespace xml {

namespace {

// Loads a text file into memory as ANSI text and hands it to the document parser.
// CXmlDoc::LoadFromFile calls ReadTextFile, which drives one CXmlTextFile through Open,
// SetRequestedEncoding, ReadInto and Close in that order. Open settles encoding_, unitSize_ and
// position_ from the first bytes, and ReadInto relies on them to choose between UTF-16, another
// code page and a direct read. Steps append to results_, which Open and ReadInto both clear on
// entry, so a caller has to copy the log between them.
std::atomic<std::int64_t> g_pinnedLimit{0};
constexpr std::int64_t kDefaultLimit = 64ll << 20;
// Caps the limit so that a size Open accepts still fits the 32-bit fileSize_ and byteCount_.
constexpr std::int64_t kMaxLimit = 0x7FFFFFFF;

struct Mark {
  const char* bytes;
  std::int32_t length;
  std::uint32_t flag;
  const char* name;
};

constexpr Mark kMarks[] = {
    {"\xEF\xBB\xBF", 3, kDocBomUtf8, "UTF-8"},
    {"\xFF\xFE", 2, kDocBomUtf16Le, "UTF-16LE"},
    {"\xFE\xFF", 2, kDocBomUtf16Be, "UTF-16BE"},
};

constexpr std::uint32_t kModeBits = kDocReadStream | kDocWriteStream | 0x40;

}  // namespace

// Tries the pin, then the environment, then the default. The environment value must be a positive
// number to its last character: 1000 gives 1000, while 64k stops at the k and falls through to 64
// MiB. A number too large for strtoll is cut to kMaxLimit.
std::int64_t FileSizeLimit() {
  std::int64_t pinned = g_pinnedLimit.load(std::memory_order_relaxed);
  if (pinned > 0) return pinned < kMaxLimit ? pinned : kMaxLimit;
  if (const char* v = std::getenv(kXmlMaxBytes)) {
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    if (end != v && *end == '\0' && n > 0) return n < kMaxLimit ? n : kMaxLimit;
  }
  return kDefaultLimit;
}

void SetFileSizeLimit(std::int64_t bytes) { g_pinnedLimit.store(bytes, std::memory_order_relaxed); }

CXmlTextFile::CXmlTextFile(std::uint32_t flags) : flags_(flags) {}

// Turns the last Windows error into a file_error record and returns false, so callers can return
// it directly. GetLastError comes first, before another call can replace the code.
bool CXmlTextFile::FileError() {
  DWORD code = GetLastError();
  char msg[100] = {};
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     msg, sizeof msg, nullptr) == 0) {
    msg[0] = '\0';
  }
  msg[sizeof msg - 1] = '\0';
  msg[std::strcspn(msg, "\r\n")] = '\0';
  AddResult(results_, "file_error", msg, kResultMsg | kResultN, static_cast<std::int32_t>(code),
            -1);
  return false;
}

bool CXmlTextFile::Open(const char* path) {
  results_.clear();
  const char* mode = (flags_ & 0x40) != 0 ? "ab" : (flags_ & kDocWriteStream) != 0 ? "wb" : "rb";
  // Refused before OpenFile is reached, so a write request neither creates nor truncates a file.
  if ((flags_ & kDocWriteStream) != 0) {
    // The writing side is not built; refuse as Windows refuses an unsupported request.
    SetLastError(ERROR_INVALID_FUNCTION);
    return FileError();
  }
  file_ = win32::OpenFile(path, mode);
  if (!file_) return FileError();
  unitSize_ = 1;
  std::int32_t markLength = 0;
  const long long size = win32::FileSize(file_.get());
  if (size < 0) return FileError();
  if (size > FileSizeLimit()) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return FileError();
  }
  fileSize_ = static_cast<std::int32_t>(size);
  if (fileSize_ > 0) {
    const std::int32_t n = fileSize_ < 1024 ? fileSize_ : 1024;
    std::string sniff(static_cast<size_t>(n), '\0');  // terminated by the string
    // The size is known, so fewer bytes than asked for are a failure: a stream error or a file
    // that ended early.
    if (std::fread(sniff.data(), 1, static_cast<size_t>(n), file_.get()) != static_cast<size_t>(n)) {
      SetLastError(std::ferror(file_.get()) ? ERROR_READ_FAULT : ERROR_HANDLE_EOF);
      return FileError();
    }
    flags_ &= ~(kDocBomUtf16Le | kDocBomUtf8);
    for (const Mark& m : kMarks) {
      if (n >= m.length && std::memcmp(sniff.data(), m.bytes, static_cast<size_t>(m.length)) == 0) {
        flags_ |= m.flag;
        if (m.length == 2) unitSize_ = 2;
        encoding_ = m.name;
        markLength = m.length;
        break;
      }
    }
    // Sniffing moved the stream, so it goes back to just behind the mark, or to 0 without one.
    // When the file holds nothing but the mark, the stream already stands there.
    if (n > markLength && std::fseek(file_.get(), markLength, SEEK_SET) != 0) {
      SetLastError(ERROR_READ_FAULT);
      return FileError();
    }
    // A mark outranks a declaration. Without either, a leading '<' is taken as UTF-8, and anything
    // else leaves encoding_ empty, which makes ReadInto examine the bytes.
    if (markLength == 0) {
      encoding_ = DetectDeclaredEncoding(sniff.c_str());
      if (encoding_.empty() && sniff[0] == '<') encoding_ = "UTF-8";
    }
  }
  position_ = markLength;
  if (markLength != 0) AddResult(results_, "bom", nullptr, 0, -1, -1);
  return true;
}

bool CXmlTextFile::Close() {
  if (!file_) return true;
  if (!win32::CloseFile(file_)) return FileError();
  return true;
}

// Call it between Open, which sets unitSize_, and ReadInto, which uses encoding_. A non-empty name
// replaces the encoding of a byte file, even one found by mark or declaration; a UTF-16 file, or
// an empty name, gets the detected encoding written back.
void CXmlTextFile::SetRequestedEncoding(std::string* name) {
  if (name == nullptr || *name == encoding_) return;
  if (unitSize_ == 1 && !name->empty()) {
    encoding_ = *name;
  } else {
    *name = encoding_;
  }
}

// The buffer must hold byteCount_ bytes. Afterwards units_ counts the 16-bit units or bytes left
// after NUL removal, packed at the front of the buffer.
bool CXmlTextFile::ReadBlock(char* buffer) {
  if (std::fread(buffer, 1, static_cast<size_t>(byteCount_), file_.get()) !=
      static_cast<size_t>(byteCount_)) {
    SetLastError(std::ferror(file_.get()) ? ERROR_READ_FAULT : ERROR_HANDLE_EOF);
    return FileError();
  }
  units_ = byteCount_ / unitSize_;
  position_ += byteCount_;
  AddResult(results_, "read", encoding_.c_str(), kResultEncoding | kResultLength, units_, -1);
  std::int32_t removed = 0;
  if (unitSize_ == 2) {
    auto* u = reinterpret_cast<char16_t*>(buffer);
    std::int32_t w = 0;
    for (std::int32_t i = 0; i < units_; ++i) {
      // Compares whole units, so '<' stored as 3C 00 keeps its zero byte. Zero reads the same in
      // either byte order, which lets removal run before the swap.
      if (u[i] != 0) u[w++] = u[i];
    }
    removed = units_ - w;
  } else {
    std::int32_t w = 0;
    for (std::int32_t i = 0; i < units_; ++i) {
      if (buffer[i] != '\0') buffer[w++] = buffer[i];
    }
    removed = units_ - w;
  }
  if (removed != 0) {
    AddResult(results_, "nulls_removed", nullptr, kResultCount, removed, -1);
    units_ -= removed;
  }
  if (unitSize_ == 2 && (flags_ & kDocBomUtf16Be) != 0) {
    SwapBytes16(reinterpret_cast<char16_t*>(buffer), units_);
    AddResult(results_, "endian_swap", nullptr, 0, -1, -1);
  }
  return true;
}

// Called only for a read that stops before the end of the file. When a character is split, its t
// bytes are given back: position_ and the stream move back so the next read begins with them, and
// units_ shrinks, by 1 for t = 2 in a UTF-16 file. The result is true either way.
bool CXmlTextFile::CheckTruncation(char* buffer) {
  TextConversion job;
  job.sourceName = unitSize_ == 2 ? "UTF-16" : encoding_;
  job.source = buffer;
  job.units = units_;
  std::int32_t t = 0;
  if (FindIncompleteTail(job, t)) {
    if (t > 0) {
      position_ -= t;
      std::fseek(file_.get(), position_, SEEK_SET);
      byteCount_ -= t;
      units_ -= t / unitSize_;
      AddResult(results_, "read", nullptr, kResultFind | kResultLength, units_, -1);
    }
  } else {
    AddResult(results_, "truncation_error", encoding_.empty() ? "ANSI" : encoding_.c_str(),
              kResultEncoding, -1, -1);
  }
  return true;
}

// Converts in two passes: the first, without a target, measures, and the second writes into text
// at that size. text is cleared before the second pass reads source, so source must not point into
// text.
void CXmlTextFile::ConvertToAnsi(const char* sourceName, const void* source, std::int32_t units,
                                 std::string& text) {
  TextConversion job;
  job.sourceName = sourceName;
  job.source = source;
  job.units = units;
  const std::int32_t n = ConvertText(job, nullptr, "");
  text.clear();
  text.reserve(static_cast<size_t>(n) + static_cast<size_t>(n) / 100);
  text.resize(static_cast<size_t>(n));
  job.resultLength = n;
  std::int32_t written = n > 0 ? ConvertText(job, text.data(), nullptr) : 0;
  text.resize(static_cast<size_t>(written));
  AddResult(results_, "converted_to", "", kResultEncoding | kResultLength, written, -1);
  if (job.loss != 0) AddResult(results_, "conversion_loss", nullptr, 0, -1, -1);
}

// The byte count must be set first. With a count of 0 the text argument is left as it was, which
// is why ReadTextFile clears it beforehand.
bool CXmlTextFile::ReadInto(std::string& text) {
  results_.clear();
  if (byteCount_ == 0) {
    AddResult(results_, "read", encoding_.c_str(), kResultEncoding | kResultLength, 0, -1);
    return true;
  }
  const bool partial = byteCount_ < fileSize_ - position_;
  if (!partial) byteCount_ = fileSize_ - position_;
  if (unitSize_ == 2 && (flags_ & (kDocBomUtf16Le | kDocBomUtf16Be)) != 0) {
    // The extra unit gives room for an odd last byte: 9 bytes need 5 units.
    std::vector<char16_t> units(static_cast<size_t>(byteCount_ / 2 + 1));
    bool ok = ReadBlock(reinterpret_cast<char*>(units.data()));
    if (ok && partial) CheckTruncation(reinterpret_cast<char*>(units.data()));
    // Named UTF-16 whatever the mark, because ReadBlock has already swapped big-endian units.
    if (ok) ConvertToAnsi("UTF-16", units.data(), units_, text);
    return ok;
  }
  if (CodePagesDiffer(encoding_.c_str(), "")) {
    // Whole 32-bit words for UTF-32, 16-bit units for a UTF-16 named only by a declaration.
    std::vector<std::uint32_t> words(static_cast<size_t>(byteCount_ / 4 + 1));
    char* bytes = reinterpret_cast<char*>(words.data());
    bool ok = ReadBlock(bytes);
    if (ok && partial) CheckTruncation(bytes);
    if (ok) {
      // units_ counts bytes here, while the converter wants source units: 40 bytes are 10 units of
      // UTF-32 or 20 of UTF-16.
      const std::int32_t cp = EncodingToCodePage(encoding_.c_str());
      const std::int32_t units = cp == kCodePageUtf32 ? units_ / 4
                                 : cp == kCodePageUtf16 || cp == 1201 ? units_ / 2
                                 : cp == 12000 || cp == 12001       ? units_ / 4
                                                                    : units_;
      ConvertToAnsi(encoding_.c_str(), bytes, units, text);
    }
    return ok;
  }
  text.clear();
  text.reserve(static_cast<size_t>(byteCount_) + static_cast<size_t>(byteCount_) / 100);
  text.resize(static_cast<size_t>(byteCount_));
  bool ok = ReadBlock(text.data());
  if (!ok) {
    text.clear();
    return false;
  }
  // Remembered now, because detection may fill encoding_ before the last check of this method.
  const bool lookForUtf8 = encoding_.empty();
  bool convert = false;
  if (lookForUtf8) {
    std::int32_t sequences = 0;
    bool cut = false;
    bool valid = IsValidUtf8(text.data(), units_, &sequences, &cut);
    // A partial read may cut the last sequence, so that alone does not rule out UTF-8. Plain ASCII
    // is valid too but has no sequences and needs no conversion.
    if (valid || (partial && cut)) {
      encoding_ = "UTF-8";
      // kResultFind amends the read record that ReadBlock added with an empty encoding, instead of
      // adding a second one.
      AddResult(results_, "read", "UTF-8", kResultFind | kResultEncoding, -1, -1);
      convert = sequences > 0;
    }
  }
  if (partial) CheckTruncation(text.data());
  text.resize(static_cast<size_t>(units_));
  if (convert) {
    std::string converted;
    ConvertToAnsi("UTF-8", text.data(), units_, converted);
    text.swap(converted);
  }
  if (lookForUtf8) AddResult(results_, "utf8_detection", nullptr, 0, -1, -1);
  return true;
}

// Walks the nodes until one settles the matter. Plain XML without a declaration ends at its first
// start tag, because only an html element lets the search go on to meta elements; the end of head,
// a bad tag or the end of the text gives an empty result.
std::string CXmlTextFile::DetectDeclaredEncoding(const char* text) {
  if (text == nullptr) return std::string();
  const auto len = static_cast<std::int32_t>(std::strlen(text));
  TokenCursor c(text, len, kCursorIgnoreCase);
  bool html = false;
  // The attribute `name` of the tag starting at `start`; nullopt-like: false when missing.
  auto attribute = [&](std::int32_t from, const char* name, std::string& value) {
    TokenCursor a(text, len, kCursorIgnoreCase);
    a.position = from;
    if (!CXmlDoc::FindAttribute(a, name, 0, nullptr)) return false;
    if (a.tokenStart == a.savedTokenOffset && (a.flags & kCursorQuotedValue) == 0) {
      value.clear();  // written without a value
    } else {
      value = a.TokenText();
    }
    return true;
  };
  for (;;) {
    ParsedNode node;
    const std::int32_t type = CXmlDoc::ParseNode(c, node);
    if (type == kNodeEnd || type == kNodeBadTag) return std::string();
    // Only a declaration at offset 0 counts, and one without an encoding ends the search.
    if (type == kNodeProcessingInstruction && node.start == 0) {
      TokenCursor w(text, len, kCursorIgnoreCase);
      w.position = 2;
      if (w.NextWord() && w.TokenEquals("xml")) {
        std::string v;
        return attribute(2, "encoding", v) ? v : std::string();
      }
    } else if (type == kNodeEndTag) {
      if (c.TokenEquals("head")) return std::string();
    } else if (type == kNodeStartTag) {
      if (!html) {
        if (!c.TokenEquals("html")) return std::string();
        html = true;
      } else if (c.TokenEquals("meta")) {
        std::string equiv;
        if (!attribute(node.start + 1, "http-equiv", equiv)) continue;
        TokenCursor e(equiv.c_str(), static_cast<std::int32_t>(equiv.size()), kCursorIgnoreCase);
        e.tokenStart = 0;
        e.tokenEnd = static_cast<std::int32_t>(equiv.size()) - 1;
        if (equiv.empty() || !e.TokenEquals("Content-Type")) continue;
        std::string content;
        if (!attribute(node.start + 1, "content", content) || content.empty()) {
          return std::string();
        }
        TokenCursor words(content.c_str(), static_cast<std::int32_t>(content.size()),
                          kCursorIgnoreCase);
        bool afterCharset = false, afterEquals = false;
        // For "text/html; charset = big5" the words are text, /, html, ;, charset, =, big5. The
        // word after = is returned, and only when = directly follows charset.
        while (words.NextWord()) {
          if (afterEquals) return words.TokenText();
          if (afterCharset && words.TokenEquals("=")) {
            afterEquals = true;
            continue;
          }
          afterCharset = words.TokenEquals("charset");
        }
        return std::string();
      }
    }
  }
}

// results takes Open's log first and then has ReadInto's appended. If Open fails, flags and
// encoding keep the caller's values; after a failed read, flags is still updated.
bool ReadTextFile(const char* path, std::string& text, std::string* results,
                  std::uint32_t* flags, std::string* encoding) {
  CXmlTextFile file((flags != nullptr ? *flags : 0) | kDocReadStream);
  bool ok = file.Open(path);
  if (results != nullptr) *results = file.results();
  text.clear();
  if (ok) {
    file.SetRequestedEncoding(encoding);
    // Asks for all that is left, so ReadInto treats the read as complete and skips the truncation
    // steps.
    file.setByteCount(file.fileSize() - file.position());
    ok = file.ReadInto(text);
    file.Close();  // a failing close adds its "file_error" to the read results; ok stays
    file.setFlags(file.flags() & ~kModeBits);
    if (results != nullptr) *results += file.results();
    if (flags != nullptr) *flags = file.flags();
  }
  return ok;
}

bool CXmlDoc::LoadFromFile(const char* path) {
  if ((flags_ & (kDocReadStream | kDocWriteStream)) != 0) return false;
  try {
    text_.clear();
    // The mark kinds describe the last file read, not a request for this one.
    std::uint32_t flags = flags_ & ~(kDocBomUtf16Le | kDocBomUtf8 | kDocBomUtf16Be);
    bool ok = ReadTextFile(path, text_, &log_, &flags, nullptr);
    if (!ok) {
      text_.clear();
      ResetIndex();
      return false;
    }
    flags_ = flags & ~kModeBits;
    // The text is handed on as a C string: a NUL left by a conversion would end it early.
    text_.resize(std::strlen(text_.c_str()));
    return ParseDocument();
  } catch (const std::bad_alloc&) {
    text_.clear();
    ResetIndex();
    RecordMemoryError();
    return false;
  }
}

}  // namespace xml
