// Reader and writer of definition files.
//
// A file is a sequence of lines; a line is a keyword and its values. Values are bare words or
// double-quoted texts with the runtime's tilde escapes, and a quoted text may run over several
// lines (a long SELECT reads well that way). Sections begin with "datawindow", "column",
// "compute" and "text"; other keywords set a property of the current section. The reader is a
// small hand-written tokenizer because the format is ours and must reject faults with a line
// number rather than guess.
#include "platform/pb/dw/dw_format.h"

#include <vector>

#include "platform/pb/dw/dw_compiled.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

constexpr std::size_t kMaxColumns = 4096;

struct Token {
  std::u16string text;
  bool quoted = false;
};

class Reader {
 public:
  explicit Reader(std::u16string text) : s_(std::move(text)) {}

  // Reads the tokens of the next logical line into `out`; false at the end of the text.
  // A fault sets error_.
  bool NextLine(std::vector<Token>& out) {
    out.clear();
    while (pos_ < s_.size()) {
      line_ = next_line_;
      bool had = false;
      while (pos_ < s_.size()) {
        char16_t c = s_[pos_];
        if (c == u'\n') { ++pos_; ++next_line_; break; }
        if (c == u' ' || c == u'\t' || c == u'\r') { ++pos_; continue; }
        if (c == u'#' && !had) {  // comment line
          while (pos_ < s_.size() && s_[pos_] != u'\n') ++pos_;
          continue;
        }
        had = true;
        Token t;
        if (c == u'"') {
          t.quoted = true;
          ++pos_;
          bool closed = false;
          while (pos_ < s_.size()) {
            char16_t d = s_[pos_++];
            if (d == u'\n') ++next_line_;
            if (d == u'"') { closed = true; break; }
            if (d == u'~' && pos_ < s_.size()) {
              char16_t e = s_[pos_++];
              switch (e) {
                case u'n': t.text += u'\n'; break;
                case u'r': t.text += u'\r'; break;
                case u't': t.text += u'\t'; break;
                case u'"': t.text += u'"'; break;
                case u'\'': t.text += u'\''; break;
                case u'~': t.text += u'~'; break;
                default:
                  if (e == u'\n') ++next_line_;
                  t.text += u'~';
                  t.text += e;
              }
              continue;
            }
            t.text += d;
          }
          if (!closed) { error_ = u"unterminated quoted text"; return false; }
        } else {
          while (pos_ < s_.size()) {
            char16_t d = s_[pos_];
            if (d == u' ' || d == u'\t' || d == u'\r' || d == u'\n' || d == u'"') break;
            t.text += d;
            ++pos_;
          }
        }
        out.push_back(std::move(t));
      }
      if (!out.empty()) return true;
    }
    return false;
  }

  int line() const { return line_; }
  const std::u16string& error() const { return error_; }

 private:
  std::u16string s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int next_line_ = 1;
  std::u16string error_;
};

std::optional<bool> ParseYesNo(std::u16string_view v) {
  if (NameEquals(v, u"yes") || NameEquals(v, u"true") || v == u"1") return true;
  if (NameEquals(v, u"no") || NameEquals(v, u"false") || v == u"0") return false;
  return std::nullopt;
}

bool IsName(std::u16string_view v) {
  if (v.empty() || v.size() > 128) return false;
  for (char16_t c : v) {
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
              c == u'_' || c == u'.' || c == u'$' || c == u'#';
    if (!ok) return false;
  }
  char16_t f = v[0];
  return !(f >= u'0' && f <= u'9');
}

enum class Section { None, Window, Column, Compute, Text, Line };

// The value of a property that may be an expression: `kw value ["expression"]`.
bool ReadProp(const std::vector<Token>& t, DwPropValue& out) {
  if (t.size() != 2 && t.size() != 3) return false;
  if (!ParseWhole(t[1].text)) return false;
  out.value = t[1].text;
  out.expression = t.size() == 3 ? t[2].text : u"";
  return true;
}

// A visible flag: yes/no (stored as "1"/"0") and an optional expression.
bool ReadVisible(const std::vector<Token>& t, DwPropValue& out) {
  if (t.size() != 2 && t.size() != 3) return false;
  auto b = ParseYesNo(t[1].text);
  if (!b) return false;
  out.value = *b ? u"1" : u"0";
  out.expression = t.size() == 3 ? t[2].text : u"";
  return true;
}

