// The PostgreSQL rewriter (see pg_dialect.h).
//
// The text is walked once, token by token: literals and comments are copied as they are, quoted
// names are copied folded to lower case, parameters are renumbered, and the bare words are
// looked at only to tell a retrieval that would write.
#include "platform/pb/sql/postgres/pg_dialect.h"

#include <algorithm>

#include "platform/pb/sql/sql_values.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

bool IsWordStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsWordChar(char16_t c) { return IsWordStart(c) || IsDigit(c) || c == u'$'; }

// The end of the dollar quote whose opening delimiter is sql[i, open_end) ("$$" or "$tag$"):
// just past its closing delimiter, or npos when it is never closed.
std::size_t DollarQuoteEnd(std::u16string_view sql, std::size_t i, std::size_t open_end) {
  const std::u16string_view tag = sql.substr(i, open_end - i);
  const std::size_t close = sql.find(tag, open_end);
  return close == std::u16string_view::npos ? close : close + tag.size();
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c | 0x20) : c; }

bool IsWritingWord(std::u16string_view w) {
  static constexpr std::u16string_view kWords[] = {u"insert",   u"update", u"delete", u"merge",
                                                   u"truncate", u"drop",   u"alter",  u"create",
                                                   u"grant",    u"revoke", u"copy",   u"call"};
  if (w.size() > 8) return false;
  std::u16string lower(w);
  for (char16_t& c : lower) c = Lower(c);
  return std::find(std::begin(kWords), std::end(kWords), lower) != std::end(kWords);
}

}  // namespace

