// Describe / Modify of definition properties (see dw_describe.h).
//
// Both parse their text with a plain cursor: the texts come from scripts that build them by
// concatenation (a whole SELECT inside quotes), so every fault must be an answer and never a
// crash. Names of objects and attributes compare without regard to case.
#include "platform/pb/dw/dw_describe.h"

#include <optional>

#include "platform/pb/dw/dw_compiled.h"

namespace pb {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string Number(long long n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

std::u16string YesNo(bool b) { return b ? u"yes" : u"no"; }

std::optional<bool> ParseBool(std::u16string_view v) {
  if (NameEquals(v, u"yes") || NameEquals(v, u"true") || v == u"1") return true;
  if (NameEquals(v, u"no") || NameEquals(v, u"false") || v == u"0") return false;
  return std::nullopt;
}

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
  enum Kind { None, Window, Column, Compute, Text, Line } kind = None;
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
  } else if ((t.index = def.FindLine(obj)) >= 0) {
    t.kind = Target::Line;
  }
  return t;
}

// A property that may be an expression, as the runtime answers it: the constant alone, or the
// default and the expression separated by a tab, in double quotes.
std::u16string PropAnswer(const DwPropValue& p) {
  if (p.expression.empty()) return p.value;
  return u"\"" + p.value + u"\t" + p.expression + u"\"";
}

// Display properties of a column, computed field, text or group box; nullopt when `a` is none
// of them.
std::optional<std::u16string> DescribeLook(const DwLook& l, const std::u16string& a,
                                           bool column) {
  if (a == u"band") return std::u16string(BandName(l.band));
  if (a == u"x") return Number(l.x);
  if (a == u"y") return Number(l.y);
  if (a == u"width") return Number(l.width);
  if (a == u"height") return Number(l.height);
  if (a == u"font.face") return l.font.face;
  if (a == u"font.height") return Number(l.font.height);
  if (a == u"font.weight") return Number(l.font.weight);
  if (a == u"font.charset") return Number(l.font.charset);
  if (a == u"color") return PropAnswer(l.color);
  if (a == u"background.color") return PropAnswer(l.background_color);
  if (a == u"background.mode")
    return l.background_color.value == Number(kColorTransparent) && l.background_color.expression.empty()
               ? u"1" : u"0";
  if (a == u"alignment") return Number(int(l.alignment));
  if (a == u"border") return Number(int(l.border));
  if (a == u"visible") return PropAnswer(l.visible);
  if (column && a == u"tabsequence") return Number(l.tab_sequence);
  return std::nullopt;
}

std::u16string Sparse(const DwDefinition& def) {
  std::u16string out;
  for (const DwColumn& c : def.columns) {
    if (!c.suppress) continue;
    if (!out.empty()) out += u'\t';
    out += c.name;
  }
  return out.empty() ? u"?" : out;
}

std::u16string OrUnset(const std::u16string& v) { return v.empty() ? u"?" : v; }

// The answer to one path; nullopt when the object or attribute does not exist.
std::optional<std::u16string> DescribeOne(const DwDefinition& def, std::u16string_view path) {
  Target t = Resolve(def, path);
  const std::u16string& a = t.attr;
  switch (t.kind) {
    case Target::None:
      return std::nullopt;
    case Target::Window:
      if (a == u"table.updatetable") return OrUnset(def.update_table);
      if (a == u"table.select" || a == u"table.sqlselect")
        return def.source == DwSource::Select ? OrUnset(def.select) : u"?";
      if (a == u"table.filter") return OrUnset(def.filter);
      if (a == u"table.sort") return OrUnset(def.sort);
      if (a == u"column.count") return Number((long long)def.columns.size());
      if (a == u"readonly") return YesNo(def.read_only);
      if (a == u"name") return def.name;
      if (a == u"processing") return def.style == DwStyle::Grid ? u"1" : u"0";
      if (a == u"header.height") return Number(def.bands.header);
      if (a == u"detail.height") return Number(def.bands.detail);
      if (a == u"summary.height") return Number(def.bands.summary);
      if (a == u"footer.height") return Number(def.bands.footer);
      if (a == u"color") return PropAnswer(def.color);
      if (a == u"sparse") return Sparse(def);
      return std::nullopt;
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
      if (a == u"visible" && !c.look.placed) return u"0";
      if (c.look.placed) {
        if (auto v = DescribeLook(c.look, a, true)) return *v;
      }
      if (a == u"edit.style") return c.dropdown ? u"dddw" : u"edit";
      if (a == u"dddw.name") return c.dropdown ? c.dropdown->object : u"?";
      if (a == u"dddw.datacolumn") return c.dropdown ? c.dropdown->data_column : u"?";
      if (a == u"dddw.displaycolumn") return c.dropdown ? c.dropdown->display_column : u"?";
      return std::nullopt;
    }
    case Target::Compute: {
      const DwCompute& c = def.computes[t.index];
      if (a == u"name") return c.name;
      if (a == u"type") return u"compute";
      if (a == u"expression") return c.expression;
      if (a == u"format") return c.format.empty() ? u"[general]" : c.format;
      if (auto v = DescribeLook(c.look, a, false)) return *v;
      return std::nullopt;
    }
    case Target::Text: {
      const DwText& x = def.texts[t.index];
      if (a == u"name") return x.name;
      if (a == u"type") return x.group_box ? u"groupbox" : u"text";
      if (a == u"text") return x.text;
      if (auto v = DescribeLook(x.look, a, false)) return *v;
      return std::nullopt;
    }
    case Target::Line: {
      const DwLine& l = def.lines[t.index];
      if (a == u"name") return l.name;
      if (a == u"type") return u"line";
      if (a == u"band") return std::u16string(BandName(l.band));
      if (a == u"x1") return Number(l.x1);
      if (a == u"y1") return Number(l.y1);
      if (a == u"x2") return Number(l.x2);
      if (a == u"y2") return Number(l.y2);
      if (a == u"pen.width") return Number(l.pen_width);
      if (a == u"pen.color") return PropAnswer(l.pen_color);
      if (a == u"visible") return PropAnswer(l.visible);
      return std::nullopt;
    }
  }
  return std::nullopt;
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