// Reads one presentation keyword of a drawn object into `look`. Answers "" when it was read,
// "?" when `kw` is not a presentation keyword, otherwise the fault.
std::u16string ReadLook(const std::u16string& kw, const std::vector<Token>& t, DwLook& look,
                        bool column) {
  const std::size_t nv = t.size() - 1;
  auto whole = [&](std::size_t i) { return ParseWhole(t[i].text); };
  if (kw == u"band") {
    auto b = nv == 1 ? BandOfName(t[1].text) : std::nullopt;
    if (!b) return u"band needs header, detail, summary or footer";
    look.band = *b;
  } else if (kw == u"at") {
    std::optional<std::int32_t> v[4];
    for (std::size_t i = 0; i < 4 && nv == 4; ++i) v[i] = ParseUnits(t[i + 1].text);
    if (nv != 4 || !v[0] || !v[1] || !v[2] || !v[3] || *v[2] < 0 || *v[3] < 0)
      return u"at needs x, y, width and height";
    look.x = *v[0];
    look.y = *v[1];
    look.width = *v[2];
    look.height = *v[3];
  } else if (kw == u"font_face") {
    if (nv != 1 || t[1].text.empty()) return u"font_face needs one name";
    look.font.face = t[1].text;
  } else if (kw == u"font_height" || kw == u"font_weight" || kw == u"font_charset") {
    auto n = nv == 1 ? whole(1) : std::nullopt;
    if (!n) return kw + u" needs one whole number";
    (kw == u"font_height" ? look.font.height
     : kw == u"font_weight" ? look.font.weight : look.font.charset) = *n;
  } else if (kw == u"color" || kw == u"background") {
    if (!ReadProp(t, kw == u"color" ? look.color : look.background_color))
      return kw + u" needs a colour and an optional expression";
  } else if (kw == u"alignment") {
    auto a = nv == 1 ? AlignOfName(t[1].text) : std::nullopt;
    if (!a) return u"alignment needs left, right, center or justify";
    look.alignment = *a;
  } else if (kw == u"border") {
    auto b = nv == 1 ? BorderOfName(t[1].text) : std::nullopt;
    if (!b) return u"border needs none, shadow, box, resize, underline, lowered or raised";
    look.border = *b;
  } else if (kw == u"visible") {
    if (!ReadVisible(t, look.visible)) return u"visible needs yes or no and an optional expression";
  } else if (kw == u"tab" && column) {
    auto n = nv == 1 ? whole(1) : std::nullopt;
    if (!n || *n < 0 || *n > 32767) return u"tab needs one order from 0";
    look.tab_sequence = *n;
  } else {
    return u"?";
  }
  look.placed = true;
  return u"";
}

// "<object>.<property>" of the first presentation expression that does not compile over the
// object's columns and computed fields; "" when all do.
std::u16string FirstBadExpression(const DwDefinition& def) {
  std::optional<DwCompiled> schema;
  auto bad = [&](const DwPropValue& p) {
    if (p.expression.empty()) return false;
    if (!schema) schema.emplace(def);
    return !Expression::Compile(p.expression, *schema);
  };
  auto look = [&](const std::u16string& name, const DwLook& l) -> std::u16string {
    if (bad(l.color)) return name + u".color";
    if (bad(l.background_color)) return name + u".background";
    if (bad(l.visible)) return name + u".visible";
    return u"";
  };
  if (bad(def.color)) return u"DataWindow.color";
  for (const auto& c : def.columns)
    if (auto b = look(c.name, c.look); !b.empty()) return b;
  for (const auto& c : def.computes)
    if (auto b = look(c.name, c.look); !b.empty()) return b;
  for (const auto& x : def.texts)
    if (auto b = look(x.name, x.look); !b.empty()) return b;
  for (const auto& l : def.lines) {
    if (bad(l.pen_color)) return l.name + u".pen_color";
    if (bad(l.visible)) return l.name + u".visible";
  }
  return u"";
}

}  // namespace

