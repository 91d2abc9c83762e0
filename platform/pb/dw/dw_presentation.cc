// Names and numbers of the presentation model (see dw_presentation.h).
#include "platform/pb/dw/dw_presentation.h"

#include <array>
#include <limits>

namespace pb {
namespace {

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

constexpr std::array<std::u16string_view, 4> kBands = {u"header", u"detail", u"summary",
                                                       u"footer"};
constexpr std::array<std::u16string_view, 4> kAligns = {u"left", u"right", u"center",
                                                        u"justify"};
constexpr std::array<std::u16string_view, 7> kBorders = {
    u"none", u"shadow", u"box", u"resize", u"underline", u"lowered", u"raised"};

// A name of `names`, or its index written as a number.
template <std::size_t N>
std::optional<std::size_t> IndexOf(const std::array<std::u16string_view, N>& names,
                                   std::u16string_view v) {
  for (std::size_t i = 0; i < N; ++i)
    if (SameName(names[i], v)) return i;
  if (v.size() == 1 && v[0] >= u'0' && std::size_t(v[0] - u'0') < N)
    return std::size_t(v[0] - u'0');
  return std::nullopt;
}

}  // namespace

std::u16string_view BandName(DwBand b) { return kBands[std::size_t(b)]; }

std::int32_t EstimatedTextWidth(std::u16string_view text) {
  std::int32_t w = 0;
  for (char16_t c : text) w += c >= 0x2E80 ? 55 : 28;
  return w;
}

std::optional<DwBand> BandOfName(std::u16string_view name) {
  for (std::size_t i = 0; i < kBands.size(); ++i)
    if (SameName(kBands[i], name)) return DwBand(i);
  return std::nullopt;
}

std::u16string_view AlignName(DwAlign a) { return kAligns[std::size_t(a)]; }

std::optional<DwAlign> AlignOfName(std::u16string_view name) {
  if (SameName(name, u"centre")) return DwAlign::Center;
  auto i = IndexOf(kAligns, name);
  return i ? std::optional<DwAlign>(DwAlign(*i)) : std::nullopt;
}

std::u16string_view BorderName(DwBorder b) { return kBorders[std::size_t(b)]; }

std::optional<DwBorder> BorderOfName(std::u16string_view name) {
  auto i = IndexOf(kBorders, name);
  return i ? std::optional<DwBorder>(DwBorder(*i)) : std::nullopt;
}

std::optional<std::int32_t> ParseWhole(std::u16string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i == text.size() || text.size() - i > 10) return std::nullopt;
  std::int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    n = n * 10 + (text[i] - u'0');
  }
  if (negative) n = -n;
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return std::int32_t(n);
}

std::optional<std::int32_t> ParseUnits(std::u16string_view text) {
  auto n = ParseWhole(text);
  if (!n || *n < -32768 || *n > 32767) return std::nullopt;
  return n;
}

}  // namespace pb