std::u16string TrimBlanks(std::u16string_view v) {
  while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
  return std::u16string(v);
}

// "default" or "default<tab>expression" (the expression may stand in double quotes), as a
// property that may be an expression is set. The default must be a whole number and the
// expression must compile over the object's columns; `flag` takes only 0 and 1.
std::u16string ReadPropValue(const DwDefinition& def, const std::u16string& value, bool flag,
                             DwPropValue& out) {
  std::size_t tab = value.find(u'\t');
  std::u16string constant = TrimBlanks(std::u16string_view(value).substr(0, tab));
  std::u16string expression;
  if (tab != std::u16string::npos) {
    expression = TrimBlanks(std::u16string_view(value).substr(tab + 1));
    if (expression.size() >= 2 && expression.front() == u'"' && expression.back() == u'"')
      expression = expression.substr(1, expression.size() - 2);
    if (expression.empty()) return u"the expression is empty";
  }
  auto n = ParseWhole(constant);
  if (!n || (flag && *n != 0 && *n != 1))
    return flag ? u"the value must be 0 or 1" : u"the value must be a whole number";
  if (!expression.empty()) {
    DwCompiled schema(def);
    ExprError error;
    if (!Expression::Compile(expression, schema, &error))
      return u"the expression does not compile: " + error.message;
  }
  out.value = Number(*n);
  out.expression = std::move(expression);
  return u"";
}

