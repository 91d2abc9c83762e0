// Reader and writer of definition files.
//
// A file is a sequence of lines; a line is a keyword and its values. Values are bare words or
// double-quoted texts with the runtime's tilde escapes, and a quoted text may run over several
// lines (a long SELECT reads well that way). Sections begin with "datawindow", "column",
// "compute" and "text"; other keywords set a property of the current section. The reader is a
// small hand-written tokenizer because the format is ours and must reject faults with a line
// number rather than guess.
#include "platform/pb/dw_format.h"

#include <vector>

#include "platform/pb/utf.h"

namespace pb {
namespace {

// ParseDefinition applies this limit to columns, computes, texts and lines counted together, not
// to columns alone.
constexpr std::size_t kMaxColumns = 4096;

struct Token {
  // Holds the value after the tilde escapes are resolved and without the surrounding quotes, so
  // the keyword handlers never see the raw spelling.
  std::u16string text;
  // Consulted only for the first token of a line. In value position a bare word and a quoted text
  // are interchangeable, so `header x` and `header "x"` give the same result.
  bool quoted = false;
};

// Holds one cursor over the decoded text, which ParseDefinition advances a logical line at a time.
// NextLine answers false both at the end and on a fault, so the caller must look at error() once
// the loop stops.
class Reader {
 public:
  explicit Reader(std::u16string text) : s_(std::move(text)) {}

  // Reads the tokens of the next logical line into `out`; false at the end of the text.
  // A fault sets error_.
  bool NextLine(std::vector<Token>& out) {
    // The caller passes the same vector again and again, so references into the previous line's
    // tokens end here; values that must outlive the line are copied into the definition first.
    out.clear();
    while (pos_ < s_.size()) {
      // Fixes the number of the line that is about to start. Quoted text may move next_line_
      // further on while line_ stays at the keyword, which is the line a fault should name.
      line_ = next_line_;
      bool had = false;
      while (pos_ < s_.size()) {
        char16_t c = s_[pos_];
        if (c == u'\n') { ++pos_; ++next_line_; break; }
        // A carriage return outside quotes counts as blank, so files with CRLF line ends read like
        // those with plain newlines. Inside quotes it is kept as part of the text.
        if (c == u' ' || c == u'\t' || c == u'\r') { ++pos_; continue; }
        // A hash starts a comment only before the first token of a line. Later on it belongs to a
        // word, which matters because IsName accepts names that contain or begin with it. The
        // newline is left in place so that the branch above counts it.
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
            // A tilde that is the very last character has nothing to escape. It is added as it
            // stands, and the loop then ends with the quote still open, which is a fault.
            if (d == u'~' && pos_ < s_.size()) {
              char16_t e = s_[pos_++];
              switch (e) {
                case u'n': t.text += u'\n'; break;
                case u'r': t.text += u'\r'; break;
                case u't': t.text += u'\t'; break;
                case u'"': t.text += u'"'; break;
                case u'\'': t.text += u'\''; break;
                case u'~': t.text += u'~'; break;
                // An unknown escape keeps both characters, so `~x` stays `~x`. A newline after a
                // tilde has already been consumed here, so it has to be counted here as well.
                default:
                  if (e == u'\n') ++next_line_;
                  t.text += u'~';
                  t.text += e;
              }
              continue;
            }
            t.text += d;
          }
          // The open quote has swallowed the rest of the file, so there is nothing left to resume
          // on. line_ still names the line where the statement began.
          if (!closed) { error_ = u"unterminated quoted text"; return false; }
        } else {
          // The word ends before a quote without consuming it, so `char("` gives the bare token
          // `char(` and then starts a quoted one. The first character is known to be neither blank
          // nor quote, so at least one is taken and the outer loop moves on.
          while (pos_ < s_.size()) {
            char16_t d = s_[pos_];
            if (d == u' ' || d == u'\t' || d == u'\r' || d == u'\n' || d == u'"') break;
            t.text += d;
            ++pos_;
          }
        }
        out.push_back(std::move(t));
      }
      // Blank and comment lines leave no tokens and are passed over, so a caller that gets true
      // may use out[0] unchecked. An empty quoted text still counts as a token.
      if (!out.empty()) return true;
    }
    return false;
  }

  // Line where the latest logical line began. At the end of the text it stays at the last line
  // started, which is what the checks made after reading report.
  int line() const { return line_; }
  const std::u16string& error() const { return error_; }

 private:
  std::u16string s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  // Number of the physical line at the cursor, which may be ahead of line_ while a quoted text is
  // being read.
  int next_line_ = 1;
  std::u16string error_;
};

// Answers nullopt for anything else, so the caller can tell an unreadable flag from a plain no.
std::optional<bool> ParseYesNo(std::u16string_view v) {
  if (NameEquals(v, u"yes") || NameEquals(v, u"true") || v == u"1") return true;
  if (NameEquals(v, u"no") || NameEquals(v, u"false") || v == u"0") return false;
  return std::nullopt;
}

// Names are limited to ASCII letters, digits and `_ . $ #`, at most 128 characters, not starting
// with a digit. With no blanks or quotes possible, WriteDefinition can put them out as bare words.
// The dot admits qualified names such as `t.nameorder`; `1a` is refused.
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

enum class Section { None, Window, Column, Compute, Text };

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
    if (kw == u"column" || kw == u"compute" || kw == u"text") {
      if (!need(1) || !IsName(t[1].text)) return fail(kw + u" needs one name");
      const std::u16string& n = t[1].text;
      if (def.FindColumn(n) >= 0 || def.FindCompute(n) >= 0 || def.FindText(n) >= 0)
        return fail(u"the name " + n + u" is used twice");
      if (def.columns.size() + def.computes.size() + def.texts.size() >= kMaxColumns)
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
      } else {
        def.texts.push_back(DwText{n, u""});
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
          if (def.FindText(hn) >= 0 || def.FindColumn(hn) >= 0 || def.FindCompute(hn) >= 0)
            return fail(u"the name " + hn + u" is used twice");
          def.texts.push_back(DwText{hn, v});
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
        return fail(u"unknown column keyword " + t[0].text);
      }
      continue;
    }
    if (sec == Section::Compute) {
      DwCompute& c = def.computes.back();
      if (kw == u"expression" && need(1)) c.expression = t[1].text;
      else if (kw == u"format" && need(1)) c.format = t[1].text;
      else return fail(u"unknown compute keyword or value " + t[0].text);
      continue;
    }
    if (sec == Section::Text) {
      if (kw != u"value" || !need(1)) {
        return fail(u"a text object takes: value \"...\"");
      }
      def.texts.back().text = t[1].text;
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
  r.definition = std::move(def);
  return r;
}

namespace {

// Quote and tilde must be escaped, or the reader would end the text early or take the tilde for
// the start of an escape: `a"b~` becomes `"a~"b~~"`. Carriage returns and tabs would also be read
// back raw.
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
    if (h >= 0) {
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
  }
  for (auto& c : def.computes) {
    out += "\ncompute ";
    AppendUtf16AsUtf8(c.name, out);
    out += '\n';
    Line(out, "  ", "expression", {c.expression});
    if (!c.format.empty()) Line(out, "  ", "format", {c.format});
  }
  for (std::size_t i = 0; i < def.texts.size(); ++i) {
    if (header_written[i]) continue;
    out += "\ntext ";
    AppendUtf16AsUtf8(def.texts[i].name, out);
    out += '\n';
    Line(out, "  ", "value", {def.texts[i].text});
  }
  return out;
}

}  // namespace pb
