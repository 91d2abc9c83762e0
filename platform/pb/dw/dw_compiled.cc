// Compiled expressions of an engine (see dw_compiled.h).
#include "platform/pb/dw/dw_compiled.h"

namespace pb {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

DwCompiled::DwCompiled(const DwDefinition& def) : def_(def) {
  computes_.resize(def.computes.size());
  compute_kinds_.assign(def.computes.size(), Kind::Text);
  for (std::size_t i = 0; i < def.computes.size(); ++i) {
    visible_computes_ = int(i);
    computes_[i] = Expression::Compile(def.computes[i].expression, *this);
    if (computes_[i]) compute_kinds_[i] = computes_[i]->ResultKind();
  }
  visible_computes_ = int(def.computes.size());
}

int DwCompiled::FindColumn(std::u16string_view name) const {
  int c = def_.FindColumn(name);
  if (c >= 0) return c;
  c = def_.FindCompute(name);
  if (c >= 0 && c < visible_computes_) return column_count() + c;
  return -1;
}

Kind DwCompiled::ColumnKind(int index) const {
  if (index < column_count()) return def_.columns[index].kind;
  return compute_kinds_[index - column_count()];
}

std::optional<std::vector<DwCompiled::SortKey>> DwCompiled::CompileSort(
    std::u16string_view spec) const {
  std::vector<SortKey> keys;
  if (TrimBlanks(spec).empty()) return keys;
  // Split at commas outside parentheses and quotes.
  std::vector<std::u16string_view> parts;
  int depth = 0;
  char16_t quote = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < spec.size(); ++i) {
    char16_t c = spec[i];
    if (quote) {
      if (c == u'~') ++i;
      else if (c == quote) quote = 0;
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      --depth;
    } else if (c == u',' && depth == 0) {
      parts.push_back(spec.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  parts.push_back(spec.substr(begin));
  for (std::u16string_view part : parts) {
    part = TrimBlanks(part);
    if (part.empty()) return std::nullopt;
    SortKey key;
    std::size_t blank = part.find_last_of(u" \t\r\n");
    if (blank != std::u16string_view::npos) {
      std::u16string_view dir = part.substr(blank + 1);
      if (NameEquals(dir, u"a") || NameEquals(dir, u"d")) {
        key.descending = NameEquals(dir, u"d");
        part = TrimBlanks(part.substr(0, blank));
      }
    }
    if (part.size() > 1 && part[0] == u'#') {
      int n = 0;
      for (char16_t c : part.substr(1)) {
        if (c < u'0' || c > u'9' || n > 100000) return std::nullopt;
        n = n * 10 + (c - u'0');
      }
      if (n < 1 || n > column_count()) return std::nullopt;
      key.column = n - 1;
    } else if (int c = FindColumn(part); c >= 0) {
      key.column = c;
    } else {
      key.expr = Expression::Compile(part, *this);
      if (!key.expr) return std::nullopt;
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace pb