std::optional<PgStatementText> ToPostgres(std::u16string_view sql, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<PgStatementText> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!IsWellFormedUtf16(sql)) return fail("the statement is not well-formed UTF-16");
  if (sql.find(u'\0') != std::u16string_view::npos)
    return fail("the statement contains a NUL character");
  PgStatementText out;
  bool empty = true;  // nothing but blanks, comments and semicolons so far
  std::u16string text;
  text.reserve(sql.size() + 16);
  bool positional = false, named = false;
  std::size_t numbered = 0;  // the highest $n written in the text
  // "$n" where the text had a mark. The server would read a name or number that touches it as
  // one word with it ("ec$1" is a name, "$1x" junk), so a blank keeps them apart.
  auto put_mark = [&](std::size_t number) {
    if (!text.empty() && IsWordChar(text.back())) text += u' ';
    text += u"$" + Utf8ToUtf16(std::to_string(number));
  };
  // A named parameter, numbered at its first use.
  auto add_named = [&](std::u16string_view raw) {
    std::u16string name(raw);
    for (char16_t& ch : name) ch = Lower(ch);
    named = true;
    auto it = std::find(out.names.begin(), out.names.end(), name);
    const std::size_t index = it - out.names.begin();
    if (it == out.names.end()) out.names.push_back(std::move(name));
    put_mark(index + 1);
  };
  const std::size_t n = sql.size();
  std::size_t i = 0;
  while (i < n) {
    const char16_t c = sql[i];
    const bool comment = (c == u'-' && i + 1 < n && sql[i + 1] == u'-') ||
                         (c == u'/' && i + 1 < n && sql[i + 1] == u'*');
    if (!comment && c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\f' && c != u';')
      empty = false;
    // E'...' (a letter E right before the quote) reads backslash escapes: \' is no end.
    const bool escapes = c == u'\'' && i > 0 && (sql[i - 1] == u'e' || sql[i - 1] == u'E') &&
                         (i < 2 || !IsWordChar(sql[i - 2]));
    if (c == u'\'') {
      // 'it''s': the doubled quote stays inside the literal.
      std::size_t j = i + 1;
      for (;;) {
        if (j >= n) return fail("a string literal is not closed");
        if (escapes && sql[j] == u'\\') {
          j += 2;
          continue;
        }
        if (sql[j] == u'\'') {
          if (j + 1 < n && sql[j + 1] == u'\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      text.append(sql.substr(i, j + 1 - i));
      i = j + 1;
    } else if (c == u'"') {
      std::size_t j = i + 1;
      text += u'"';
      for (;;) {
        if (j >= n) return fail("a quoted name is not closed");
        if (sql[j] == u'"') {
          if (j + 1 < n && sql[j + 1] == u'"') {
            text += u"\"\"";
            j += 2;
            continue;
          }
          break;
        }
        text += Lower(sql[j]);
        ++j;
      }
      text += u'"';
      i = j + 1;
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      std::size_t j = sql.find(u'\n', i);
      if (j == std::u16string_view::npos) j = n;
      text.append(sql.substr(i, j - i));
      i = j;
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      // Block comments nest: /* a /* b */ still a */.
      std::size_t j = i + 2;
      for (int depth = 1; depth > 0;) {
        if (j + 1 >= n) return fail("a comment is not closed");
        if (sql[j] == u'/' && sql[j + 1] == u'*') {
          ++depth;
          j += 2;
        } else if (sql[j] == u'*' && sql[j + 1] == u'/') {
          --depth;
          j += 2;
        } else {
          ++j;
        }
      }
      text.append(sql.substr(i, j - i));
      i = j;
    } else if (c == u'$' && i + 1 < n && IsDigit(sql[i + 1])) {
      // $1 is the server's own parameter 1, written as it reads it.
      std::size_t j = i + 1;
      while (j < n && IsDigit(sql[j])) ++j;
      if (j - i - 1 > 5) return fail("a parameter number is too large");
      numbered = std::max(numbered, std::stoul(Utf16ToUtf8(sql.substr(i + 1, j - i - 1))));
      if (numbered == 0) return fail("parameters are numbered from $1");
      text.append(sql.substr(i, j - i));
      i = j;
    } else if (c == u'$') {
      // $$...$$ or $tag$...$tag$ is a literal, copied whole; $name is a named parameter.
      std::size_t j = i + 1;
      if (j < n && IsWordStart(sql[j])) {
        while (j < n && (IsWordStart(sql[j]) || IsDigit(sql[j]))) ++j;
      }
      if (j < n && sql[j] == u'$') {
        const std::size_t end = DollarQuoteEnd(sql, i, j + 1);
        if (end == std::u16string_view::npos) return fail("a dollar-quoted literal is not closed");
        text.append(sql.substr(i, end - i));
        i = end;
      } else if (j > i + 1) {
        add_named(sql.substr(i + 1, j - i - 1));
        i = j;
      } else {
        // "$?" would reach the server as "$$1", the start of a dollar quote.
        return fail("a '$' that begins neither a parameter nor a dollar-quoted literal");
      }
    } else if (c == u'?') {
      positional = true;
      out.names.emplace_back();
      put_mark(out.names.size());
      ++i;
      if (i < n && IsWordChar(sql[i])) text += u' ';
    } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
      text += u"::";  // a cast, never a parameter
      i += 2;
    } else if (c == u':' && i + 1 < n && IsWordStart(sql[i + 1])) {
      std::size_t j = i + 1;
      while (j < n && IsWordChar(sql[j])) ++j;
      add_named(sql.substr(i + 1, j - i - 1));
      i = j;
    } else if (IsWordStart(c)) {
      std::size_t j = i;
      while (j < n && IsWordChar(sql[j])) ++j;
      const std::u16string_view word = sql.substr(i, j - i);
      if (IsWritingWord(word)) out.may_write = true;
      // The embedded database's LIKE ignores the case of ASCII letters; ILIKE over the schema's
      // bytewise (C) texts does the same and nothing more.
      if (word.size() == 4 && Lower(word[0]) == u'l' && Lower(word[1]) == u'i' &&
          Lower(word[2]) == u'k' && Lower(word[3]) == u'e') {
        text += u"ILIKE";
      } else {
        text.append(word);
      }
      i = j;
    } else {
      text += c;
      ++i;
    }
  }
  if (empty) return fail("empty statement");
  if (positional && named) return fail("a statement mixes '?' and named parameters");
  if (numbered > 0 && (positional || named)) {
    return fail("a statement mixes $n with '?' or named parameters");
  }
  if (numbered > 0) out.names.assign(numbered, std::u16string());
  out.sql = Utf16ToUtf8(text);
  return out;
}

}  // namespace pb
