// Describe / Modify of definition properties (see dw_describe.h).
//
// Both parse their text with a plain cursor: the texts come from scripts that build them by
// concatenation (a whole SELECT inside quotes), so every fault must be an answer and never a
// crash. Names of objects and attributes compare without regard to case.
#include "platform/pb/dw_describe.h"

#include <optional>

namespace pb {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The digits and the minus sign are ASCII, so widening each char to one UTF-16 unit is enough.
std::u16string Number(long long n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

std::u16string YesNo(bool b) { return b ? u"yes" : u"no"; }

// Words match in any case. Any other text, the empty one included, gives nullopt, which Assign
// turns into a "takes yes or no" fault.
std::optional<bool> ParseBool(std::u16string_view v) {
  if (NameEquals(v, u"yes") || NameEquals(v, u"true") || v == u"1") return true;
  if (NameEquals(v, u"no") || NameEquals(v, u"false") || v == u"0") return false;
  return std::nullopt;
}

// Accepts 1 to 128 ASCII letters, digits and the units _ . $ #, so blanks, quotes and semicolons
// are refused. The empty text fails too, which is why Assign tests for it separately where empty
// means no update table.
bool IsTableName(std::u16string_view v) {
  if (v.empty() || v.size() > 128) return false;
  for (char16_t c : v)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
          c == u'_' || c == u'.' || c == u'$' || c == u'#'))
      return false;
  return true;
}

// What a path names: "DataWindow", a column, a computed field or a text object.
struct Target {
  enum Kind { None, Window, Column, Compute, Text } kind = None;
  // Position in the definition's vector that belongs to the kind. It stays -1 for the window
  // itself and for a path that names nothing, so test the kind before indexing with it.
  int index = -1;
  std::u16string attr;  // lower case, e.g. "table.updatetable", "tag"
};

Target Resolve(const DwDefinition& def, std::u16string_view path) {
  Target t;
  std::size_t dot = path.find(u'.');
  if (dot == std::u16string_view::npos) return t;
  std::u16string_view obj = path.substr(0, dot);
  t.attr = LowerName(path.substr(dot + 1));
  if (NameEquals(obj, u"datawindow")) {
    t.kind = Target::Window;
  } else if (!obj.empty() && obj[0] == u'#') {
    long long n = 0;
    if (obj.size() < 2 || obj.size() > 6) return t;
    for (char16_t c : obj.substr(1)) {
      if (c < u'0' || c > u'9') return t;
      n = n * 10 + (c - u'0');
    }
    if (n < 1 || n > (long long)def.columns.size()) return t;
    t.kind = Target::Column;
    t.index = int(n - 1);
  } else if ((t.index = def.FindColumn(obj)) >= 0) {
    t.kind = Target::Column;
  } else if ((t.index = def.FindCompute(obj)) >= 0) {
    t.kind = Target::Compute;
  } else if ((t.index = def.FindText(obj)) >= 0) {
    t.kind = Target::Text;
  }
  return t;
}

// "?" stands for a property that exists but has no value, whereas nullopt from DescribeOne means
// there is no such property and becomes "!".
std::u16string OrUnset(const std::u16string& v) { return v.empty() ? u"?" : v; }

