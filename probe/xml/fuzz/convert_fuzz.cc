// The encoding conversions on random bytes: a count and the conversion into a buffer of exactly
// that size agree, nothing is written past it, and the UTF-8 test and the cut-character search
// stay inside their blocks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "probe/xml/encoding.h"
#include "probe/xml/escape.h"
#include "probe/xml/fuzz/doc_checks.h"

namespace {

// The index is a byte modulo 16, so the table's length and that modulus must change together. The
// lower-case "utf-32" is page 12000, not the class's own 65005.
const char* const kNames[] = {"", "UTF-8", "UTF-16", "UTF-32", "GBK", "windows-1252",
                              "shift_jis", "big5", "utf-32", "koi8-r", "x-mac-japanese",
                              "iso-2022-jp", "gb18030", "utf-7", "UTF-16BE", "made-up"};

// Bytes per unit as ConvertText counts them; an unknown name (-1) falls to 1.
std::int32_t Width(const std::string& name) {
  std::int32_t cp = xml::EncodingToCodePage(name.c_str());
  return cp == xml::kCodePageUtf16 ? 2 : cp == xml::kCodePageUtf32 ? 4 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Three bytes choose the ANSI page, source and target; the rest is the payload, which may be
  // empty.
  if (size < 3) return 0;
  static const UINT kPages[] = {936, 1252, 65001};
  win32::SetAnsiCodePage(kPages[data[0] % 3]);
  const std::string from = kNames[data[1] % 16];
  const std::string to = kNames[data[2] % 16];
  const std::int32_t width = Width(from);
  // Leftover bytes are dropped: 7 payload bytes as UTF-16 give 3 units.
  const auto n = static_cast<std::int32_t>((size - 3) / static_cast<std::size_t>(width));
  // Aligned copy of the source units.
  std::vector<std::uint32_t> src((size - 3) / 4 + 1);
  // The size is rounded up so the copy fits: 7 bytes get 7 / 4 + 1 = 2 words.
  std::memcpy(src.data(), data + 3, size - 3);

  xml::TextConversion job;
  job.sourceName = from;
  job.source = src.data();
  job.units = n;
  // This call also stores the target in the job, so the second one can pass null.
  const std::int32_t count = xml::ConvertText(job, nullptr, to.c_str());
  xml::fuzz::Check(count >= 0);
  if (count > 0) {
    const std::int32_t w = Width(to);
    // Sized exactly, so that a memory checker can catch a write past the count.
    std::vector<char> out(static_cast<std::size_t>(count) * static_cast<std::size_t>(w));
    job.resultLength = count;
    const std::int32_t again = xml::ConvertText(job, out.data(), nullptr);
    xml::fuzz::Check(again == count);
  }
  std::int32_t trailing = 0;
  if (xml::FindIncompleteTail(job, trailing)) {
    // The tail is in bytes but n is in units, hence the product.
    xml::fuzz::Check(trailing >= 0 && trailing <= n * width);
  }
  std::int32_t seq = 0;
  bool cut = false;
  xml::IsValidUtf8(reinterpret_cast<const char*>(data + 3), static_cast<std::int32_t>(size - 3),
                   &seq, &cut);
  // The copy supplies the terminating NUL that the calls below rely on.
  std::string z(reinterpret_cast<const char*>(data + 3), size - 3);
  (void)xml::EscapeText(z.c_str(), data[1]);
  (void)xml::WrapCdata(z.c_str());
  (void)xml::EncodingToCodePage(z.c_str());
  return 0;
}