DwParseResult ParseDefinition(std::string_view utf8_text) {
  DwParseResult r;
  auto text = Utf8ToUtf16Strict(utf8_text);
  if (!text) {
    r.line = 1;
    r.message = u"the file is not UTF-8";
    return r;
  }
  Reader rd(std::move(*text));
  DwDefinition def;
  Section sec = Section::None;
  bool seen_window = false, seen_source = false;
  std::vector<Token> t;
  auto fail = [&](std::u16string msg) {
    r.line = rd.line();
    r.message = std::move(msg);
    return r;
  };
  while (rd.NextLine(t)) {
    const std::u16string kw = LowerName(t[0].text);
    const std::size_t nv = t.size() - 1;
    auto need = [&](std::size_t n) { return nv == n; };
    if (t[0].quoted) return fail(u"a line must begin with a keyword");
    if (kw == u"datawindow") {
      if (seen_window) return fail(u"a file holds one DataWindow object");
      if (!need(1) || !IsName(t[1].text)) return fail(u"datawindow needs one name");
      def.name = t[1].text;
      seen_window = true;
      sec = Section::Window;
      continue;
    }
    if (!seen_window) return fail(u"the file must begin with datawindow");
    if (kw == u"column" || kw == u"compute" || kw == u"text" || kw == u"groupbox" ||
        kw == u"line") {
      if (!need(1) || !IsName(t[1].text)) return fail(kw + u" needs one name");
      const std::u16string& n = t[1].text;
      if (def.HasObject(n)) return fail(u"the name " + n + u" is used twice");
      if (def.columns.size() + def.computes.size() + def.texts.size() + def.lines.size() >=
          kMaxColumns)
        return fail(u"too many objects");
      if (kw == u"column") {
        DwColumn c;
        c.name = n;
        def.columns.push_back(std::move(c));
        sec = Section::Column;
      } else if (kw == u"compute") {
        DwCompute c;
        c.name = n;
        def.computes.push_back(std::move(c));
        sec = Section::Compute;
      } else if (kw == u"line") {
        DwLine l;
        l.name = n;
        def.lines.push_back(std::move(l));
        sec = Section::Line;
      } else {
        DwText x;
        x.name = n;
        x.group_box = kw == u"groupbox";
        def.texts.push_back(std::move(x));
        sec = Section::Text;
      }
      continue;
    }
    if (sec == Section::Window) {
      if (kw == u"style") {
        if (!need(1)) return fail(u"style needs one value");
        std::u16string v = LowerName(t[1].text);
        if (v == u"grid") def.style = DwStyle::Grid;
        else if (v == u"freeform") def.style = DwStyle::Freeform;
        else if (v == u"tabular") def.style = DwStyle::Tabular;
        else return fail(u"unknown style " + t[1].text);
      } else if (kw == u"source") {
        if (!need(1)) return fail(u"source needs one value");
        std::u16string v = LowerName(t[1].text);
        if (v == u"select") def.source = DwSource::Select;
        else if (v == u"external") def.source = DwSource::External;
        else return fail(u"unknown source " + t[1].text);
        seen_source = true;
      } else if (kw == u"select") {
        if (!need(1)) return fail(u"select needs one quoted statement");
        if (!IsOneSelect(t[1].text)) return fail(u"select must hold exactly one SELECT");
        def.select = t[1].text;
        if (!seen_source) def.source = DwSource::Select;
      } else if (kw == u"argument") {
        if (!need(2) || !IsName(t[1].text)) return fail(u"argument needs a name and a type");
        auto k = KindOfTypeText(t[2].text);
        if (!k) return fail(u"unknown type " + t[2].text);
        def.arguments.push_back(DwArgument{t[1].text, *k, t[2].text});
      } else if (kw == u"filter" || kw == u"sort") {
        if (!need(1)) return fail(kw + u" needs one quoted text");
        (kw == u"filter" ? def.filter : def.sort) = t[1].text;
      } else if (kw == u"update_table") {
        if (!need(1) || !IsName(t[1].text)) return fail(u"update_table needs one name");
        def.update_table = t[1].text;
      } else if (kw == u"read_only") {
        auto b = nv == 1 ? ParseYesNo(t[1].text) : std::nullopt;
        if (!b) return fail(u"read_only needs yes or no");
        def.read_only = *b;
      } else if (kw == u"band") {
        auto b = nv == 2 ? BandOfName(t[1].text) : std::nullopt;
        auto h = nv == 2 ? ParseUnits(t[2].text) : std::nullopt;
        if (!b || !h || *h < 0) return fail(u"band needs a band name and its height");
        def.bands.of(*b) = *h;
      } else if (kw == u"color") {
        if (!ReadProp(t, def.color)) return fail(u"color needs a colour and an optional expression");
      } else {
        return fail(u"unknown keyword " + t[0].text);
      }
      continue;
    }
    if (sec == Section::Column) {
      DwColumn& c = def.columns.back();
      if (kw == u"dbname" || kw == u"type" || kw == u"tag" || kw == u"initial" ||
          kw == u"header" || kw == u"format") {
        if (!need(1)) return fail(kw + u" needs one value");
        const std::u16string& v = t[1].text;
        if (kw == u"dbname") c.dbname = v;
        else if (kw == u"type") {
          auto k = KindOfTypeText(v);
          if (!k) return fail(u"unknown type " + v);
          c.type_text = v;
          c.kind = *k;
        } else if (kw == u"tag") c.tag = v;
        else if (kw == u"initial") c.initial = v;
        else if (kw == u"format") c.format = v;
        else {
          std::u16string hn = c.name + u"_t";
          if (def.HasObject(hn)) return fail(u"the name " + hn + u" is used twice");
          DwText x;
          x.name = std::move(hn);
          x.text = v;
          def.texts.push_back(std::move(x));
        }
      } else if (kw == u"key" || kw == u"update" || kw == u"suppress") {
        auto b = nv == 1 ? ParseYesNo(t[1].text) : std::optional<bool>(nv == 0);
        if (!b || nv > 1) return fail(kw + u" takes yes or no");
        (kw == u"key" ? c.key : kw == u"update" ? c.updatable : c.suppress) = *b;
      } else if (kw == u"dropdown") {
        if (!need(3) || !IsName(t[1].text) || !IsName(t[2].text) || !IsName(t[3].text))
          return fail(u"dropdown needs an object, a data column and a display column");
        c.dropdown = DwDropDown{t[1].text, t[2].text, t[3].text};
      } else {
        std::u16string fault = ReadLook(kw, t, c.look, true);
        if (fault == u"?") return fail(u"unknown column keyword " + t[0].text);
        if (!fault.empty()) return fail(fault);
      }
      continue;
    }
    if (sec == Section::Compute) {
      DwCompute& c = def.computes.back();
      if (kw == u"expression" && need(1)) c.expression = t[1].text;
      else if (kw == u"format" && need(1)) c.format = t[1].text;
      else {
        std::u16string fault = ReadLook(kw, t, c.look, false);
        if (fault == u"?") return fail(u"unknown compute keyword or value " + t[0].text);
        if (!fault.empty()) return fail(fault);
      }
      continue;
    }
    if (sec == Section::Text) {
      DwText& x = def.texts.back();
      if (kw == u"value") {
        if (!need(1)) return fail(u"value needs one quoted text");
        x.text = t[1].text;
        continue;
      }
      std::u16string fault = ReadLook(kw, t, x.look, false);
      if (fault == u"?") return fail(u"unknown text keyword " + t[0].text);
      if (!fault.empty()) return fail(fault);
      continue;
    }
    if (sec == Section::Line) {
      DwLine& l = def.lines.back();
      if (kw == u"band") {
        auto b = need(1) ? BandOfName(t[1].text) : std::nullopt;
        if (!b) return fail(u"band needs header, detail, summary or footer");
        l.band = *b;
      } else if (kw == u"points") {
        std::optional<std::int32_t> v[4];
        for (std::size_t i = 0; i < 4 && nv == 4; ++i) v[i] = ParseUnits(t[i + 1].text);
        if (nv != 4 || !v[0] || !v[1] || !v[2] || !v[3])
          return fail(u"points needs x1, y1, x2 and y2");
        l.x1 = *v[0];
        l.y1 = *v[1];
        l.x2 = *v[2];
        l.y2 = *v[3];
      } else if (kw == u"pen_width") {
        auto w = need(1) ? ParseUnits(t[1].text) : std::nullopt;
        if (!w || *w < 0) return fail(u"pen_width needs one width");
        l.pen_width = *w;
      } else if (kw == u"pen_color") {
        if (!ReadProp(t, l.pen_color))
          return fail(u"pen_color needs a colour and an optional expression");
      } else if (kw == u"visible") {
        if (!ReadVisible(t, l.visible))
          return fail(u"visible needs yes or no and an optional expression");
      } else {
        return fail(u"unknown line keyword " + t[0].text);
      }
      continue;
    }
  }
  if (!rd.error().empty()) return fail(rd.error());
  if (!seen_window) return fail(u"the file must begin with datawindow");
  for (auto& c : def.columns) {
    if (c.type_text.empty()) {
      r.line = rd.line();
      r.message = u"column " + c.name + u" has no type";
      return r;
    }
  }
  if (def.source == DwSource::Select && def.select.empty())
    return fail(u"a select source needs a select");
  for (auto& c : def.computes)
    if (c.expression.empty()) return fail(u"compute " + c.name + u" has no expression");
  if (std::u16string bad = FirstBadExpression(def); !bad.empty())
    return fail(u"the expression of " + bad + u" does not compile");
  r.definition = std::move(def);
  return r;
}