// Sets a display property of a column, computed field, text or group box. "" when set, "?"
// when `a` names no display property, otherwise the fault.
std::u16string AssignLook(const DwDefinition& def, DwLook& l, const std::u16string& a,
                          const std::u16string& value, bool column) {
  auto units = [&](std::int32_t& field, bool size) -> std::u16string {
    auto n = ParseUnits(value);
    if (!n || (size && *n < 0)) return a + u" takes a whole number of units";
    field = *n;
    return u"";
  };
  std::u16string fault = u"?";
  if (a == u"x") fault = units(l.x, false);
  else if (a == u"y") fault = units(l.y, false);
  else if (a == u"width") fault = units(l.width, true);
  else if (a == u"height") fault = units(l.height, true);
  else if (a == u"band") {
    auto b = BandOfName(value);
    if (!b) return u"band takes header, detail, summary or footer";
    l.band = *b;
    fault = u"";
  } else if (a == u"font.face") {
    if (value.empty()) return u"font.face takes a face name";
    l.font.face = value;
    fault = u"";
  } else if (a == u"font.height" || a == u"font.weight" || a == u"font.charset") {
    auto n = ParseWhole(value);
    if (!n) return a + u" takes a whole number";
    (a == u"font.height" ? l.font.height : a == u"font.weight" ? l.font.weight : l.font.charset) =
        *n;
    fault = u"";
  } else if (a == u"color" || a == u"background.color" || a == u"visible") {
    fault = ReadPropValue(def, value, a == u"visible",
                          a == u"color" ? l.color
                          : a == u"visible" ? l.visible : l.background_color);
  } else if (a == u"alignment") {
    auto v = value.size() == 1 ? AlignOfName(value) : std::nullopt;
    if (!v) return u"alignment takes 0, 1, 2 or 3";
    l.alignment = *v;
    fault = u"";
  } else if (a == u"border") {
    auto v = value.size() == 1 ? BorderOfName(value) : std::nullopt;
    if (!v) return u"border takes 0 to 6";
    l.border = *v;
    fault = u"";
  } else if (column && a == u"tabsequence") {
    auto n = ParseUnits(value);
    if (!n || *n < 0) return u"tabsequence takes a whole number from 0";
    l.tab_sequence = *n;
    fault = u"";
  }
  // A column that gets a display property gets a display object.
  if (fault.empty()) l.placed = true;
  return fault;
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
      for (DwBand b : {DwBand::Header, DwBand::Detail, DwBand::Summary, DwBand::Footer}) {
        if (a != std::u16string(BandName(b)) + u".height") continue;
        auto n = ParseUnits(value);
        if (!n || *n < 0) return a + u" takes a whole number of units";
        def.bands.of(b) = *n;
        return u"";
      }
      if (a == u"color") return ReadPropValue(def, value, false, def.color);
      if (a == u"sparse") {
        // A tab-separated list of column names; the others show every value.
        std::vector<bool> suppress(def.columns.size());
        std::size_t b = 0;
        while (b <= value.size()) {
          std::size_t e = value.find(u'\t', b);
          if (e == std::u16string::npos) e = value.size();
          std::u16string name = TrimBlanks(std::u16string_view(value).substr(b, e - b));
          if (!name.empty()) {
            int c = def.FindColumn(name);
            if (c < 0) return u"sparse names no column " + name;
            suppress[c] = true;
          }
          b = e + 1;
        }
        for (std::size_t i = 0; i < suppress.size(); ++i) def.columns[i].suppress = suppress[i];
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
        DwLook look = c.look;
        std::u16string fault = AssignLook(def, look, a, value, true);
        if (fault == u"?") return unknown;
        if (!fault.empty()) return fault;
        def.columns[t.index].look = std::move(look);
      }
      return u"";
    }
    case Target::Compute: {
      DwCompute& c = def.computes[t.index];
      if (a == u"expression") c.expression = std::move(value);
      else if (a == u"format") c.format = std::move(value);
      else {
        DwLook look = c.look;
        std::u16string fault = AssignLook(def, look, a, value, false);
        if (fault == u"?") return unknown;
        if (!fault.empty()) return fault;
        def.computes[t.index].look = std::move(look);
      }
      return u"";
    }
    case Target::Text: {
      if (a == u"text") {
        def.texts[t.index].text = std::move(value);
        return u"";
      }
      DwLook look = def.texts[t.index].look;
      std::u16string fault = AssignLook(def, look, a, value, false);
      if (fault == u"?") return unknown;
      if (!fault.empty()) return fault;
      def.texts[t.index].look = std::move(look);
      return u"";
    }
    case Target::Line: {
      DwLine& l = def.lines[t.index];
      auto units = [&](std::int32_t& field, bool size) -> std::u16string {
        auto n = ParseUnits(value);
        if (!n || (size && *n < 0)) return a + u" takes a whole number of units";
        field = *n;
        return u"";
      };
      if (a == u"x1") return units(l.x1, false);
      if (a == u"y1") return units(l.y1, false);
      if (a == u"x2") return units(l.x2, false);
      if (a == u"y2") return units(l.y2, false);
      if (a == u"pen.width") return units(l.pen_width, true);
      if (a == u"band") {
        auto b = BandOfName(value);
        if (!b) return u"band takes header, detail, summary or footer";
        l.band = *b;
        return u"";
      }
      if (a == u"pen.color" || a == u"visible") {
        DwPropValue p;
        std::u16string fault = ReadPropValue(def, value, a == u"visible", p);
        if (!fault.empty()) return fault;
        (a == u"visible" ? def.lines[t.index].visible : def.lines[t.index].pen_color) = p;
        return u"";
      }
      return unknown;
    }
  }
  return unknown;
}

}  // namespace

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
    std::optional<std::u16string> answer = DescribeOne(def, attributes.substr(b, i - b));
    // An invalid item ends the answer: the rest of the list is not looked at.
    if (!answer) {
      out += u'!';
      break;
    }
    out += *answer;
  }
  return first ? u"!" : out;
}

std::u16string ModifyDefinition(DwDefinition& def, std::u16string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  for (;;) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i == n) return u"";
    const std::size_t path_at = i;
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
      const char16_t q = text[i++];
      const std::size_t b = i;
      while (i < n && text[i] != q) i += (text[i] == u'~' && i + 1 < n) ? 2 : 1;
      if (i >= n) return At(text, b - 1) + u"unterminated quoted value.";
      value = ReadTildeEscapes(text.substr(b, i - b));
      ++i;
    } else {
      const std::size_t b = i;
      while (i < n && !IsBlank(text[i])) ++i;
      value = std::u16string(text.substr(b, i - b));
    }
    std::u16string fault = Assign(def, path, std::move(value));
    if (!fault.empty()) return At(text, path_at) + fault + u".";
  }
}

}  // namespace pb
