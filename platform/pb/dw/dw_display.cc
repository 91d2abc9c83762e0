// Display formats (see dw_display.h). Numbers go through Decimal so that 0.125 with "0.00"
// rounds the way the runtime rounds and never shows a binary fraction.
#include "platform/pb/dw/dw_display.h"

#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_def.h"

namespace pb {
namespace {

std::u16string FormatNumber(const Decimal& value, std::u16string_view mask) {
  bool percent = mask.find(u'%') != std::u16string_view::npos;
  std::size_t point = mask.find(u'.');
  int places = 0;
  int min_int = 0;
  bool grouping = false;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    char16_t c = mask[i];
    if (c == u',' && (point == std::u16string_view::npos || i < point)) grouping = true;
    if (c == u'0' || c == u'#') {
      if (point != std::u16string_view::npos && i > point) ++places;
      else if (c == u'0') ++min_int;
    }
  }
  Decimal d = percent ? value * Decimal::FromLong(100) : value;
  d = d.Round(places);
  bool negative = d < Decimal();
  if (negative) d = -d;
  // Digits of the rounded magnitude with exactly `places` decimals.
  __int128 units = d.units();
  int scale = d.scale();
  while (scale < places) {
    units *= 10;
    ++scale;
  }
  std::u16string digits;
  if (units == 0) digits = u"0";
  while (units > 0) {
    digits.insert(digits.begin(), char16_t(u'0' + int(units % 10)));
    units /= 10;
  }
  while (int(digits.size()) < places + 1) digits.insert(digits.begin(), u'0');
  std::u16string int_part = digits.substr(0, digits.size() - places);
  std::u16string frac = digits.substr(digits.size() - places);
  if (int_part == u"0" && min_int == 0) int_part.clear();
  while (int(int_part.size()) < min_int) int_part.insert(int_part.begin(), u'0');
  if (grouping) {
    std::u16string g;
    for (std::size_t i = 0; i < int_part.size(); ++i) {
      if (i > 0 && (int_part.size() - i) % 3 == 0) g += u',';
      g += int_part[i];
    }
    int_part = std::move(g);
  }
  std::u16string out;
  if (negative) out += u'-';
  // Literal text before the first digit place of the mask (such as a currency sign).
  std::size_t first = mask.find_first_of(u"0#.,");
  for (std::size_t i = 0; i < first && i < mask.size(); ++i)
    if (mask[i] != u'%') out += mask[i];
  out += int_part;
  if (places > 0) {
    out += u'.';
    out += frac;
  }
  std::size_t last = mask.find_last_of(u"0#.,");
  for (std::size_t i = last == std::u16string_view::npos ? mask.size() : last + 1;
       i < mask.size(); ++i)
    out += mask[i];
  return out;
}

void Pad(std::u16string& out, int v, int width) {
  std::u16string s;
  do {
    s.insert(s.begin(), char16_t(u'0' + v % 10));
    v /= 10;
  } while (v > 0);
  while (int(s.size()) < width) s.insert(s.begin(), u'0');
  out += s;
}

std::u16string FormatDate(const DateTime& dt, std::u16string_view mask) {
  int y = 0, mo = 0, d = 0;
  dt.date.ToYmd(y, mo, d);
  const int secs = int(dt.micros / 1'000'000);
  const int h = secs / 3600, mi = secs / 60 % 60, s = secs % 60;
  std::u16string out;
  bool after_hour = false;
  for (std::size_t i = 0; i < mask.size();) {
    std::u16string_view rest = mask.substr(i);
    auto starts = [&](std::u16string_view p) {
      return rest.size() >= p.size() && NameEquals(rest.substr(0, p.size()), p);
    };
    if (starts(u"yyyy")) { Pad(out, y, 4); i += 4; }
    else if (starts(u"yy")) { Pad(out, y % 100, 2); i += 2; }
    else if (starts(u"mm")) { Pad(out, after_hour ? mi : mo, 2); i += 2; }
    else if (starts(u"dd")) { Pad(out, d, 2); i += 2; }
    else if (starts(u"hh")) { Pad(out, h, 2); i += 2; after_hour = true; }
    else if (starts(u"ss")) { Pad(out, s, 2); i += 2; }
    else { out += mask[i]; ++i; }
  }
  return out;
}

}  // namespace

std::u16string FormatForDisplay(const Value& v, std::u16string_view format) {
  if (v.is_null()) return u"";
  if (format.empty() || NameEquals(format, u"[general]") || format == u"@")
    return StringOf(v);
  switch (v.kind()) {
    case Kind::Long:
    case Kind::Number:
    case Kind::Decimal: {
      Decimal d = v.kind() == Kind::Decimal ? v.decimal()
                  : v.kind() == Kind::Long  ? Decimal::FromLong(v.long_value())
                                            : Decimal::FromDouble(v.number());
      std::u16string_view mask = format;
      std::size_t semi = format.find(u';');
      if (semi != std::u16string_view::npos) {
        if (d < Decimal()) {
          mask = format.substr(semi + 1);
          std::size_t semi2 = mask.find(u';');
          if (semi2 != std::u16string_view::npos) mask = mask.substr(0, semi2);
          // A separate negative mask writes its own sign (or parentheses).
          return FormatNumber(-d, mask);
        }
        mask = format.substr(0, semi);
      }
      return FormatNumber(d, mask);
    }
    case Kind::Date:
      return FormatDate(DateTime{v.date(), 0}, format);
    case Kind::DateTime:
      return FormatDate(v.datetime(), format);
    default:
      return StringOf(v);
  }
}

}  // namespace pb