std::u16string DescribeOne(const DwDefinition& def, std::u16string_view path) {
  Target t = Resolve(def, path);
  const std::u16string& a = t.attr;
  switch (t.kind) {
    case Target::None:
      return u"!";
    case Target::Window:
      if (a == u"table.updatetable") return OrUnset(def.update_table);
      if (a == u"table.select" || a == u"table.sqlselect")
        return def.source == DwSource::Select ? OrUnset(def.select) : u"?";
      if (a == u"table.filter") return OrUnset(def.filter);
      if (a == u"table.sort") return OrUnset(def.sort);
      if (a == u"column.count") return Number((long long)def.columns.size());
      if (a == u"readonly") return YesNo(def.read_only);
      if (a == u"name") return def.name;
      return u"!";
    case Target::Column: {
      const DwColumn& c = def.columns[t.index];
      if (a == u"name") return c.name;
      if (a == u"id") return Number(t.index + 1);
      if (a == u"dbname") return c.dbname.empty() ? c.name : c.dbname;
      if (a == u"coltype") return LowerName(c.type_text);
      if (a == u"tag") return OrUnset(c.tag);
      if (a == u"initial") return c.initial ? *c.initial : u"?";
      if (a == u"format") return c.format.empty() ? u"[general]" : c.format;
      if (a == u"key") return YesNo(c.key);
      if (a == u"update") return YesNo(c.updatable);
      if (a == u"type") return u"column";
      if (a == u"visible") return u"1";
      if (a == u"edit.style") return c.dropdown ? u"dddw" : u"edit";
      if (a == u"dddw.name") return c.dropdown ? c.dropdown->object : u"?";
      if (a == u"dddw.datacolumn") return c.dropdown ? c.dropdown->data_column : u"?";
      if (a == u"dddw.displaycolumn") return c.dropdown ? c.dropdown->display_column : u"?";
      return u"!";
    }
    case Target::Compute: {
      const DwCompute& c = def.computes[t.index];
      if (a == u"name") return c.name;
      if (a == u"type") return u"compute";
      if (a == u"expression") return c.expression;
      if (a == u"format") return c.format.empty() ? u"[general]" : c.format;
      if (a == u"visible") return u"1";
      return u"!";
    }
    case Target::Text: {
      const DwText& x = def.texts[t.index];
      if (a == u"name") return x.name;
      if (a == u"type") return u"text";
      if (a == u"text") return x.text;
      if (a == u"visible") return u"1";
      return u"!";
    }
  }
  return u"!";
}

// Where a fault is: line and column of `pos` in `text`, both from 1.
std::u16string At(std::u16string_view text, std::size_t pos) {
  long long line = 1, col = 1;
  for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == u'\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return u"Line " + Number(line) + u" Column " + Number(col) + u": ";
}

// Applies one assignment; "" or the fault (without its position).
std::u16string Assign(DwDefinition& def, std::u16string_view path, std::u16string value) {
  Target t = Resolve(def, path);
  const std::u16string& a = t.attr;
  const std::u16string unknown = u"unknown property " + std::u16string(path);
  switch (t.kind) {
    case Target::None:
      return t.attr.empty() && path.find(u'.') == std::u16string_view::npos
                 ? u"incorrect syntax"
                 : unknown;
    case Target::Window:
      if (a == u"table.select" || a == u"table.sqlselect") {
        if (def.source != DwSource::Select) return u"the DataWindow has no SELECT";
        if (!IsOneSelect(value)) return u"the table select must be exactly one SELECT";
        def.select = std::move(value);
        return u"";
      }
      if (a == u"table.updatetable") {
        if (!value.empty() && !IsTableName(value)) return u"invalid table name";
        def.update_table = std::move(value);
        return u"";
      }
      if (a == u"readonly") {
        auto b = ParseBool(value);
        if (!b) return u"ReadOnly takes yes or no";
        def.read_only = *b;
        return u"";
      }
      return unknown;
    case Target::Column: {
      DwColumn& c = def.columns[t.index];
      if (a == u"tag") c.tag = std::move(value);
      else if (a == u"initial") c.initial = std::move(value);
      else if (a == u"format") c.format = std::move(value);
      else if (a == u"dbname") {
        if (!IsTableName(value)) return u"invalid database name";
        c.dbname = std::move(value);
      } else if (a == u"update" || a == u"key") {
        auto b = ParseBool(value);
        if (!b) return a + u" takes yes or no";
        (a == u"key" ? c.key : c.updatable) = *b;
      } else {
        return unknown;
      }
      return u"";
    }
    case Target::Compute: {
      DwCompute& c = def.computes[t.index];
      if (a == u"expression") c.expression = std::move(value);
      else if (a == u"format") c.format = std::move(value);
      else return unknown;
      return u"";
    }
    case Target::Text:
      if (a != u"text") return unknown;
      def.texts[t.index].text = std::move(value);
      return u"";
  }
  return unknown;
}

}  // namespace

