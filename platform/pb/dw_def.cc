// Definition model helpers: name comparison, type texts and the one-SELECT test.
//
// The one-SELECT test is lexical on purpose: a definition can be checked before any database is
// connected, and the transaction refuses anything after the first statement again when it runs.
#include "platform/pb/dw_def.h"

namespace pb {
namespace {

char16_t LowerUnit(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool IsIdentUnit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

bool NameEquals(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerUnit(a[i]) != LowerUnit(b[i])) return false;
  return true;
}

std::u16string LowerName(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = LowerUnit(c);
  return out;
}

std::optional<Kind> KindOfTypeText(std::u16string_view type_text) {
  std::u16string t = LowerName(type_text);
  while (!t.empty() && IsBlank(t.back())) t.pop_back();
  std::size_t b = 0;
  while (b < t.size() && IsBlank(t[b])) ++b;
  std::u16string_view v = std::u16string_view(t).substr(b);
  std::u16string_view base = v.substr(0, v.find(u'('));
  while (!base.empty() && IsBlank(base.back())) base.remove_suffix(1);
  if (base == u"char" || base == u"varchar" || base == u"string") return Kind::Text;
  if (base == u"long" || base == u"int" || base == u"integer" || base == u"ulong")
    return Kind::Long;
  if (base == u"number" || base == u"real" || base == u"double") return Kind::Number;
  if (base == u"decimal") return Kind::Decimal;
  if (base == u"date") return Kind::Date;
  if (base == u"datetime" || base == u"timestamp") return Kind::DateTime;
  return std::nullopt;
}

int DwDefinition::FindColumn(std::u16string_view n) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (NameEquals(columns[i].name, n)) return int(i);
  return -1;
}

int DwDefinition::FindCompute(std::u16string_view n) const {
  for (std::size_t i = 0; i < computes.size(); ++i)
    if (NameEquals(computes[i].name, n)) return int(i);
  return -1;
}

int DwDefinition::FindText(std::u16string_view n) const {
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (NameEquals(texts[i].name, n)) return int(i);
  return -1;
}

bool IsOneSelect(std::u16string_view sql) {
  std::size_t i = 0;
  const std::size_t n = sql.size();
  auto skip_blanks_and_comments = [&] {
    for (;;) {
      while (i < n && IsBlank(sql[i])) ++i;
      if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
        while (i < n && sql[i] != u'\n') ++i;
      } else if (i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
        std::size_t end = sql.find(u"*/", i + 2);
        i = end == std::u16string_view::npos ? n : end + 2;
      } else {
        return;
      }
    }
  };
  skip_blanks_and_comments();
  std::size_t w = i;
  while (w < n && IsIdentUnit(sql[w])) ++w;
  std::u16string first = LowerName(sql.substr(i, w - i));
  if (first != u"select" && first != u"with") return false;
  // Walk to the end of the first statement.
  while (i < n) {
    char16_t c = sql[i];
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      char16_t close = c == u'[' ? u']' : c;
      ++i;
      while (i < n) {
        if (sql[i] == close) {
          if (close != u']' && i + 1 < n && sql[i + 1] == close) { i += 2; continue; }
          break;
        }
        ++i;
      }
      if (i >= n) return false;  // unterminated quote
      ++i;
    } else if ((c == u'-' && i + 1 < n && sql[i + 1] == u'-') ||
               (c == u'/' && i + 1 < n && sql[i + 1] == u'*')) {
      skip_blanks_and_comments();
    } else if (c == u';') {
      ++i;
      skip_blanks_and_comments();
      return i == n;
    } else {
      ++i;
    }
  }
  return true;
}

}  // namespace pb
