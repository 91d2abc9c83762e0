// The result log, navigation by path, attribute and element editing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/codepage.h"
#include "probe/xml/xml_doc.h"

namespace xml {
namespace {

// Edits small XML documents and checks the resulting text along with the element index behind it.
// Tests typically build a CXmlDoc, move its position with FindByPath, make an edit and compare the
// text. ExpectSameAsFreshParse then parses that text anew and compares the two trees, which
// catches offsets an edit did not move. The fixture sets the ANSI code page for the length of each
// test; the ParsePath test works on plain strings and does without it.
class EditTest : public ::testing::Test {
 protected:
  // 936 is a double-byte page. The attribute case with \x81\x5C needs it: there the backslash byte
  // is the second half of a character.
  void SetUp() override { win32::SetAnsiCodePage(936); }
  void TearDown() override { win32::SetAnsiCodePage(0); }
};

// After an edit the index must equal a fresh parse of the edited text.
void ExpectSameAsFreshParse(const CXmlDoc& d) {
  CXmlDoc fresh(d.text().c_str());
  // Walk both trees in document order.
  std::vector<std::pair<std::int32_t, std::int32_t>> stack = {{0, 0}};
  // The two trees are walked by their links and not by slot number, because an edited document may
  // number its elements differently from a fresh parse. Slot 0 stands for the document in both.
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    const ElementSlot& x = d.slot(a);
    const ElementSlot& y = fresh.slot(b);
    EXPECT_EQ(y.start, x.start);
    EXPECT_EQ(y.length, x.length);
    EXPECT_EQ(y.startTagLength, x.startTagLength);
    EXPECT_EQ(y.endTagLength, x.endTagLength);
    std::int32_t ca = x.firstChild, cb = y.firstChild;
    while (ca != 0 && cb != 0) {
      stack.push_back({ca, cb});
      ca = d.slot(ca).nextSibling;
      cb = fresh.slot(cb).nextSibling;
    }
    // The loop above stops when either chain ends. If only one has ended, the elements have
    // different numbers of children.
    EXPECT_EQ(ca == 0, cb == 0);
  }
}

TEST_F(EditTest, AddResultWritesAndUpdatesElements) {
  std::string log;
  AddResult(log, "read", "UTF-8", kResultLength | kResultEncoding, 12, -1);
  EXPECT_EQ("<read encoding=\"UTF-8\" length=\"12\"/>", log);
  // With kResultFind the existing read element is updated in place: length goes from 12 to 10, and
  // the encoding, which this call does not name, stays.
  AddResult(log, "read", nullptr, kResultFind | kResultLength, 10, -1);
  EXPECT_EQ("<read encoding=\"UTF-8\" length=\"10\"/>", log);
  AddResult(log, "file_error", "The system cannot find the file specified.", kResultMsg | kResultN,
            5, -1);
  EXPECT_EQ("<read encoding=\"UTF-8\" length=\"10\"/><file_error msg=\"The system cannot find the "
            "file specified.\" n=\"5\"/>",
            log);
  AddResult(log, "missing", "x", kResultFind, 1, -1);  // nothing to find: unchanged
  EXPECT_EQ(std::string::npos, log.find("missing"));
  // An empty text still writes its attribute, and the last argument appears as offset2 as soon as
  // it is not -1.
  AddResult(log, "u", "", kResultType | kResultCount, 3, 9);
  EXPECT_NE(std::string::npos, log.find("<u type=\"\" count=\"3\" offset2=\"9\"/>"));
  AddResult(log, "v", "<&\"'>", 0, -1, -1);
  EXPECT_NE(std::string::npos, log.find("<v tagname=\"&lt;&amp;&quot;&apos;&gt;\"/>"));
}

TEST_F(EditTest, AddResultStopsAtAThousandCharacters) {
  // The log is exactly at the limit, so even a short record is dropped whole and not written in
  // part.
  std::string log(1000, ' ');
  AddResult(log, "read", nullptr, 0, 1, -1);
  EXPECT_EQ(std::string(1000, ' '), log);
}

TEST_F(EditTest, FindByPathMatchesTheNextSiblingByName) {
  CXmlDoc d("<r><a/><b/><a x='1'/></r>");
  // Both paths are valid to ParsePath, yet FindByPath refuses them: it moves along siblings and
  // takes relative paths only.
  EXPECT_FALSE(d.FindByPath("/r"));
  EXPECT_FALSE(d.FindByPath("//r"));
  EXPECT_TRUE(d.FindByPath("r"));
  std::int32_t r = d.elementPosition();
  EXPECT_EQ("r", d.ElementName(r));
  EXPECT_FALSE(d.FindByPath("r"));  // no further sibling named r
  // Further steps and predicates take no part in the match.
  CXmlDoc e("<a/><b/><a/>");
  EXPECT_TRUE(e.FindByPath("a/b"));
  EXPECT_EQ(1, e.elementPosition());
  // The search goes on from the position the last one left. It starts behind slot 1, passes the b
  // in slot 2 and stops at the second a in slot 3.
  EXPECT_TRUE(e.FindByPath("a[@x='y']"));
  EXPECT_EQ(3, e.elementPosition());
  EXPECT_FALSE(e.FindByPath("a/"));  // invalid
  EXPECT_FALSE(e.FindByPath("b/"));
}

TEST(PathTest, KindsAndValidity) {
  struct Case {
    const char* path;
    PathKind kind;
  };
  const Case cases[] = {
      {"", kPathEmpty},         {"a", kPathRelative},      {"/a", kPathAbsolute},
      {"//a", kPathAnywhere},   {"/", kPathInvalid},       {"//", kPathInvalid},
      {"a/b", kPathRelative},   {"a/", kPathInvalid},      {"//a/b", kPathInvalid},
      {"a[1]", kPathRelative},  {"a[0]", kPathRelative},    {"a[@k]", kPathRelative},
      {"a[@k='v]']", kPathRelative}, {"a[@k=v]", kPathRelative}, {"a[b]", kPathRelative},
      {"a[1", kPathInvalid},    {"a/@k", kPathRelative},   {"a/@k/b", kPathInvalid},
      {"a b", kPathInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::int32_t first = 0;
    EXPECT_EQ(c.kind, ParsePath(c.path, false, first));
  }
  std::int32_t first = 0;
  // The second argument makes parsing stricter: the predicate [b], accepted in the table with
  // false, is invalid with true.
  EXPECT_EQ(kPathInvalid, ParsePath("a[b]", true, first));
}

TEST_F(EditTest, SetAttributeReplacesInsertsAndEscapes) {
  struct Case {
    const char* text;
    const char* name;
    const char* value;
    const char* expected;
  };
  // The new value is put in double quotes whatever the old one had, while blanks round other
  // attributes' equals signs stay. A missing attribute goes in right behind the name, before
  // blanks that precede the slash.
  const Case cases[] = {
      {"<r a=x />", "a", "1", "<r a=\"1\" />"},
      {"<r a=x/>", "a", "1", "<r a=\"1\">"},  // the value was "x/": no empty-element tag
      {"<r a='x'/>", "a", "1", "<r a=\"1\"/>"},
      {"<r a = \"x\" b='y'></r>", "b", "2", "<r a = \"x\" b=\"2\"></r>"},
      {"<r/>", "a", "1", "<r a=\"1\"/>"},
      {"<r  />", "a", "1", "<r a=\"1\"  />"},
      {"<r c></r>", "c", "v", "<r c=\"v\"></r>"},  // written without a value
      {"<r c d></r>", "c", "v", "<r c=\"v\" d></r>"},
      {"<r a=>x</r>", "a", "v", "<r a=\"v\">x</r>"},
      {"<r/>", "a", "<&\"'", "<r a=\"&lt;&amp;&quot;&apos;\"/>"},
      {"<r a='\x81\x5C'/>", "a", "\x81\x5B", "<r a=\"\x81\x5B\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CXmlDoc d(c.text);
    ASSERT_TRUE(d.FindByPath("r"));
    EXPECT_TRUE(d.SetCurrentAttribute(c.name, c.value, 0));
    EXPECT_EQ(c.expected, d.text());
    ExpectSameAsFreshParse(d);
  }
}

TEST_F(EditTest, SetAttributeShiftsTheSlotsBehind) {
  CXmlDoc d("<p><r><i/></r><s/></p><t/>");
  ASSERT_TRUE(d.FindByPath("p"));
  std::int32_t p = d.elementPosition();
  std::int32_t r = d.slot(p).firstChild;
  // The inserted text, a blank and n="-42", is 8 characters long. So p and r grow by 8, and the
  // elements behind the insertion move by 8: i from 6 to 14, s from 14 to 22, t from 22 to 30.
  EXPECT_TRUE(d.SetAttributeInt(r, "n", -42, 0));
  EXPECT_EQ("<p><r n=\"-42\"><i/></r><s/></p><t/>", d.text());
  ExpectSameAsFreshParse(d);
  EXPECT_FALSE(CXmlDoc().SetAttribute(0, "a", "b", 0));  // no element
}

TEST_F(EditTest, AddElementAsChildOfAnEmptyElement) {
  CXmlDoc d("<p/>");
  ASSERT_TRUE(d.FindByPath("p"));
  // An empty-element tag has no inside, so p must first be opened into a start and an end tag.
  // Line breaks go round the child unless kAddNoLineBreaks is given.
  EXPECT_TRUE(d.AddElement("x", nullptr, kAddChild));
  EXPECT_EQ("<p>\r\n<x/>\r\n</p>", d.text());
  ExpectSameAsFreshParse(d);
  CXmlDoc e("<p/>");
  ASSERT_TRUE(e.FindByPath("p"));
  EXPECT_TRUE(e.AddElement("x", "t<", kAddChild | kAddNoLineBreaks));
  EXPECT_EQ("<p><x>t&lt;</x></p>", e.text());
  ExpectSameAsFreshParse(e);
}

TEST_F(EditTest, AddElementVariants) {
  struct Case {
    const char* text;
    const char* find;
    const char* name;
    const char* body;
    std::uint32_t flags;
    const char* expected;
  };
  // By default a child goes behind the existing children, and kAddBefore puts it first. A CDATA
  // section cannot contain "]]>", so that text is split after "]]" into two sections. Without a
  // position the element is added at the end of the document.
  const Case cases[] = {
      {"<p></p>", "p", "x", nullptr, kAddChild, "<p>\r\n<x/>\r\n</p>"},
      {"<p><a/></p>", "p", "x", nullptr, kAddChild | kAddNoLineBreaks, "<p><a/><x/></p>"},
      {"<p><a/></p>", "p", "x", nullptr, kAddChild | kAddBefore | kAddNoLineBreaks,
       "<p><x/><a/></p>"},
      {"<p><a/></p>", "p", "x", "]]>", kAddChild | kAddCdata | kAddNoLineBreaks,
       "<p><a/><x><![CDATA[]]]]><![CDATA[>]]></x></p>"},
      {"<p><a/></p>", "p", "x", nullptr, kAddChild | kAddSpaceBeforeSlash | kAddNoLineBreaks,
       "<p><a/><x /></p>"},
      {"<p><a/><b/></p>", "p", "x", nullptr, kAddChild | kAddReplaceContent | kAddNoLineBreaks,
       "<p><x/></p>"},
      {"<p></p>", nullptr, "x", nullptr, kAddNoLineBreaks, "<p></p><x/>"},
      // Replacing the content puts the element where the content began, whatever the position.
      {"<p/><q/>", "q", "x", nullptr, kAddReplaceContent | kAddNoLineBreaks, "<x/>"},
      {"<p><a/><b/></p>", nullptr, "x", "t", kAddReplaceContent, "<x>t</x>\r\n"},
      {"<p></p>", "p", "x", nullptr, kAddBefore | kAddNoLineBreaks, "<x/><p></p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    CXmlDoc d(c.text);
    if (c.find != nullptr) {
      ASSERT_TRUE(d.FindByPath(c.find));
    }
    EXPECT_TRUE(d.AddElement(c.name, c.body, c.flags));
    EXPECT_EQ(c.expected, d.text());
    ExpectSameAsFreshParse(d);
  }
}

TEST_F(EditTest, AddElementRefusals) {
  CXmlDoc d("<p/>");
  EXPECT_FALSE(d.AddElement("x", nullptr, kAddChild));  // no element position
  ASSERT_TRUE(d.FindByPath("p"));
  // Text needs an end tag to close it, so content together with kAddNoEndTag is refused. The same
  // call without text succeeds.
  EXPECT_FALSE(d.AddElement("x", "text", kAddNoEndTag));
  EXPECT_TRUE(d.AddElement("x", nullptr, kAddNoEndTag | kAddNoLineBreaks));
  EXPECT_EQ("<p/><x>", d.text());
}

TEST_F(EditTest, AddingIntoAnElementWithoutEndTag) {
  CXmlDoc d("<p/>");
  ASSERT_TRUE(d.FindByPath("p"));
  ASSERT_TRUE(d.AddElement("q", nullptr, kAddNoEndTag | kAddNoLineBreaks));
  // Adding q moved the position to it, so x becomes a child of q and not of p. The open q gets its
  // end tag in the same step.
  EXPECT_TRUE(d.AddElement("x", nullptr, kAddChild | kAddNoLineBreaks));
  EXPECT_EQ("<p/><q><x/></q>", d.text());
  ExpectSameAsFreshParse(d);
}

}  // namespace
}  // namespace xml