// Turns "it~'s" into "it's" and "~~n" into a tilde followed by n, because each pair is consumed in
// one step. An unknown pair such as "~x" keeps both units, and a tilde at the very end stays as it
// is.
std::u16string ReadTildeEscapes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c != u'~' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    char16_t e = text[++i];
    switch (e) {
      case u'\'': out += u'\''; break;
      case u'"': out += u'"'; break;
      case u'~': out += u'~'; break;
      case u'r': out += u'\r'; break;
      case u'n': out += u'\n'; break;
      case u't': out += u'\t'; break;
      default:
        out += u'~';
        out += e;
    }
  }
  return out;
}

std::u16string DescribeDefinition(const DwDefinition& def, std::u16string_view attributes) {
  std::u16string out;
  std::size_t i = 0;
  bool first = true;
  const std::size_t n = attributes.size();
  while (i < n) {
    while (i < n && IsBlank(attributes[i])) ++i;
    std::size_t b = i;
    while (i < n && !IsBlank(attributes[i])) ++i;
    if (b == i) break;
    if (!first) out += u'\n';
    first = false;
    out += DescribeOne(def, attributes.substr(b, i - b));
  }
  return first ? u"!" : out;
}

// Applies assignments from left to right and stops at the first fault. Those before it stay
// applied, so a caller that needs all or nothing must work on a copy. A text that is empty or all
// blanks succeeds with "".
std::u16string ModifyDefinition(DwDefinition& def, std::u16string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  for (;;) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i == n) return u"";
    const std::size_t path_at = i;
    // Stopping at a quote as well means that a path with a quote in it fails the test for '='
    // below, with the position of that quote.
    while (i < n && !IsBlank(text[i]) && text[i] != u'=' && text[i] != u'\'' && text[i] != u'"')
      ++i;
    std::u16string_view path = text.substr(path_at, i - path_at);
    while (i < n && IsBlank(text[i])) ++i;
    if (path.empty() || i == n || text[i] != u'=')
      return At(text, i) + u"incorrect syntax.";
    ++i;
    while (i < n && IsBlank(text[i])) ++i;
    if (i == n) return At(text, i) + u"incorrect syntax.";
    std::u16string value;
    if (text[i] == u'\'' || text[i] == u'"') {
      // The closing quote must match the opening one, so the other kind may stand inside
      // unescaped. The scan steps over a tilde and the unit after it, so "~'" does not end a value
      // in single quotes.
      const char16_t q = text[i++];
      const std::size_t b = i;
      while (i < n && text[i] != q) i += (text[i] == u'~' && i + 1 < n) ? 2 : 1;
      if (i >= n) return At(text, b - 1) + u"unterminated quoted value.";
      // Escapes are resolved only after the end is found; done earlier, an unescaped quote would
      // look like the closing one. No blank is needed between the closing quote and the next path.
      value = ReadTildeEscapes(text.substr(b, i - b));
      ++i;
    } else {
      // An unquoted value runs to the next blank and is taken literally: tildes are not read as
      // escapes, and a quote inside it is an ordinary unit.
      const std::size_t b = i;
      while (i < n && !IsBlank(text[i])) ++i;
      value = std::u16string(text.substr(b, i - b));
    }
    std::u16string fault = Assign(def, path, std::move(value));
    // Points at the start of the path, even when the value is what was refused. Syntax faults
    // instead point at the place where reading stopped, or at the opening quote.
    if (!fault.empty()) return At(text, path_at) + fault + u".";
  }
}

}  // namespace pb
