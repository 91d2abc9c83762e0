// Which open element an end tag closes: the parse against a plain model of the rule (the open
// names searched from the innermost outward), and the work it takes on shapes whose cost once
// grew with the square of the text.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "probe/xml/xml_doc.h"

namespace xml {
namespace {

class OpenNamesTest : public ::testing::Test {
 protected:
  void SetUp() override { win32::SetAnsiCodePage(936); }
  void TearDown() override { win32::SetAnsiCodePage(0); }
};

// What the parse must give for a text made of start tags, empty-element tags, end tags and
// text, computed the plain way: a stack of open names walked from the top for every end tag.
struct ModelElement {
  std::string name;
  std::int32_t start = 0, startTag = 0, length = 0, endTag = 0;
  std::int32_t parent = 0;  // as created; recovery hands children on to the parent
  bool recovered = false, hasError = false;
};

struct Model {
  std::string text, log;
  std::vector<ModelElement> e{1};  // e[0] is the document
  std::vector<std::int32_t> open;  // slot numbers, innermost last

  void Result(const std::string& r) {
    if (log.size() < 1000) log += r;
  }
  std::int32_t Current() const { return open.empty() ? 0 : open.back(); }
  void Start(const std::string& name, bool empty) {
    ModelElement x;
    x.name = name;
    x.start = static_cast<std::int32_t>(text.size());
    text += "<" + name + (empty ? "/>" : ">");
    x.startTag = x.length = static_cast<std::int32_t>(text.size()) - x.start;
    x.parent = Current();
    e.push_back(x);
    if (!empty) open.push_back(static_cast<std::int32_t>(e.size()) - 1);
  }
  static bool Closes(const std::string& end, const std::string& open) {
    if (open.size() < end.size() || open.compare(0, end.size(), end) != 0) return false;
    if (open.size() == end.size()) return true;
    char c = open[end.size()];
    return c == '=' || c == '[' || c == ']';
  }
  void Recover(std::int32_t offset2) {
    ModelElement& x = e[static_cast<size_t>(open.back())];
    open.pop_back();
    x.recovered = true;
    x.length = x.startTag;
    if (x.hasError) {
      x.hasError = false;
      e[static_cast<size_t>(x.parent)].hasError = true;
    }
    Result("<unended_start_tag tagname=\"" + x.name + "\" offset=\"" + std::to_string(x.start) +
           "\" offset2=\"" + std::to_string(offset2) + "\"/>");
  }
  void End(const std::string& name) {
    const auto at = static_cast<std::int32_t>(text.size());
    text += "</" + name + ">";
    size_t k = open.size();
    while (k > 0 && !Closes(name, e[static_cast<size_t>(open[k - 1])].name)) --k;
    if (k == 0) {
      e[static_cast<size_t>(Current())].hasError = true;
      Result("<lone_end_tag tagname=\"" + name + "\" offset=\"" + std::to_string(at) + "\"/>");
      return;
    }
    ModelElement& m = e[static_cast<size_t>(open[k - 1])];
    m.length = static_cast<std::int32_t>(text.size()) - m.start;
    m.endTag = static_cast<std::int32_t>(text.size()) - at;
    while (open.size() > k) Recover(at + 1);
    open.pop_back();
  }
  void Text(const std::string& t) { text += t; }
  void Finish() {
    while (!open.empty()) Recover(static_cast<std::int32_t>(text.size()));
    int top = 0;
    for (size_t i = 1; i < e.size(); ++i) top += FinalParent(static_cast<std::int32_t>(i)) == 0;
    if (e.size() == 1 && !text.empty()) Result("<no_root_element/>");
    if (top > 1) Result("<root_has_sibling/>");
  }
  std::int32_t FinalParent(std::int32_t i) const {
    std::int32_t p = e[static_cast<size_t>(i)].parent;
    while (p != 0 && e[static_cast<size_t>(p)].recovered) p = e[static_cast<size_t>(p)].parent;
    return p;
  }
};

void ExpectAsModel(const Model& m) {
  CXmlDoc d;
  d.SetDocumentText(m.text.c_str());
  ASSERT_EQ(m.log, d.resultLog()) << m.text;
  ASSERT_EQ(static_cast<std::int32_t>(m.e.size()), d.slotsInUse()) << m.text;
  EXPECT_EQ(m.e[0].hasError, (d.slot(0).flags & kSlotHasError) != 0) << m.text;
  for (std::int32_t i = 1; i < d.slotsInUse(); ++i) {
    const ModelElement& x = m.e[static_cast<size_t>(i)];
    const ElementSlot& s = d.slot(i);
    SCOPED_TRACE(m.text + " slot " + std::to_string(i));
    EXPECT_EQ(x.start, s.start);
    EXPECT_EQ(x.length, s.length);
    EXPECT_EQ(x.endTag, s.endTagLength);
    EXPECT_EQ(m.FinalParent(i), s.parent);
    EXPECT_EQ(x.recovered, (s.flags & kSlotNoEndTag) != 0);
    EXPECT_EQ(x.hasError, (s.flags & kSlotHasError) != 0);
  }
  // Siblings in document order under their final parents.
  std::vector<std::int32_t> last(m.e.size(), 0);
  for (std::int32_t i = 1; i < d.slotsInUse(); ++i) {
    std::int32_t p = m.FinalParent(i);
    if (last[static_cast<size_t>(p)] == 0) {
      EXPECT_EQ(i, d.slot(p).firstChild) << m.text;
    } else {
      EXPECT_EQ(i, d.slot(last[static_cast<size_t>(p)]).nextSibling) << m.text;
    }
    last[static_cast<size_t>(p)] = i;
  }
}

// Names that share beginnings, and the characters after which a shorter end-tag name still
// closes a longer open name ('=', '[', ']').
TEST_F(OpenNamesTest, EndTagsCloseWhatThePlainWalkCloses) {
  const char* starts[] = {"a", "b", "ab", "a=b", "a[", "a]x", "b=", "A", "\x81\x40", "a=b=c"};
  const char* ends[] = {"a", "b", "ab", "a=b", "a[", "a]x", "A", "c", "a=", "", "\x81\x40",
                        "a=b=c", "a=b="};
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    Model m;
    // Some rounds open a long run first, so that end tags search far.
    int deep = round % 5 == 0 ? static_cast<int>(rng() % 300) : 0;
    for (int i = 0; i < deep; ++i) m.Start(starts[rng() % std::size(starts)], false);
    int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      switch (rng() % 7) {
        case 0: case 1: case 2: m.Start(starts[rng() % std::size(starts)], false); break;
        case 3: m.Start(starts[rng() % std::size(starts)], true); break;
        case 4: m.Text("t"); break;
        default: m.End(ends[rng() % std::size(ends)]); break;
      }
    }
    m.Finish();
    ExpectAsModel(m);
    if (HasFailure()) return;
  }
}