namespace {

void Quote(std::u16string_view v, std::string& out) {
  std::u16string q;
  q += u'"';
  for (char16_t c : v) {
    switch (c) {
      case u'"': q += u"~\""; break;
      case u'~': q += u"~~"; break;
      case u'\r': q += u"~r"; break;
      case u'\t': q += u"~t"; break;
      default: q += c;  // newlines stay: a quoted text may span lines
    }
  }
  q += u'"';
  AppendUtf16AsUtf8(q, out);
}

void Line(std::string& out, std::string_view indent, std::string_view kw,
          std::initializer_list<std::u16string_view> quoted) {
  out += indent;
  out += kw;
  for (auto v : quoted) {
    out += ' ';
    Quote(v, out);
  }
  out += '\n';
}

void Word(std::string& out, std::u16string_view w) {
  out += ' ';
  AppendUtf16AsUtf8(w, out);
}

void Number(std::string& out, std::int32_t n) {
  out += ' ';
  out += std::to_string(n);
}

void Prop(std::string& out, std::string_view indent, std::string_view kw, const DwPropValue& p) {
  out += indent;
  out += kw;
  out += ' ';
  Quote(p.value, out);
  if (!p.expression.empty()) {
    out += ' ';
    Quote(p.expression, out);
  }
  out += '\n';
}

void WriteVisible(std::string& out, const DwPropValue& v) {
  // The reader takes yes/no: any constant other than "0" was written as visible.
  out += v.value == u"0" ? "  visible no" : "  visible yes";
  if (!v.expression.empty()) {
    out += ' ';
    Quote(v.expression, out);
  }
  out += '\n';
}

// The presentation lines of a placed object, defaults left out but its place always written.
void WriteLook(std::string& out, const DwLook& look) {
  if (!look.placed) return;
  const DwLook d;
  if (look.band != d.band) {
    out += "  band";
    Word(out, BandName(look.band));
    out += '\n';
  }
  out += "  at";
  Number(out, look.x);
  Number(out, look.y);
  Number(out, look.width);
  Number(out, look.height);
  out += '\n';
  if (look.font.face != d.font.face) Line(out, "  ", "font_face", {look.font.face});
  auto whole = [&](std::string_view kw, std::int32_t v, std::int32_t dv) {
    if (v == dv) return;
    out += "  ";
    out += kw;
    Number(out, v);
    out += '\n';
  };
  whole("font_height", look.font.height, d.font.height);
  whole("font_weight", look.font.weight, d.font.weight);
  whole("font_charset", look.font.charset, d.font.charset);
  if (look.color != d.color) Prop(out, "  ", "color", look.color);
  if (look.background_color != d.background_color)
    Prop(out, "  ", "background", look.background_color);
  if (look.alignment != d.alignment) {
    out += "  alignment";
    Word(out, AlignName(look.alignment));
    out += '\n';
  }
  if (look.border != d.border) {
    out += "  border";
    Word(out, BorderName(look.border));
    out += '\n';
  }
  if (look.visible != d.visible) WriteVisible(out, look.visible);
  whole("tab", look.tab_sequence, d.tab_sequence);
}

}  // namespace

