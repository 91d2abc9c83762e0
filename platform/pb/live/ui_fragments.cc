// Cutting a drawing into its id'd fragments (see ui_fragments.h).
#include "platform/pb/live/ui_fragments.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace pb::ui {
namespace {

// Elements that never have content or a closing tag.
bool IsVoid(std::string_view tag) {
  static constexpr std::string_view kVoid[] = {"area", "base", "br",   "col",   "embed",
                                               "hr",   "img",  "input", "link", "meta",
                                               "source", "track", "wbr"};
  return std::find(std::begin(kVoid), std::end(kVoid), tag) != std::end(kVoid);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string Decode(std::string_view s) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&#x27;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    bool done = false;
    if (s[i] == '&') {
      for (const auto& [name, ch] : kEntities) {
        if (s.substr(i, name.size()) == name) {
          out += ch;
          i += name.size();
          done = true;
          break;
        }
      }
    }
    if (!done) out += s[i++];
  }
  return out;
}

// The value of the attribute id in the inside of a start tag, or nullopt.
std::optional<std::string> IdOf(std::string_view inside) {
  std::size_t i = 0;
  while (i < inside.size()) {
    while (i < inside.size() && (std::isspace(static_cast<unsigned char>(inside[i])) || inside[i] == '/')) ++i;
    const std::size_t name_start = i;
    while (i < inside.size() && inside[i] != '=' && inside[i] != '/' &&
           !std::isspace(static_cast<unsigned char>(inside[i]))) {
      ++i;
    }
    const std::string name = Lower(inside.substr(name_start, i - name_start));
    if (i < inside.size() && inside[i] == '=') {
      ++i;
      std::string_view value;
      if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
        const char q = inside[i];
        const std::size_t close = inside.find(q, i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        value = inside.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        const std::size_t start = i;
        while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
        value = inside.substr(start, i - start);
      }
      if (name == "id") return Decode(value);
    } else if (name.empty()) {
      ++i;
    }
  }
  return std::nullopt;
}

// The mark that stands for a child fragment in its parent's skeleton; it cannot occur in
// the renderer's text.
std::string Mark(const std::string& id) { return std::string("\x01") + id + "\x01"; }

// `html` of [begin, end) in `drawing` with the given fragments cut out and marked.
std::string CutOut(std::string_view drawing, std::size_t begin, std::size_t end,
                   const std::vector<Fragment>& pieces, const std::vector<int>& cut) {
  std::string out;
  std::size_t at = begin;
  for (int k : cut) {
    const Fragment& f = pieces[k];
    out.append(drawing.substr(at, f.begin - at));
    out += Mark(f.id);
    at = f.end;
  }
  out.append(drawing.substr(at, end - at));
  return out;
}

}  // namespace

std::optional<Fragments> SplitFragments(std::string_view d) {
  Fragments out;
  struct Open {
    std::string tag;
    int fragment;  // the fragment this element starts, or -1
  };
  std::vector<Open> stack;
  std::set<std::string> ids;
  int inside = -1;  // the innermost open fragment
  std::size_t i = 0;
  while ((i = d.find('<', i)) != std::string_view::npos) {
    if (d.substr(i, 4) == "<!--") {
      const std::size_t close = d.find("-->", i + 4);
      if (close == std::string_view::npos) return std::nullopt;
      i = close + 3;
      continue;
    }
    // The end of the tag, skipping quoted attribute values.
    std::size_t j = i + 1;
    char quote = 0;
    for (; j < d.size(); ++j) {
      if (quote != 0) {
        if (d[j] == quote) quote = 0;
      } else if (d[j] == '"' || d[j] == '\'') {
        quote = d[j];
      } else if (d[j] == '>') {
        break;
      }
    }
    if (j >= d.size()) return std::nullopt;
    const std::string_view tag_text = d.substr(i + 1, j - i - 1);
    const std::size_t after = j + 1;
    if (!tag_text.empty() && (tag_text[0] == '!' || tag_text[0] == '?')) {
      i = after;
      continue;
    }
    if (!tag_text.empty() && tag_text[0] == '/') {
      std::size_t n = 1;
      while (n < tag_text.size() && !std::isspace(static_cast<unsigned char>(tag_text[n]))) ++n;
      const std::string name = Lower(tag_text.substr(1, n - 1));
      if (stack.empty() || stack.back().tag != name) return std::nullopt;
      if (stack.back().fragment >= 0) {
        Fragment& f = out.pieces[stack.back().fragment];
        f.end = after;
        inside = f.parent;
      }
      stack.pop_back();
      i = after;
      continue;
    }
    std::size_t n = 0;
    while (n < tag_text.size() && !std::isspace(static_cast<unsigned char>(tag_text[n])) &&
           tag_text[n] != '/') {
      ++n;
    }
    const std::string name = Lower(tag_text.substr(0, n));
    if (name.empty()) return std::nullopt;
    const bool closed = tag_text.back() == '/' || IsVoid(name);
    const std::optional<std::string> id = IdOf(tag_text.substr(n));
    int fragment = -1;
    if (id && !id->empty()) {
      if (!ids.insert(*id).second) return std::nullopt;
      fragment = static_cast<int>(out.pieces.size());
      Fragment f;
      f.id = *id;
      f.begin = i;
      f.end = after;
      f.parent = inside;
      out.pieces.push_back(std::move(f));
      if (inside >= 0) {
        out.pieces[inside].children.push_back(fragment);
      } else {
        out.top.push_back(fragment);
      }
    }
    if (!closed) {
      stack.push_back({name, fragment});
      if (fragment >= 0) inside = fragment;
    }
    i = after;
  }
  if (!stack.empty()) return std::nullopt;
  for (Fragment& f : out.pieces) f.skeleton = CutOut(d, f.begin, f.end, out.pieces, f.children);
  std::vector<int> below_top;
  for (int t : out.top) {
    for (int c : out.pieces[t].children) below_top.push_back(c);
  }
  out.frame = CutOut(d, 0, d.size(), out.pieces, below_top);
  return out;
}

}  // namespace pb::ui
