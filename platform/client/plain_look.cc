// The plain look of the client's record views (see plain_look.h).
//
// Widths are estimates in PowerBuilder units for 9-point 宋体 (pb::EstimatedTextWidth): a Chinese
// character takes about 55 units, a Latin letter or digit about 28. They keep every header and a
// typical value readable; a list's text columns then grow to their values once retrieved.
#include "platform/client/plain_look.h"

#include <algorithm>
#include <string>

namespace client {
namespace {

constexpr std::int32_t kNarrow = 28;  // one Latin letter or digit
constexpr std::int32_t kPad = pb::kFitPad;
constexpr std::int32_t kMaxWidth = 900;
// The widest a list's text column grows to fit its values (about 32 Chinese characters); the
// horizontal scroll bar shows the rest of the row.
constexpr std::int32_t kMaxFitWidth = 1800;
constexpr std::int32_t kGap = 9;

std::int32_t TextWidth(std::u16string_view s) { return pb::EstimatedTextWidth(s) + kPad; }

// Room for a typical value of the column's type.
std::int32_t ValueWidth(const pb::DwColumn* c) {
  if (!c) return 220;  // a computed field: a number, usually
  switch (c->kind) {
    case pb::Kind::Date: return 300;
    case pb::Kind::DateTime: return 520;
    case pb::Kind::Long:
    case pb::Kind::Number:
    case pb::Kind::Decimal: return 220;
    case pb::Kind::Boolean: return 120;
    case pb::Kind::Text: break;
  }
  // char(n): n characters up to 20, Latin-wide.
  std::size_t open = c->type_text.find(u'(');
  std::int32_t n = 10;
  if (open != std::u16string::npos) {
    n = 0;
    for (std::size_t i = open + 1; i < c->type_text.size() && n < 1000; ++i) {
      char16_t d = c->type_text[i];
      if (d < u'0' || d > u'9') break;
      n = n * 10 + (d - u'0');
    }
  }
  return std::min(std::max(n, 2), 20) * kNarrow + kPad;
}

bool IsNumeric(const pb::DwColumn* c) {
  return !c || c->kind == pb::Kind::Long || c->kind == pb::Kind::Number ||
         c->kind == pb::Kind::Decimal;
}

bool HasLook(const pb::DwDefinition& def) {
  if (!(def.bands == pb::DwBands{}) || !def.lines.empty()) return true;
  for (const auto& c : def.columns)
    if (c.look.placed) return true;
  for (const auto& c : def.computes)
    if (c.look.placed) return true;
  for (const auto& x : def.texts)
    if (x.look.placed) return true;
  return false;
}

// A shown field: a column or computed field with its header text.
struct Field {
  pb::DwLook* look;
  const pb::DwColumn* column;  // null for a computed field
  pb::DwText* header;
};

}  // namespace

void GivePlainLook(pb::DwDefinition& def) {
  if (HasLook(def)) return;
  std::vector<Field> fields;
  for (auto& c : def.columns) {
    int h = def.FindText(c.name + u"_t");
    if (h >= 0) fields.push_back({&c.look, &c, &def.texts[h]});
  }
  for (auto& c : def.computes) {
    int h = def.FindText(c.name + u"_t");
    if (h >= 0) fields.push_back({&c.look, nullptr, &def.texts[h]});
  }
  const bool form = def.style == pb::DwStyle::Freeform;
  def.color = {form ? u"67108864" : u"16777215", u""};
  std::int32_t tab = 0;
  if (!form) {
    // Headers over the values, side by side.
    def.bands.header = 72;
    def.bands.detail = 84;
    std::int32_t x = kGap;
    for (Field& f : fields) {
      const std::int32_t w =
          std::min(kMaxWidth, std::max(TextWidth(f.header->text), ValueWidth(f.column)));
      pb::DwLook& h = f.header->look;
      h.placed = true;
      h.band = pb::DwBand::Header;
      h.x = x, h.y = 8, h.width = w, h.height = 56;
      h.font.weight = 700;
      h.color = {u"0", u""};
      h.background_color = {u"1073741824", u""};
      h.alignment = pb::DwAlign::Center;
      pb::DwLook& v = *f.look;
      v.placed = true;
      v.x = x, v.y = 4, v.width = w, v.height = 76;
      v.color = {u"0", u""};
      v.alignment = IsNumeric(f.column) ? pb::DwAlign::Right : pb::DwAlign::Left;
      if (f.column) v.tab_sequence = tab += 10;
      // A text column takes the width of its values once it has rows: no address or number is
      // cut at the typical width.
      if (f.column && f.column->kind == pb::Kind::Text) {
        v.fit_min = w;
        v.fit_max = std::max(w, kMaxFitWidth);
      }
      x += w + kGap;
    }
    return;
  }
  // One field per line: the label right-aligned before its value.
  std::int32_t label_w = 0;
  for (const Field& f : fields) label_w = std::max(label_w, TextWidth(f.header->text));
  label_w = std::min(label_w, kMaxWidth);
  constexpr std::int32_t kLine = 96, kTop = 24;
  def.bands.header = 0;
  def.bands.detail = kTop * 2 + std::int32_t(fields.size()) * kLine;
  std::int32_t y = kTop;
  for (Field& f : fields) {
    pb::DwLook& h = f.header->look;
    h.placed = true;
    h.x = 32, h.y = y + 10, h.width = label_w, h.height = 56;
    h.color = {u"33554432", u""};
    h.alignment = pb::DwAlign::Right;
    pb::DwLook& v = *f.look;
    v.placed = true;
    v.x = 32 + label_w + 24, v.y = y, v.width = std::min(kMaxWidth, ValueWidth(f.column) * 2),
    v.height = 76;
    v.color = {u"33554432", u""};
    v.background_color = {u"16777215", u""};
    v.border = pb::DwBorder::Lowered;
    v.alignment = IsNumeric(f.column) ? pb::DwAlign::Right : pb::DwAlign::Left;
    if (f.column) v.tab_sequence = tab += 10;
    y += kLine;
  }
}

}  // namespace client