std::string WriteDefinition(const DwDefinition& def) {
  std::string out;
  out += "datawindow ";
  AppendUtf16AsUtf8(def.name, out);
  out += '\n';
  out += def.style == DwStyle::Grid ? "style grid\n"
         : def.style == DwStyle::Freeform ? "style freeform\n" : "style tabular\n";
  out += def.source == DwSource::Select ? "source select\n" : "source external\n";
  if (!def.select.empty()) Line(out, "", "select", {def.select});
  for (auto& a : def.arguments) {
    out += "argument ";
    AppendUtf16AsUtf8(a.name, out);
    out += ' ';
    Quote(a.type_text, out);
    out += '\n';
  }
  if (!def.update_table.empty()) {
    out += "update_table ";
    AppendUtf16AsUtf8(def.update_table, out);
    out += '\n';
  }
  if (def.read_only) out += "read_only yes\n";
  if (!def.filter.empty()) Line(out, "", "filter", {def.filter});
  if (!def.sort.empty()) Line(out, "", "sort", {def.sort});
  const DwBands bands;
  for (DwBand b : {DwBand::Header, DwBand::Detail, DwBand::Summary, DwBand::Footer}) {
    if (def.bands.of(b) == bands.of(b)) continue;
    out += "band";
    Word(out, BandName(b));
    Number(out, def.bands.of(b));
    out += '\n';
  }
  if (def.color != DwDefinition{}.color) Prop(out, "", "color", def.color);
  std::vector<bool> header_written(def.texts.size());
  for (auto& c : def.columns) {
    out += "\ncolumn ";
    AppendUtf16AsUtf8(c.name, out);
    out += '\n';
    if (!c.dbname.empty()) Line(out, "  ", "dbname", {c.dbname});
    Line(out, "  ", "type", {c.type_text});
    if (!c.tag.empty()) Line(out, "  ", "tag", {c.tag});
    if (c.initial) Line(out, "  ", "initial", {*c.initial});
    int h = def.FindText(c.name + u"_t");
    // A header with a look of its own is written as a text section of its own.
    if (h >= 0 && !def.texts[h].look.placed && !def.texts[h].group_box) {
      Line(out, "  ", "header", {def.texts[h].text});
      header_written[h] = true;
    }
    if (!c.format.empty()) Line(out, "  ", "format", {c.format});
    if (c.key) out += "  key yes\n";
    if (c.updatable) out += "  update yes\n";
    if (c.suppress) out += "  suppress yes\n";
    if (c.dropdown) {
      out += "  dropdown ";
      AppendUtf16AsUtf8(c.dropdown->object, out);
      out += ' ';
      AppendUtf16AsUtf8(c.dropdown->data_column, out);
      out += ' ';
      AppendUtf16AsUtf8(c.dropdown->display_column, out);
      out += '\n';
    }
    WriteLook(out, c.look);
  }
  for (auto& c : def.computes) {
    out += "\ncompute ";
    AppendUtf16AsUtf8(c.name, out);
    out += '\n';
    Line(out, "  ", "expression", {c.expression});
    if (!c.format.empty()) Line(out, "  ", "format", {c.format});
    WriteLook(out, c.look);
  }
  for (std::size_t i = 0; i < def.texts.size(); ++i) {
    if (header_written[i]) continue;
    const DwText& x = def.texts[i];
    out += x.group_box ? "\ngroupbox " : "\ntext ";
    AppendUtf16AsUtf8(x.name, out);
    out += '\n';
    Line(out, "  ", "value", {x.text});
    WriteLook(out, x.look);
  }
  for (const DwLine& l : def.lines) {
    const DwLine d;
    out += "\nline ";
    AppendUtf16AsUtf8(l.name, out);
    out += '\n';
    if (l.band != d.band) {
      out += "  band";
      Word(out, BandName(l.band));
      out += '\n';
    }
    out += "  points";
    Number(out, l.x1);
    Number(out, l.y1);
    Number(out, l.x2);
    Number(out, l.y2);
    out += '\n';
    if (l.pen_width != d.pen_width) {
      out += "  pen_width";
      Number(out, l.pen_width);
      out += '\n';
    }
    if (l.pen_color != d.pen_color) Prop(out, "  ", "pen_color", l.pen_color);
    if (l.visible != d.visible) WriteVisible(out, l.visible);
  }
  return out;
}

}  // namespace pb
