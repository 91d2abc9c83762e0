// Code-page conversions over iconv.
//
// Both calls run one iconv pass through a small scratch buffer that is copied into the caller's
// buffer (or only counted). Input that iconv refuses is handled the way Windows
// handles it: without MB_ERR_INVALID_CHARS a replacement is produced and the scan goes on after
// the offending byte (or UTF-16 character), so a count and a later conversion always agree.
// UTF-8 output is encoded here: it is the hot path and needs U+FFFD for lone surrogates.
// Descriptors are kept for reuse once opened (see IconvPool).
#include "platform/win32/codepage.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/win32/error.h"

namespace {

std::atomic<UINT> g_pinnedAcp{0};

struct PageName {
  UINT page;
  const char* iconv;
};

// The Windows pages glibc can convert, by the Windows number. Pages missing here fail as an
// unknown page does on Windows.
constexpr PageName kPages[] = {
    {154, "PT154"},          {437, "CP437"},          {708, "ASMO-708"},
    {737, "CP737"},          {775, "CP775"},          {850, "CP850"},
    {852, "CP852"},          {855, "CP855"},          {857, "CP857"},
    {858, "CP858"},          {860, "CP860"},          {861, "CP861"},
    {862, "CP862"},          {863, "CP863"},          {864, "CP864"},
    {865, "CP865"},          {866, "CP866"},          {869, "CP869"},
    {874, "CP874"},          {932, "CP932"},          {936, "CP936"},
    {949, "CP949"},          {950, "CP950"},          {1125, "CP1125"},
    {1133, "CP1133"},        {1250, "CP1250"},        {1251, "CP1251"},
    {1252, "CP1252"},        {1253, "CP1253"},        {1254, "CP1254"},
    {1255, "CP1255"},        {1256, "CP1256"},        {1257, "CP1257"},
    {1258, "CP1258"},        {1361, "JOHAB"},         {10000, "MACINTOSH"},
    {10007, "MAC-CYRILLIC"}, {10017, "MAC-UK"},       {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},       {20106, "DIN_66003"},    {20107, "SEN_850200_B"},
    {20108, "NS_4551-1"},    {20127, "ASCII"},        {20261, "T.61-8BIT"},
    {20269, "ISO6937"},      {20866, "KOI8-R"},       {20932, "EUC-JP"},
    {20936, "GB2312"},       {21866, "KOI8-U"},       {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},   {28593, "ISO-8859-3"},   {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},   {28596, "ISO-8859-6"},   {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},   {28599, "ISO-8859-9"},   {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"},  {38598, "ISO-8859-8"},   {50220, "ISO-2022-JP"},
    {50221, "ISO-2022-JP"},  {50222, "ISO-2022-JP"},  {50225, "ISO-2022-KR"},
    {50227, "ISO-2022-CN"},  {51932, "EUC-JP"},       {51936, "EUC-CN"},
    {51949, "EUC-KR"},       {54936, "GB18030"},      {65000, "UTF-7"},
    {65001, "UTF-8"},
};

UINT Resolve(UINT codePage) {
  return (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP) ? GetACP()
                                                                                   : codePage;
}

bool IsRefusedUnicodePage(UINT page) {
  return page == 1200 || page == 1201 || page == 12000 || page == 12001;
}

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// Descriptors kept for reuse. Opening one is the dear part of a short conversion: glibc loads
// the converter's module on iconv_open and unloads it again on iconv_close, so every call
// mapped and relocated a shared object (GBK's for the ANSI page) and unmapped it after. A few
// idle descriptors are kept per pair of names; each is used by one conversion at a time, so
// conversions on several threads take one each.
class IconvPool {
 public:
  // An idle descriptor for the pair, in its initial state; kNoIconv when none is idle.
  iconv_t Take(const char* to, const char* from) {
    std::lock_guard lock(mu_);
    for (size_t i = idle_; i-- > 0;) {
      if (std::strcmp(slots_[i].to, to) == 0 && std::strcmp(slots_[i].from, from) == 0) {
        iconv_t cd = slots_[i].cd;
        slots_[i] = slots_[--idle_];
        return cd;
      }
    }
    return kNoIconv;
  }
  // Keeps `cd` for reuse, or closes it when the pool is full.
  void Give(const char* to, const char* from, iconv_t cd) {
    {
      std::lock_guard lock(mu_);
      if (idle_ < kSlots) {
        slots_[idle_++] = {to, from, cd};
        return;
      }
    }
    iconv_close(cd);
  }
  ~IconvPool() {
    std::lock_guard lock(mu_);
    while (idle_ > 0) iconv_close(slots_[--idle_].cd);
  }

 private:
  static constexpr size_t kSlots = 8;
  struct Slot {
    const char* to;  // names outlive the pool: literals and the page table
    const char* from;
    iconv_t cd;
  };
  std::mutex mu_;
  Slot slots_[kSlots] = {};
  size_t idle_ = 0;
};

IconvPool& Pool() {
  static IconvPool pool;
  return pool;
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : to_(to), from_(from), cd_(Pool().Take(to, from)) {
    if (cd_ == kNoIconv) {
      cd_ = iconv_open(to, from);
    } else {
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    }
  }
  ~Iconv() {
    if (ok()) Pool().Give(to_, from_, cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != kNoIconv; }
  iconv_t get() const { return cd_; }

 private:
  const char* to_;
  const char* from_;
  iconv_t cd_;
};

// Output of one pass: into the caller's buffer, or only counted.
class Sink {
 public:
  Sink(char* out, size_t cap) : out_(out), cap_(cap) {}
  bool counting() const { return out_ == nullptr; }
  // Appends bytes; false when the caller's buffer is full.
  bool put(const char* bytes, size_t n) {
    if (!counting()) {
      if (cap_ - used_ < n) return false;
      std::memcpy(out_ + used_, bytes, n);
      used_ += n;
    }
    counted_ += n;
    return true;
  }
  size_t counted() const { return counted_; }

 private:
  char* out_;
  size_t cap_;
  size_t used_ = 0;
  size_t counted_ = 0;
};

enum class Outcome { kOk, kFull, kInvalid };

// Runs iconv over the input through a scratch buffer (glibc refuses output space that is exactly
// enough for some stateful pages, so the caller's buffer is never handed to it). `onError(in,
// left, sink)` handles a refused or cut sequence at `in` and returns the bytes to skip (0: fail
// with kInvalid; -1: the buffer is full).
template <typename OnError>
Outcome Run(iconv_t cd, const char* in, size_t left, Sink& sink, OnError onError) {
  char* src = const_cast<char*>(in);
  char scratch[4096];
  while (left > 0) {
    char* dst = scratch;
    size_t room = sizeof scratch;
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    int err = errno;
    if (!sink.put(scratch, sizeof scratch - room)) return Outcome::kFull;
    if (rc != static_cast<size_t>(-1) || err == E2BIG) continue;
    // Back to the initial shift state before the replacement, so that it reads as itself.
    dst = scratch;
    room = sizeof scratch;
    if (iconv(cd, nullptr, nullptr, &dst, &room) != static_cast<size_t>(-1) &&
        !sink.put(scratch, sizeof scratch - room)) {
      return Outcome::kFull;
    }
    long skip = onError(src, left, sink);
    if (skip == 0) return Outcome::kInvalid;
    if (skip < 0) return Outcome::kFull;
    src += skip;
    left -= static_cast<size_t>(skip);
  }
  // The closing shift sequence of stateful pages.
  char* dst = scratch;
  size_t room = sizeof scratch;
  if (iconv(cd, nullptr, nullptr, &dst, &room) == static_cast<size_t>(-1)) return Outcome::kOk;
  return sink.put(scratch, sizeof scratch - room) ? Outcome::kOk : Outcome::kFull;
}

int Fail(DWORD code) {
  SetLastError(code);
  return 0;
}

// UTF-16 to UTF-8 by hand: lone surrogates become U+FFFD.
int WideToUtf8(const char16_t* src, size_t n, char* dst, size_t cap) {
  size_t count = 0;
  auto put = [&](unsigned char b) {
    if (dst != nullptr) {
      if (count >= cap) return false;
      dst[count] = static_cast<char>(b);
    }
    ++count;
    return true;
  };
  for (size_t i = 0; i < n; ++i) {
    char32_t c = src[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    }
    bool ok;
    if (c < 0x80) {
      ok = put(static_cast<unsigned char>(c));
    } else if (c < 0x800) {
      ok = put(0xC0 | (c >> 6)) && put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      ok = put(0xE0 | (c >> 12)) && put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
    } else {
      ok = put(0xF0 | (c >> 18)) && put(0x80 | ((c >> 12) & 0x3F)) &&
           put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
    }
    if (!ok) return -1;
  }
  return static_cast<int>(count);
}

}  // namespace

UINT GetACP() {
  UINT pinned = g_pinnedAcp.load(std::memory_order_relaxed);
  if (pinned != 0) return pinned;
  // The setting is read once: the page of a process does not change under it.
  static const UINT fromSetting = [] {
    if (const char* v = std::getenv(win32::kAnsiCodePage)) {
      char* end = nullptr;
      unsigned long n = std::strtoul(v, &end, 10);
      if (end != v && *end == '\0' && n > 3 && n < 65536) return static_cast<UINT>(n);
    }
    return 936u;
  }();
  return fromSetting;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst,
                        int cchWideChar) {
  if (src == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (dst == nullptr && cchWideChar != 0) || (flags & ~(MB_ERR_INVALID_CHARS | 0x1u)) != 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  UINT page = Resolve(codePage);
  const char* name = win32::IconvName(page);
  if (name == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  size_t n = cbMultiByte == -1 ? std::strlen(src) + 1 : static_cast<size_t>(cbMultiByte);
  Iconv cd("UTF-16LE", name);
  if (!cd.ok()) return Fail(ERROR_INVALID_PARAMETER);
  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  const char16_t replacement = page == CP_UTF8 ? u'\uFFFD' : u'?';
  Sink sink(reinterpret_cast<char*>(dst), static_cast<size_t>(cchWideChar) * 2);
  Outcome outcome = Run(cd.get(), src, n, sink, [&](const char* at, size_t left, Sink& s) -> long {
    if (strict) return 0;
    if (!s.put(reinterpret_cast<const char*>(&replacement), 2)) return -1;
    if (page != CP_UTF8) return 1;
    // One replacement for the longest start of a sequence, as Windows does for UTF-8.
    unsigned char lead = static_cast<unsigned char>(at[0]);
    size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    size_t k = 1;
    while (k < want && k < left && (static_cast<unsigned char>(at[k]) & 0xC0) == 0x80) ++k;
    return static_cast<long>(k);
  });
  if (outcome == Outcome::kInvalid) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (outcome == Outcome::kFull) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(sink.counted() / 2);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (src == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (dst == nullptr && cbMultiByte != 0) || (flags & ~WC_ERR_INVALID_CHARS) != 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  UINT page = Resolve(codePage);
  const char* name = win32::IconvName(page);
  if (name == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (win32::RefusesDefaultChar(page) && (defaultChar != nullptr || usedDefaultChar != nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  size_t n = 0;
  if (cchWideChar == -1) {
    while (src[n] != u'\0') ++n;
    ++n;
  } else {
    n = static_cast<size_t>(cchWideChar);
  }
  if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;
  if (page == CP_UTF8) {
    int r = WideToUtf8(src, n, dst, static_cast<size_t>(cbMultiByte));
    return r < 0 ? Fail(ERROR_INSUFFICIENT_BUFFER) : r;
  }
  Iconv cd(name, "UTF-16LE");
  if (!cd.ok()) return Fail(ERROR_INVALID_PARAMETER);
  const char* fallback = defaultChar != nullptr && defaultChar[0] != '\0' ? defaultChar : "?";
  size_t fallbackLen = (fallback[1] != '\0') ? 2 : 1;
  const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
  Sink sink(dst, static_cast<size_t>(cbMultiByte));
  Outcome outcome = Run(cd.get(), reinterpret_cast<const char*>(src), n * 2, sink,
                        [&](const char* at, size_t left, Sink& s) -> long {
                          if (left < 2) return static_cast<long>(left);  // odd byte: drop it
                          char16_t u;
                          std::memcpy(&u, at, 2);
                          long units = 1;
                          if (u >= 0xD800 && u <= 0xDBFF && left >= 4) {
                            char16_t v;
                            std::memcpy(&v, at + 2, 2);
                            if (v >= 0xDC00 && v <= 0xDFFF) units = 2;
                          }
                          if (strict && !(units == 1 && u >= 0xD800 && u <= 0xDFFF)) return 0;
                          if (usedDefaultChar != nullptr) *usedDefaultChar = TRUE;
                          return s.put(fallback, fallbackLen) ? units * 2 : -1;
                        });
  if (outcome == Outcome::kInvalid) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (outcome == Outcome::kFull) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(sink.counted());
}

namespace win32 {

void SetAnsiCodePage(UINT codePage) { g_pinnedAcp.store(codePage, std::memory_order_relaxed); }

const char* IconvName(UINT codePage) {
  UINT page = Resolve(codePage);
  if (IsRefusedUnicodePage(page)) return nullptr;
  for (const PageName& p : kPages) {
    if (p.page == page) return p.iconv;
  }
  return nullptr;
}

bool RefusesDefaultChar(UINT codePage) {
  UINT p = Resolve(codePage);
  return p == 50220 || p == 50221 || p == 50222 || p == 50225 || p == 50227 || p == 50229 ||
         p == 52936 || p == 54936 || (p >= 57002 && p <= 57011) || p == 65000 || p == 65001;
}

}  // namespace win32
