// Definition model helpers: name comparison, type texts and the one-query test.
//
// The one-query test is lexical on purpose: a definition can be checked before any database is
// connected, and the same text must hold on every database the connection can run on. The
// transaction checks again when it runs the statement (one statement, read-only by the
// database's own answer).
#include "platform/pb/dw/dw_def.h"

#include "platform/pb/sql/sql_factory.h"

namespace pb {
namespace {

char16_t LowerUnit(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool IsIdentUnit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A unit that continues a name or a number: every database takes every unit from 0x80 up as
// part of a name; some take '$' inside one.
bool IsWordUnit(char16_t c, const SqlLexis& d) {
  return IsIdentUnit(c) || c >= 0x80 || (d.dollar_in_names && c == u'$');
}

// Words that make a statement write or lock: the data-changing statements, which every database
// allows after a WITH clause and some inside one; INTO, which makes a server's SELECT create a
// table; UPDATE and SHARE of the row-locking clauses.
bool IsWritingWord(std::u16string_view word, std::u16string_view previous) {
  if (word == u"insert" || word == u"update" || word == u"delete" || word == u"merge" ||
      word == u"into") {
    return true;
  }
  return word == u"share" && (previous == u"for" || previous == u"key");
}

// True when `sql`, read with the quotes, comments and names of `d`, is one statement that begins
// with SELECT or WITH and holds no writing word outside its quotes and comments. A name written
// right after a '.' is a qualified column name, whatever its spelling.
bool IsOneReadQuery(std::u16string_view sql, const SqlLexis& d) {
  const std::size_t n = sql.size();
  std::size_t i = 0;
  // Skips one comment starting at i; false when there is none there, or (nested comments) when
  // it is not closed. A database that nests block comments refuses one left open; the others
  // end them at the first "*/" or the end of the text.
  auto comment = [&](bool& bad) {
    if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
      while (i < n && sql[i] != u'\n') ++i;
      return true;
    }
    if (!(i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*')) return false;
    i += 2;
    int depth = 1;
    while (i < n && depth > 0) {
      if (i + 1 < n && sql[i] == u'*' && sql[i + 1] == u'/') {
        --depth;
        i += 2;
      } else if (d.nested_comments && i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
        ++depth;
        i += 2;
      } else {
        ++i;
      }
    }
    if (depth > 0 && d.nested_comments) bad = true;
    return true;
  };
  auto skip_blanks_and_comments = [&](bool& bad) {
    for (;;) {
      while (i < n && IsBlank(sql[i])) ++i;
      if (!comment(bad) || bad) return;
    }
  };
  // Skips the quoted text that opens at i; false when it is not closed. `backslash`: a
  // backslash takes the next unit as it is (an escape string, E'...').
  auto quoted = [&](char16_t close, bool doubled, bool backslash) {
    ++i;
    while (i < n) {
      if (backslash && sql[i] == u'\\') {
        i += 2;
        continue;
      }
      if (sql[i] == close) {
        if (doubled && i + 1 < n && sql[i + 1] == close) {
          i += 2;
          continue;
        }
        ++i;
        return true;
      }
      ++i;
    }
    return false;
  };
  // A dollar quote, $tag$...$tag$, at i; false when i holds no such opening or it is not closed
  // (`bad`).
  auto dollar_quoted = [&](bool& bad) {
    if (!d.dollar_quotes || sql[i] != u'$' || (i > 0 && IsWordUnit(sql[i - 1], d))) {
      return false;
    }
    std::size_t e = i + 1;
    if (e < n && sql[e] >= u'0' && sql[e] <= u'9') return false;  // a parameter, $1
    while (e < n && sql[e] != u'$' && IsWordUnit(sql[e], d)) ++e;
    if (e >= n || sql[e] != u'$') return false;
    const std::u16string_view tag = sql.substr(i, e + 1 - i);
    const std::size_t end = sql.find(tag, e + 1);
    if (end == std::u16string_view::npos) {
      bad = true;
      return true;
    }
    i = end + tag.size();
    return true;
  };

  bool bad = false;
  skip_blanks_and_comments(bad);
  if (bad) return false;
  std::size_t w = i;
  while (w < n && IsIdentUnit(sql[w])) ++w;
  const std::u16string first = LowerName(sql.substr(i, w - i));
  if ((first != u"select" && first != u"with") || (w < n && IsWordUnit(sql[w], d))) return false;

  std::u16string previous;
  while (i < n) {
    const char16_t c = sql[i];
    if (c == u'\'' || c == u'"') {
      const bool e_string = d.escape_strings && c == u'\'' && i > 0 &&
                            (sql[i - 1] == u'e' || sql[i - 1] == u'E') &&
                            (i < 2 || !IsWordUnit(sql[i - 2], d));
      if (!quoted(c, true, e_string)) return false;
    } else if (d.bracket_names && (c == u'`' || c == u'[')) {
      if (!quoted(c == u'[' ? u']' : c, c == u'`', false)) return false;
    } else if (dollar_quoted(bad)) {
      if (bad) return false;
    } else if (comment(bad)) {
      if (bad) return false;
    } else if (c == u';') {
      ++i;
      skip_blanks_and_comments(bad);
      return !bad && i == n;
    } else if (IsWordUnit(c, d) && c != u'$') {
      const std::size_t b = i;
      while (i < n && IsWordUnit(sql[i], d)) ++i;
      // A word glued to the digits of a number ("1delete") is read as a word of its own.
      std::size_t letters = b;
      while (letters < i && sql[letters] >= u'0' && sql[letters] <= u'9') ++letters;
      const std::u16string word = LowerName(sql.substr(letters, i - letters));
      if ((b == 0 || sql[b - 1] != u'.') && IsWritingWord(word, previous)) return false;
      previous = word;
    } else {
      ++i;
    }
  }
  return true;
}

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

int DwDefinition::FindLine(std::u16string_view n) const {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (NameEquals(lines[i].name, n)) return int(i);
  return -1;
}

bool DwDefinition::HasObject(std::u16string_view n) const {
  return FindColumn(n) >= 0 || FindCompute(n) >= 0 || FindText(n) >= 0 || FindLine(n) >= 0;
}

bool IsOneSelect(std::u16string_view sql) {
  for (const SqlLexis& lexis : AllLexes())
    if (!IsOneReadQuery(sql, lexis)) return false;
  return true;
}

}  // namespace pb
