// The tokenizer, the element index and recovery, on the cases where readers trip.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "probe/xml/xml_doc.h"

namespace xml {
namespace {

// The tests spell double-byte characters as raw bytes, such as 81 followed by '>', and expect each
// pair to count as one character. That holds only while the ANSI code page is 936, so the fixture
// sets it before each test and puts it back to 0 afterwards.
class ParseTest : public ::testing::Test {
 protected:
  void SetUp() override { win32::SetAnsiCodePage(936); }
  void TearDown() override { win32::SetAnsiCodePage(0); }
};

// Every slot in use reachable from slot 0 lies inside the text and its links agree.
void ExpectConsistent(const CXmlDoc& d) {
  const auto len = static_cast<std::int32_t>(d.text().size());
  ASSERT_GE(d.slotsInUse(), 1);
  // Slot 0 stands for the whole document and not for an element, so its length is that of the
  // text, even when the parse returned false.
  EXPECT_EQ(len, d.slot(0).length);
  // An explicit stack replaces recursion: DeepNestingKeepsFullLevels passes a tree 70000 levels
  // deep, which could exhaust the call stack.
  std::vector<std::int32_t> stack = {0};
  int seen = 0;
  while (!stack.empty()) {
    std::int32_t p = stack.back();
    stack.pop_back();
    std::int32_t first = d.slot(p).firstChild, prev = 0, last = 0;
    // Index 0 ends a sibling chain. This works because slot 0 is the document itself and can be
    // nobody's child or sibling.
    for (std::int32_t c = first; c != 0; c = d.slot(c).nextSibling) {
      // Slot 0 is not counted, so the count must stay below slotsInUse. With 3 slots in use, two
      // children pass and a third visit fails; links that form a ring therefore end the walk
      // instead of looping forever.
      ASSERT_LT(++seen, d.slotsInUse());
      const ElementSlot& s = d.slot(c);
      EXPECT_EQ(p, s.parent);
      EXPECT_GE(s.start, 0);
      EXPECT_LE(s.start + s.length, len);
      EXPECT_GE(s.length, s.startTagLength);
      EXPECT_EQ('<', d.text()[static_cast<size_t>(s.start)]);
      // The first child is left out here because its prevSibling does not hold 0 but the last
      // child, which is checked after the loop.
      if (prev != 0) {
        EXPECT_EQ(prev, s.prevSibling);
        EXPECT_LT(d.slot(prev).start, s.start);  // document order
      }
      EXPECT_EQ(c == first, (s.flags & kSlotFirstChild) != 0);
      prev = last = c;
      stack.push_back(c);
    }
    // Checked once the chain has been walked, since only then is the last child known. An only
    // child must hold its own index, as first and last are then the same slot.
    if (first != 0) {
      EXPECT_EQ(last, d.slot(first).prevSibling);
    }
  }
}

// Parses just the first node of the text and returns its type. Each output is optional and skipped
// when null. The length comes from strlen, so a case cannot hold a zero byte.
std::int32_t Node(const char* text, std::int32_t* length = nullptr, std::uint32_t* flags = nullptr,
                  std::string* results = nullptr) {
  TokenCursor c(text, static_cast<std::int32_t>(std::strlen(text)), 0);
  ParsedNode n;
  std::int32_t t = CXmlDoc::ParseNode(c, n);
  if (length) *length = n.length;
  if (flags) *flags = n.flags;
  if (results) *results = n.results;
  return t;
}

TEST_F(ParseTest, NodeTypesAndLengths) {
  struct Case {
    const char* text;
    std::int32_t type;
    // Counted in bytes, not characters, and also the offset at which the next node would begin.
    std::int32_t length;
    bool empty;
  };
  // Some lengths turn on one byte. In "<a b=c/>" the slash belongs to the unquoted value, so the
  // element is not empty, while the blank in "<a b= />" ends the value first. Text takes in a '>'
  // but stops before a '<': "ab>cd" gives 3 and "ab<cd" gives 2. In "<!-->" the opening dashes
  // also serve to close the comment.
  const Case cases[] = {
      {"<a>x", kNodeStartTag, 3, false},
      {"<br/>", kNodeStartTag, 5, true},
      {"<br />", kNodeStartTag, 6, true},
      {"<a b='x'/>", kNodeStartTag, 10, true},
      {"<a b=c/>", kNodeStartTag, 8, false},
      {"<a b= />", kNodeStartTag, 8, true},
      {"<a b='>'>", kNodeStartTag, 9, false},
      {"</a >", kNodeEndTag, 5, false},
      {"  \r\n<a>", kNodeWhitespace, 4, false},
      {"ab>cd", kNodeText, 3, false},
      {"ab<cd", kNodeText, 2, false},
      {"<!-- > -->x", kNodeComment, 10, false},
      {"<!-->", kNodeComment, 5, false},
      {"<![CDATA[a>]]>", kNodeCdata, 14, false},
      {"<![CDATA[\x81]]>]]>", kNodeCdata, 16, false},  // 81 5D is one character
      {"<?xml version='1.0'?>", kNodeProcessingInstruction, 21, false},
      {"<!DOCTYPE x [<!ENTITY y '>'>]>", kNodeDocumentType, 30, false},
      {"<!DOCTYPE x [<!-- > -->]>", kNodeDocumentType, 25, false},
      {"<1>", kNodeBadTag, 3, false},
      {"<1<a>", kNodeBadTag, 2, false},
      {"<\x81\x3E>", kNodeStartTag, 4, false},  // the trail byte 3E is no '>'
      {"<a x=\"1\" y='2'/>", kNodeStartTag, 16, true},
      {"<a x=\"1\" / >", kNodeStartTag, 12, false},
      {"<a x=\"1\"y=\"2\">", kNodeStartTag, 14, false},
      {"<a\tx='<'\r\n>", kNodeStartTag, 11, false},
      {"<a x=\"\x81\"\">", kNodeStartTag, 10, false},  // 81 22 is one character
      {"</a\x81>>", kNodeEndTag, 6, false},
      {"  ", kNodeWhitespace, 2, false},
      {"\x81<b", kNodeText, 3, false},
      {"ab\x81>cd<", kNodeText, 6, false},
      {"\xB0\xA1\xB0\xA1\x81<\xB0<", kNodeText, 8, false},  // trail bytes in pairs and alone
      {"", kNodeEnd, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t len = -1;
    std::uint32_t flags = 0;
    EXPECT_EQ(c.type, Node(c.text, &len, &flags));
    EXPECT_EQ(c.length, len);
    // The flag is one bit of a mask, so it is reduced to true or false before it is compared.
    EXPECT_EQ(c.empty, (flags & kNodeEmptyElement) != 0);
  }
}

TEST_F(ParseTest, SyntaxResultsNameTheirOffsets) {
  struct Case {
    const char* text;
    const char* results;
  };
  // An offset names the start of the whole node, not the place inside it that broke the syntax:
  // the "<!x>" at offset 11 of the document type is still reported at 0. In "<?>" the single
  // question mark cannot both open and close the instruction, so it counts as unterminated.
  const Case cases[] = {
      {"<1>", "<first_tag_syntax offset=\"0\"/>"},
      {"<!x>", "<exclamation_tag_syntax offset=\"0\"/>"},
      {"<!-x>", "<comment_tag_syntax offset=\"0\"/>"},
      {"<![x>", "<cdata_section_syntax offset=\"0\"/>"},
      {"<!DOCTYPE [<!x>]>", "<doctype_tag_syntax offset=\"0\"/>"},
      {"<!-- open", "<unterminated_tag_syntax type=\"comment\" offset=\"0\"/>"},
      {"<a b='", "<unterminated_tag_syntax type=\"start_tag\" offset=\"0\"/>"},
      {"</a", "<unterminated_tag_syntax type=\"end_tag\" offset=\"0\"/>"},
      {"<?>", "<unterminated_tag_syntax type=\"processing_instruction\" offset=\"0\"/>"},
      {"<![CDATA[", "<unterminated_tag_syntax type=\"cdata_section\" offset=\"0\"/>"},
      {"<!DOCTYPE x [<!ENTITY", "<unterminated_tag_syntax type=\"document_type\" offset=\"0\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string results;
    Node(c.text, nullptr, nullptr, &results);
    EXPECT_EQ(c.results, results);
  }
}

TEST_F(ParseTest, NewDocumentHasEightSlotsAndIsNotWellFormed) {
  CXmlDoc d;
  EXPECT_FALSE(d.IsWellFormed());
  // There are 8 slots before any element exists, so slotCount measures the room allocated;
  // slotsInUse is the count of slots taken.
  EXPECT_EQ(8, d.slotCount());
  EXPECT_EQ(0, d.slot(0).length);
  EXPECT_EQ(0, d.slot(0).firstChild);
}

TEST_F(ParseTest, DeclarationAloneHasNoRoot) {
  CXmlDoc d;
  EXPECT_FALSE(d.SetDocumentText("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"));
  EXPECT_EQ("<no_root_element/>", d.resultLog());
}

TEST_F(ParseTest, WellFormedDocumentBuildsTheTree) {
  CXmlDoc d;
  const char* text = "<?xml version='1.0'?><r a='1'><b>x</b><c/><!-- c --><d></d></r>";
  EXPECT_TRUE(d.SetDocumentText(text));
  EXPECT_EQ("", d.resultLog());
  ExpectConsistent(d);
  const ElementSlot& r = d.slot(d.slot(0).firstChild);
  // The declaration takes bytes 0 to 20, so the root starts at 21. It has no slot of its own,
  // which is why the first child of slot 0 is already the root.
  EXPECT_EQ(21, r.start);
  EXPECT_EQ(static_cast<std::int32_t>(std::strlen(text)) - 21, r.length);
  EXPECT_EQ(9, r.startTagLength);
  EXPECT_EQ(4, r.endTagLength);
  std::int32_t b = r.firstChild;
  EXPECT_EQ("b", d.ElementName(b));
  // The level is the number of elements above: b has only r over it, and r itself would be at 0.
  EXPECT_EQ(1, d.slot(b).level);
  std::int32_t c = d.slot(b).nextSibling;
  EXPECT_EQ("c", d.ElementName(c));
  EXPECT_EQ(4, d.slot(c).length);
  EXPECT_EQ(0, d.slot(c).endTagLength);
  // The comment between c and d gets no slot. If it had one, it would be the next sibling of c and
  // would differ from the last child compared below.
  std::int32_t dd = d.slot(c).nextSibling;
  EXPECT_EQ(dd, d.slot(b).prevSibling);  // the first child holds the last child
}

TEST_F(ParseTest, UnendedChildIsClosedByRecovery) {
  CXmlDoc d;
  EXPECT_FALSE(d.SetDocumentText("<a><b></a>"));
  // offset is where the start tag of b begins and offset2 is where "</a>" begins, the tag that
  // forced b to close.
  EXPECT_EQ("<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"7\"/>", d.resultLog());
  ExpectConsistent(d);
  std::int32_t a = d.slot(0).firstChild;
  std::int32_t b = d.slot(a).firstChild;
  EXPECT_EQ(10, d.slot(a).length);
  // An element closed by recovery under an ended parent keeps only its start tag, here the 3 bytes
  // of "<b>".
  EXPECT_EQ(3, d.slot(b).length);
  EXPECT_NE(0u, d.slot(b).flags & kSlotNoEndTag);
  EXPECT_NE(0u, d.slot(0).flags & kSlotNotWellFormed);
}

TEST_F(ParseTest, LoneEndTagMarksItsParent) {
  CXmlDoc d;
  EXPECT_FALSE(d.SetDocumentText("<a></b></a>"));
  EXPECT_EQ("<lone_end_tag tagname=\"b\" offset=\"3\"/>", d.resultLog());
  std::int32_t a = d.slot(0).firstChild;
  EXPECT_NE(0u, d.slot(a).flags & kSlotHasError);
  EXPECT_NE(0u, d.slot(0).flags & kSlotNotWellFormed);
  // The stray "</b>" closes nothing. The "</a>" at offset 7 still ends a, whose length therefore
  // covers all 11 bytes.
  EXPECT_EQ(11, d.slot(a).length);
  EXPECT_EQ(4, d.slot(a).endTagLength);
}

TEST_F(ParseTest, RecoveryAtTheEndMovesChildrenUp) {
  CXmlDoc d;
  EXPECT_FALSE(d.SetDocumentText("<a><b><c/></b>x"));
  // Here the text ends before any "</a>", so offset2 is the text length, 15. Element a is closed
  // without children and b moves up beside it, which gives the document two top elements and adds
  // the second result.
  EXPECT_EQ(
      "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"15\"/><root_has_sibling/>",
      d.resultLog());
  ExpectConsistent(d);
  std::int32_t a = d.slot(0).firstChild;
  std::int32_t b = d.slot(a).nextSibling;
  EXPECT_EQ("b", d.ElementName(b));
  EXPECT_EQ(0, d.slot(a).firstChild);
  EXPECT_EQ(0, d.slot(b).parent);
  // As first child of slot 0, a holds the last child in prevSibling, and that is now b.
  EXPECT_EQ(b, d.slot(a).prevSibling);
}

TEST_F(ParseTest, EndTagsMatchWholeNamesOnly) {
  CXmlDoc d;
  // The end tag name "a" is a prefix of the open name "abc"; a comparison over the shorter length
  // would wrongly close the element.
  EXPECT_FALSE(d.SetDocumentText("<abc></a></abc>"));
  EXPECT_EQ("<lone_end_tag tagname=\"a\" offset=\"5\"/>", d.resultLog());
  EXPECT_TRUE(d.SetDocumentText("<a=b></a>"));  // the name runs on to '=' but ends there
}

TEST_F(ParseTest, TwoBadTagsGiveTwoResults) {
  CXmlDoc d;
  EXPECT_FALSE(d.SetDocumentText("<r><1><2></r>"));
  EXPECT_EQ("<first_tag_syntax offset=\"3\"/><first_tag_syntax offset=\"6\"/>", d.resultLog());
  EXPECT_NE(0u, d.slot(d.slot(0).firstChild).flags & kSlotHasError);
}

// A declaration inside a document type that is no declaration: its result reaches the log, in
// the order the parse met it, and the document is not well-formed.
TEST_F(ParseTest, DocumentTypeSyntaxResultsReachTheLog) {
  CXmlDoc d;
  EXPECT_FALSE(d.SetDocumentText("<!DOCTYPE r [<!x>]><r/>"));
  EXPECT_EQ("<doctype_tag_syntax offset=\"0\"/>", d.resultLog());
  EXPECT_NE(0u, d.slot(0).flags & kSlotNotWellFormed);
  // The two equal results are two findings, one for "<!x>" and one for "<!y>", both reported at
  // the start of the document type. It ends at 38 and "<r>" takes three bytes more, so "</q>" is
  // at 41 and "<1>" at 45.
  EXPECT_FALSE(d.SetDocumentText("<!DOCTYPE r [<!x><!ENTITY e 'v'><!y>]><r></q><1></r>"));
  EXPECT_EQ("<doctype_tag_syntax offset=\"0\"/><doctype_tag_syntax offset=\"0\"/>"
            "<lone_end_tag tagname=\"q\" offset=\"41\"/><first_tag_syntax offset=\"45\"/>",
            d.resultLog());
  // A sound document type records nothing.
  EXPECT_TRUE(d.SetDocumentText("<!DOCTYPE r [<!ENTITY e '>'><!-- c -->]><r/>"));
  // The object has just logged four results, so an empty log also shows that each new text starts
  // with a fresh one.
  EXPECT_EQ("", d.resultLog());
}

TEST_F(ParseTest, GbkTrailBytesAreNeverMarkup) {
  // 81 5C '\', 81 5B '[', 81 5D ']', 81 7C '|', 81 60 '`' and a lead byte before "/>".
  CXmlDoc d;
  // In the CDATA section 81 pairs with the first ']', and the two left over close it with '>'. In
  // "<x\x81/>" the slash is part of the name, so the element is not empty and needs its end tag;
  // otherwise that end tag would be a lone one.
  EXPECT_TRUE(d.SetDocumentText("<r a='\x81\x5C\x81\x5B'>\x81\x5D\x81\x7C<![CDATA[\x81]]]>"
                                "<x\x81/>\x81\x60</x\x81/></r>"));
  EXPECT_EQ("", d.resultLog());
  ExpectConsistent(d);
  // A lone lead byte at the very end steps one byte.
  EXPECT_FALSE(d.SetDocumentText("<r>\x81"));
  ExpectConsistent(d);
}

TEST_F(ParseTest, LongLeadByteRunsPairUpWhereverTheyStartAndEnd) {
  // Text is scanned in blocks: runs of lead bytes of every length, starting at every offset of a
  // block, crossing none, one or two block edges, before '<' or '>' (a trail byte when the run
  // is odd) or before the end of the text (NUL here: the end, even right after a lead byte). A
  // '>' first takes the text through the state machine. After a trail '>' the pairing starts
  // afresh.
  for (const char* head : {"", "a", ">"}) {
    for (int pad = 0; pad < 64; ++pad) {
      for (int run : {0, 1, 2, 15, 16, 17, 62, 63, 64, 65, 66, 127, 128, 129}) {
        for (char stop : {'<', '>', '\0'}) {
          for (int after : {-1, 0, 1, 2, 63}) {  // -1: no second run
            if (stop == '\0' && after >= 0) continue;
            std::string text = std::string(head) + std::string(pad, 'x') + std::string(run, '\xB0');
            if (stop != '\0') text += stop;
            if (after >= 0) text += std::string(after, '\xB0') + "<";
            if (stop != '\0') text += "z";
            if (text.empty() || text[0] == '<') continue;  // no text, or a tag
            SCOPED_TRACE(::testing::Message() << head << " pad " << pad << " run " << run << " "
                                              << stop << " after " << after);
            // Where the text ends, counted character by character.
            std::size_t end = 0;
            while (end < text.size()) {
              const auto b = static_cast<unsigned char>(text[end]);
              if (b >= 0x81 && b <= 0xFE && end + 1 < text.size()) {
                end += 2;
              } else if (end > 0 && (b == '<' || b == '>')) {
                end += b == '>' ? 1 : 0;
                break;
              } else {
                ++end;
              }
            }
            std::int32_t len = -1;
            EXPECT_EQ(kNodeText, Node(text.c_str(), &len));
            EXPECT_EQ(static_cast<std::int32_t>(end), len);
          }
        }
      }
    }
  }
}

TEST_F(ParseTest, NamesAndValuesOfEveryLengthKeepTheirTrailBytes) {
  // Names and quoted values are scanned in steps of 16 bytes: lengths on both sides of a step,
  // with a lead byte whose trail byte is the byte that would end them ('>' in a name, the quote
  // in a value) at every place. Read wrongly, the name or value ends early and the tag shrinks
  // or turns empty.
  for (int n : {1, 2, 14, 15, 16, 17, 31, 40}) {
    // Up to length 17 the pair is tried at every position, including after the last character;
    // longer names use steps of 7 to limit the number of cases.
    for (int at = 0; at <= n; at += (n > 17 ? 7 : 1)) {
      const std::string plain(static_cast<size_t>(n), 'n');
      // With n 2 and at 1 the start tag is 6 bytes long; taking the trail byte for the end of the
      // tag would give 4.
      const std::string name = plain.substr(0, static_cast<size_t>(at)) + "\x81>" +
                               plain.substr(static_cast<size_t>(at));
      // The "/>" behind the quote makes a misreading visible: if the value ended at that quote,
      // the tag would close right there as an empty element.
      const std::string value = plain.substr(0, static_cast<size_t>(at)) + "\x81\"/>" +
                                plain.substr(static_cast<size_t>(at));
      struct Case {
        std::string text;
        std::int32_t type;
        // The text the cursor must still hold after the parse: the tag name, even when attributes
        // followed it.
        std::string token;
        bool empty;
      };
      const Case cases[] = {
          {"<" + plain + ">", kNodeStartTag, plain, false},
          {"<" + name + ">", kNodeStartTag, name, false},
          {"</" + name + ">", kNodeEndTag, name, false},
          {"<e " + plain + "='" + plain + "'/>", kNodeStartTag, "e", true},
          {"<e " + plain + "=\"" + value + "\">", kNodeStartTag, "e", false},
          {"<" + plain + " a=\"" + value + "\"/>", kNodeStartTag, plain, true},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TokenCursor cursor(c.text.c_str(), static_cast<std::int32_t>(c.text.size()), 0);
        ParsedNode node;
        EXPECT_EQ(c.type, CXmlDoc::ParseNode(cursor, node));
        EXPECT_EQ(static_cast<std::int32_t>(c.text.size()), node.length);
        EXPECT_EQ(c.token, cursor.TokenText());
        EXPECT_EQ(c.empty, (node.flags & kNodeEmptyElement) != 0);
      }
    }
  }
}

TEST_F(ParseTest, NoReadCrossesIntoThePageAfterTheText) {
  // Texts that end on the last byte of a page, the next page unreadable: every scan stops inside.
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, map);
  auto* base = static_cast<char*>(map);
  // Any access to the second page now faults, so a scan that reads too far stops the test run
  // instead of passing unnoticed.
  ASSERT_EQ(0, mprotect(base + page, page, PROT_NONE));
  const char* const texts[] = {
      "<r a='1' bb=\"x\"><name>t</name>text \xB0\xA1</r>",
      "<r>\xB0\xA1\xB0",
      "<abcdefgh",
      "<e attribute",
      "<e a='value",
      "text",
      "</end",
      "<r/>",
  };
  for (const char* text : texts) {
    // Every prefix is tried, so the text breaks off inside names, quotes, end tags and character
    // pairs in turn.
    for (size_t cut = 0; cut < std::strlen(text); ++cut) {
      const std::string part(text, cut + 1);
      SCOPED_TRACE(part);
      // One byte is kept for the terminating zero, which lands on the last readable byte. For "te"
      // the letters sit at page - 3 and page - 2 and the zero at page - 1.
      char* at = base + page - part.size() - 1;
      std::memcpy(at, part.c_str(), part.size() + 1);
      TokenCursor cursor(at, static_cast<std::int32_t>(part.size()), 0);
      ParsedNode node;
      while (CXmlDoc::ParseNode(cursor, node) != kNodeEnd) node.results.clear();
    }
  }
  munmap(map, 2 * page);
}

TEST_F(ParseTest, DeepNestingKeepsFullLevels) {
  std::string text;
  // More than 65535, so a level stored in 16 bits would wrap and show 4464 instead of 70000.
  const int depth = 70000;
  for (int i = 0; i < depth; ++i) text += "<a>";
  text += "<leaf/>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  CXmlDoc d;
  EXPECT_TRUE(d.SetDocumentText(text.c_str()));
  // One slot for each "<a>", one for the leaf and one for slot 0. Slots are handed out in document
  // order, so the outermost element is slot 1 and the leaf is slot depth + 1.
  EXPECT_EQ(depth + 2, d.slotsInUse());
  EXPECT_EQ(depth, d.slot(depth + 1).level);
  EXPECT_EQ(static_cast<std::int32_t>(text.size()), d.slot(1).length);
  ExpectConsistent(d);
}

TEST_F(ParseTest, ManyUnclosedElementsRecoverAndStayConsistent) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "<a>";
  CXmlDoc d;
  EXPECT_FALSE(d.SetDocumentText(text.c_str()));
  ExpectConsistent(d);
  // Without a limit, 100000 results of about 60 characters each would make a log of some 6 MB.
  EXPECT_LE(d.resultLog().size(), 1100u);  // the log stops near 1000 characters
  std::int32_t n = 0;
  // No end tag ever arrives, so recovery at the end of the text moves every element up and all of
  // them become direct children of slot 0.
  for (std::int32_t s = d.slot(0).firstChild; s != 0; s = d.slot(s).nextSibling) ++n;
  EXPECT_EQ(100000, n);
}

TEST_F(ParseTest, AllocationFailureIsAFalseReturnWithAResult) {
  CXmlDoc d;
  // The 201 elements and slot 0 need 202 slots, far more than the 8 of a new document, so the
  // index has to grow.
  std::string text = "<r>";
  for (int i = 0; i < 200; ++i) text += "<x/>";
  text += "</r>";
  test_hooks::FailSlotAllocationAfter(2);  // the growth during the parse
  EXPECT_FALSE(d.SetDocumentText(text.c_str()));
  // The hook lies outside the document object, so it must be switched off here or it could also
  // fail the second parse below and later tests.
  test_hooks::FailSlotAllocationAfter(0);
  EXPECT_NE(std::string::npos, d.resultLog().find("<memory_error msg=\"Not enough memory"));
  // A parse broken off halfway must still leave links that can be walked, and the same object must
  // then accept the same text.
  ExpectConsistent(d);
  EXPECT_TRUE(d.SetDocumentText(text.c_str()));
}

TEST_F(ParseTest, NullTextFreesTheIndex) {
  CXmlDoc d("<r/>");
  EXPECT_TRUE(d.IsWellFormed());
  // Null counts as no document: the result is false, the index returns to the 8 slots of a new
  // object, and text() gives an empty string.
  EXPECT_FALSE(d.SetDocumentText(nullptr));
  EXPECT_EQ(8, d.slotCount());
  EXPECT_EQ("", d.text());
}

}  // namespace
}  // namespace xml
