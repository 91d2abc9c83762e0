// Encoding names, conversions and the UTF coders of the XML document.
//
// ConvertText always runs in two passes at its callers (count, then convert into a buffer reserved
// once). The capacity handed to the Windows calls is exactly the caller's buffer, so a converting
// run can never write past it.
#include "probe/xml/encoding.h"

#include <cstring>
#include <vector>

#include "platform/win32/codepage.h"
#include "probe/xml/name_table.h"

namespace xml {

// Turns encoding names into code page numbers and converts text blocks between those pages.
// ConvertText chooses its route from the source and target page: the coders below handle UTF-32,
// the Windows calls handle byte pages, and two byte pages meet through UTF-16. A run without
// output only counts and leaves the count in resultLength, which the next run reads as the
// capacity of its buffer. FindIncompleteTail uses the same conversions to find where a block can
// be cut.
std::int32_t EncodingToCodePage(const char* name) {
  if (name == nullptr) return 0;
  size_t len = std::strlen(name);
  if (len == 0) return 0;
  // This is a prefix test made before lower-casing, so "UTF-32LE" matches too, while a lower-case
  // spelling goes on to the table.
  if (std::strncmp(name, "UTF-32", 6) == 0) return kCodePageUtf32;
  if (len >= 100) return -1;
  char lower[100];
  std::uint32_t sum = 0;
  for (size_t i = 0; i < len; ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    lower[i] = c;
    // Going through signed char makes bytes from 0x80 up add the same negative amount on every
    // platform, so the bucket does not depend on whether plain char is signed.
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  }
  const char* e = kEncodingBuckets[sum % kEncodingBucketCount];
  while (*e != '\0') {
    // An entry is two digits of name length, five digits of code page, then the name, with no
    // separator. "0565001utf-8" would read as length 5 and page 65001, and the next entry would
    // start 7 + 5 = 12 characters on. A NUL ends the bucket.
    size_t l = static_cast<size_t>((e[0] - '0') * 10 + (e[1] - '0'));
    if (l == len && std::memcmp(e + 7, lower, len) == 0) {
      std::int32_t cp = 0;
      for (int i = 2; i < 7; ++i) cp = cp * 10 + (e[i] - '0');
      return cp;
    }
    e += 7 + l;
  }
  return -1;
}

bool CodePagesDiffer(const char* a, const char* b) {
  std::int32_t pa = EncodingToCodePage(a), pb = EncodingToCodePage(b);
  // An unknown name cannot be compared, so it counts as no difference. Page 0, from a null or
  // empty name, is replaced by the active ANSI page before comparing.
  if (pa == -1 || pb == -1) return false;
  if (pa == 0) pa = static_cast<std::int32_t>(GetACP());
  if (pb == 0) pb = static_cast<std::int32_t>(GetACP());
  return pa != pb;
}

// For UTF-7 (65000) and UTF-8 (65001) WideCharToMultiByte fails when it is given a
// used-default-character pointer, so Narrow passes null for every page listed here.
bool NoDefaultCharAllowed(std::int32_t cp) {
  return cp == 50220 || cp == 50221 || cp == 50222 || cp == 50225 || cp == 50227 || cp == 50229 ||
         cp == 52936 || cp == 54936 || (cp >= 57002 && cp <= 57011) || cp == 65000 || cp == 65001;
}

namespace {

std::int32_t PageOf(const std::string& name) {
  std::int32_t cp = EncodingToCodePage(name.c_str());
  // An unknown name becomes 0, which the Windows calls take as the active ANSI page.
  return cp == -1 ? 0 : cp;
}

int Narrow(std::int32_t target, const char16_t* src, std::int32_t n, char* out, std::int32_t cap,
           std::int32_t& loss) {
  BOOL used = FALSE;
  bool noFlag = NoDefaultCharAllowed(target);
  // A capacity of 0 makes the call return the size needed without writing. For pages that get no
  // flag pointer, loss stays 0 whatever the text holds.
  int r = WideCharToMultiByte(static_cast<UINT>(target), 0, src, n, out, out == nullptr ? 0 : cap,
                              nullptr, noFlag ? nullptr : &used);
  if (used) loss = 1;
  return r < 0 ? 0 : r;
}

}  // namespace

std::int32_t ConvertText(TextConversion& job, void* output, const char* targetName) {
  if (targetName != nullptr) job.target = targetName;
  const std::int32_t t = PageOf(job.target);
  const std::int32_t s = PageOf(job.sourceName);
  job.loss = 0;
  std::int32_t count = 0;
  // The capacity has to be read here, because resultLength is overwritten with the count at the
  // end.
  const std::int32_t cap = output == nullptr ? 0 : job.resultLength;
  if (job.source == nullptr || job.units <= 0) {
    job.resultLength = 0;
    return 0;
  }
  if (s == kCodePageUtf32) {
    const auto* cp = static_cast<const std::uint32_t*>(job.source);
    for (std::int32_t i = 0; i < job.units; ++i) {
      std::int32_t before = count;
      std::int32_t c = static_cast<std::int32_t>(cp[i]);
      if (t == kCodePageUtf8) {
        // The character is measured first and written only if it fits whole. With a capacity of 4
        // and two 3-byte characters, count goes to 3, then to 6, and the second one is dropped,
        // leaving 3.
        EncodeUtf8(c, nullptr, count);
        if (output != nullptr && count <= cap) {
          std::int32_t at = before;
          EncodeUtf8(c, static_cast<char*>(output), at);
        }
      } else if (t == kCodePageUtf16) {
        EncodeUtf16(c, nullptr, count);
        if (output != nullptr && count <= cap) {
          std::int32_t at = before;
          EncodeUtf16(c, static_cast<char16_t*>(output), at);
        }
      } else {
        break;
      }
      if (output != nullptr && count > cap) {
        count = before;  // the buffer is full: what fitted stays
        break;
      }
    }
  } else if (s == kCodePageUtf16) {
    const auto* src = static_cast<const char16_t*>(job.source);
    if (t == kCodePageUtf32) {
      auto* out = static_cast<std::uint32_t*>(output);
      for (std::int32_t i = 0; i < job.units; ++i) {
        std::uint32_t c = src[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
          if (i + 1 < job.units && src[i + 1] != 0) {
            // A surrogate takes the next unit with it: 0xD83D 0xDE00 gives 0xF400 | 0x200 =
            // 0xF600, plus 0x10000 = 0x1F600. One with no unit behind it, or a zero, becomes '?'.
            c = (((c & 0x3FF) << 10) | (src[i + 1] & 0x3FF)) + 0x10000;
            ++i;
          } else {
            c = '?';
          }
        }
        if (out != nullptr) {
          if (count >= cap) break;
          out[count] = c;
        }
        ++count;
      }
    } else {
      count = Narrow(t, src, job.units, static_cast<char*>(output), cap, job.loss);
    }
  } else {
    const auto* src = static_cast<const char*>(job.source);
    if (t == kCodePageUtf16) {
      int r = MultiByteToWideChar(static_cast<UINT>(s), 0, src, job.units,
                                  static_cast<char16_t*>(output), cap);
      count = r < 0 ? 0 : r;
    } else if (t == kCodePageUtf32) {
      if (s == kCodePageUtf8) {
        auto* out = static_cast<std::uint32_t*>(output);
        const char* p = src;
        const char* end = src + job.units;
        while (p < end) {
          std::int32_t c = DecodeUtf8(p, end);
          if (c == -1) c = '?';  // the lead byte is always consumed
          if (out != nullptr) {
            if (count >= cap) break;
            out[count] = static_cast<std::uint32_t>(c);
          }
          ++count;
        }
      }
    } else {
      // The middle buffer has one UTF-16 unit per source byte. If widening fails, w is 0 and the
      // result is empty. A counting run does this work too, since the target size depends on the
      // widened text.
      std::vector<char16_t> wide(static_cast<size_t>(job.units));
      int w = MultiByteToWideChar(static_cast<UINT>(s), 0, src, job.units, wide.data(), job.units);
      if (w > 0) count = Narrow(t, wide.data(), w, static_cast<char*>(output), cap, job.loss);
    }
  }
  job.resultLength = count;
  return count;
}

// REQUIRES: p < end. Moves p past what it read. E6 98 AF has two bytes to follow: c starts as 6,
// becomes 0x198 and ends as 0x662F.
std::int32_t DecodeUtf8(const char*& p, const char* end) {
  auto b = static_cast<unsigned char>(*p++);
  if (b < 0x80) return b;
  int more;
  std::int32_t c;
  if ((b & 0x20) == 0) {
    more = 1;
    c = b & 0x1F;
  } else if ((b & 0x10) == 0) {
    more = 2;
    c = b & 0x0F;
  } else if ((b & 0x08) == 0) {
    more = 3;
    c = b & 0x07;
  } else {
    return -1;
  }
  for (int i = 0; i < more; ++i) {
    // The offending byte is not consumed, so the caller can go on decoding from it.
    if (p >= end || (static_cast<unsigned char>(*p) & 0x80) == 0) return -1;
    c = (c << 6) | (static_cast<unsigned char>(*p) & 0x3F);
    ++p;
  }
  return c;
}

// `count` is both the write offset and the running total, so a null `out` merely measures. Nothing
// checks the room: the caller must have it for up to four bytes. 0x20AC becomes E2 82 AC.
void EncodeUtf8(std::int32_t c, char* out, std::int32_t& count) {
  auto u = static_cast<std::uint32_t>(c);
  unsigned char b[4];
  int n;
  if (u < 0x80) {
    b[0] = static_cast<unsigned char>(u);
    n = 1;
  } else if (u < 0x800) {
    b[0] = static_cast<unsigned char>(0xC0 | ((u >> 6) & 0x1F));
    b[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    n = 2;
  } else if (u <= 0xFFFF) {
    b[0] = static_cast<unsigned char>(0xE0 | ((u >> 12) & 0x0F));
    b[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
    b[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    n = 3;
  } else {
    b[0] = static_cast<unsigned char>(0xF0 | ((u >> 18) & 0x07));
    b[1] = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
    b[2] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
    b[3] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    n = 4;
  }
  if (out != nullptr) std::memcpy(out + count, b, static_cast<size_t>(n));
  count += n;
}

std::int32_t DecodeUtf16(const char16_t*& p, const char16_t* end) {
  std::uint32_t u = *p;
  if (u < 0xD800 || u > 0xDFFF) {
    ++p;
    return static_cast<std::int32_t>(u);
  }
  // On failure p stays where it was, unlike in DecodeUtf8, so a loop over this must step on by
  // itself.
  if (p + 1 >= end || p[1] == 0) return -1;
  std::uint32_t c = (((u & 0x3FF) << 10) | (p[1] & 0x3FFu)) + 0x10000;
  p += 2;
  return static_cast<std::int32_t>(c);
}

void EncodeUtf16(std::int32_t c, char16_t* out, std::int32_t& count) {
  auto u = static_cast<std::uint32_t>(c);
  if (u < 0x10000) {
    if (out != nullptr) out[count] = static_cast<char16_t>(u);
    count += 1;
    return;
  }
  if (out != nullptr) {
    // 0x1F600 less 0x10000 is 0xF600, whose upper bits give 0xD83D. The low ten bits are the same
    // with or without the subtraction, so the second unit, 0xDE00, is taken from u directly.
    out[count] = static_cast<char16_t>(0xD800 | (((u - 0x10000) >> 10) & 0x3FF));
    out[count + 1] = static_cast<char16_t>(0xDC00 | (u & 0x3FF));
  }
  count += 2;
}

void SwapBytes16(char16_t* units, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    units[i] = static_cast<char16_t>(((units[i] & 0xFF) << 8) | ((units[i] >> 8) & 0xFF));
  }
}

bool IsValidUtf8(const char* bytes, std::int32_t length, std::int32_t* sequences, bool* cut) {
  std::int32_t seq = 0;
  const char* p = bytes;
  const char* end = bytes + (length < 0 ? 0 : length);
  bool ok = true, wasCut = false;
  while (p < end && *p != '\0') {
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    // Counted before decoding, so the total includes a sequence that then fails.
    ++seq;
    if (DecodeUtf8(p, end) == -1) {
      ok = false;
      // Failing at the very end means the block stopped inside a sequence: "a" followed by E6 98
      // sets this, while E6 followed by "a" does not.
      wasCut = p >= end;
      break;
    }
  }
  if (sequences != nullptr) *sequences = seq;
  if (cut != nullptr) *cut = wasCut;
  return ok;
}

namespace {

bool IsMultiBytePage(std::int32_t cp) {
  switch (cp) {
    case 874: case 932: case 936: case 949: case 950: case 1361: case 10001: case 10002:
    case 10003: case 10008: case 10021: case 20000: case 20001: case 20002: case 20003:
    case 20004: case 20833: case 20932: case 20936: case 20949: case 50220: case 50221:
    case 50222: case 50225: case 50227: case 50930: case 50931: case 50933: case 50935:
    case 50937: case 50939: case 51932: case 51936: case 51949: case 52936: case 54936:
      return true;
    default:
      return false;
  }
}

// Converts bytes of the job's page to UTF-16 into `out` (capacity `cap`); the count.
std::int32_t Widen(const TextConversion& job, const char* bytes, std::int32_t n, char16_t* out,
                   std::int32_t cap) {
  // A separate job keeps the caller's target, loss and resultLength untouched.
  TextConversion part;
  part.sourceName = job.sourceName;
  part.source = bytes;
  part.units = n;
  part.resultLength = cap;
  return ConvertText(part, out, "UTF-16");
}

}  // namespace

bool FindIncompleteTail(const TextConversion& job, std::int32_t& trailing) {
  trailing = 0;
  std::int32_t s = EncodingToCodePage(job.sourceName.c_str());
  if (s == kCodePageUtf16) {
    if (job.units > 0) {
      const auto* u = static_cast<const char16_t*>(job.source);
      const char16_t* p = u + job.units - 1;
      if (DecodeUtf16(p, u + job.units) == -1) trailing = 2;
    }
    return true;
  }
  const auto* bytes = static_cast<const char*>(job.source);
  const std::int32_t n = job.units;
  if (s == kCodePageUtf8) {
    for (std::int32_t k = n - 1; k >= 1; --k) {
      const char* p = bytes + k;
      // Walks back until some position decodes; what follows that character is the tail. For 61 62
      // E6 98 the last two bytes fail, 62 decodes, and trailing is 4 - 2 = 2.
      if (DecodeUtf8(p, bytes + n) != -1) {
        trailing = n - static_cast<std::int32_t>(p - bytes);
        return true;
      }
    }
    trailing = n;
    return true;
  }
  if (s <= 0) s = static_cast<std::int32_t>(GetACP());
  // In a page outside the list no tail is looked for, and trailing stays 0.
  if (!IsMultiBytePage(s) || n <= 0) return true;
  std::int32_t whole = Widen(job, bytes, n, nullptr, 0);
  std::vector<char16_t> all(static_cast<size_t>(whole > 0 ? whole : 1));
  whole = Widen(job, bytes, n, all.data(), whole);
  int passed = 0;
  // Tails longer than the block are never tried: nothing before the block may be read.
  for (std::int32_t t = 1; t <= 40 && t <= n; ++t) {
    char16_t tail[80];
    std::int32_t tu = Widen(job, bytes + n - t, t, tail, 80);
    // A tail that starts inside a character usually converts differently on its own, so only tails
    // whose units equal the end of the whole conversion are kept as candidates.
    if (tu <= 0 || tu > whole ||
        std::memcmp(tail, all.data() + whole - tu, static_cast<size_t>(tu) * 2) != 0) {
      continue;
    }
    // The first two matches are passed over. In "abcd" on page 936, "d" and "cd" match, then "bcd"
    // is split into "b" and "cd", and trailing becomes 2. So the tail may hold whole characters as
    // well as a broken one.
    if (++passed <= 2) continue;
    for (std::int32_t k = 1; k < t; ++k) {
      char16_t split[80];
      std::int32_t a = Widen(job, bytes + n - t, k, split, 80);
      if (a <= 0) continue;
      // The second part is written right behind the first, so one comparison with the unsplit tail
      // shows whether the cut changed anything.
      std::int32_t b = Widen(job, bytes + n - t + k, t - k, split + a, 80 - a);
      if (b <= 0 || a + b != tu) continue;
      if (std::memcmp(split, tail, static_cast<size_t>(tu) * 2) == 0) {
        trailing = t - k;
        return true;
      }
    }
  }
  // No split point was confirmed. Trailing is still 0 here, so the caller has to look at the
  // result and not at trailing alone.
  return false;
}

}  // namespace xml