std::int64_t WorkOf(const std::string& text) {
  CXmlDoc d;
  const std::int64_t before = test_hooks::EndTagMatchWork();
  d.SetDocumentText(text.c_str());
  return test_hooks::EndTagMatchWork() - before;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Every shape of text costs work in proportion to its length. Shape 1 is 350 KB; walking every
// open name for every end tag took 2.5 billion comparisons on it.
TEST_F(OpenNamesTest, MatchingWorkGrowsWithTheText) {
  const std::string longName(2000, 'n');
  std::string eqName;
  for (int i = 0; i < 500; ++i) eqName += "a=";
  struct Shape {
    const char* what;
    std::string text;
  };
  const Shape shapes[] = {
      {"unclosed, then unmatched", Repeat("<a>", 50000) + Repeat("</b>", 50000)},
      {"unmatched between", Repeat("<a>", 20000) + Repeat("</b><c/>", 20000) + Repeat("</a>", 20000)},
      {"outermost closed first", "<r>" + Repeat("<a>", 30000) + "</r>" + Repeat("</a>", 30000)},
      {"deeply nested", Repeat("<a><b>", 30000) + Repeat("</b></a>", 30000)},
      {"long names", Repeat("<" + longName + ">", 200) + Repeat("</" + longName + "x>", 200)},
      {"names of many prefixes", Repeat("<" + eqName + ">", 300) + Repeat("</a=a=b>", 300)},
      {"many attributes", "<r" + Repeat(" a='1'", 30000) + ">" + Repeat("<x>", 1000) +
                              Repeat("</y>", 1000) + "</r>"},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.what);
    EXPECT_LE(WorkOf(s.text), 4 * static_cast<std::int64_t>(s.text.size()));
  }
}

// The end tag closing an element far out still finds it, and everything inside is recovered.
TEST_F(OpenNamesTest, FarMatchRecoversEverythingInside) {
  std::string text = "<r>" + Repeat("<a>", 5000) + "</r>";
  CXmlDoc d;
  EXPECT_FALSE(d.SetDocumentText(text.c_str()));
  const ElementSlot& r = d.slot(1);
  EXPECT_EQ(static_cast<std::int32_t>(text.size()), r.length);
  EXPECT_EQ(4, r.endTagLength);
  std::int32_t children = 0;
  for (std::int32_t c = r.firstChild; c != 0; c = d.slot(c).nextSibling) ++children;
  EXPECT_EQ(5000, children);
}

}  // namespace
}  // namespace xml
