// Navigation, editing and the result log of CXmlDoc.
//
// Every edit changes the one document text in place (ReplaceText moves the tail once) and then
// walks only the slots behind the edit point (ShiftFollowing). All allocations of an edit happen
// before the text or a slot is changed, so a failed allocation leaves the document as it was.
#include "probe/xml/xml_doc.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/win32/mbcs.h"
#include "probe/xml/escape.h"

namespace xml {

// Keeps the text of a document and its slot index in step while elements and attributes are found,
// added and changed. A lookup sets the current position, and AddElement and SetAttribute work from
// it: they find a byte offset, build the markup, splice it in with ReplaceText, then correct the
// starts and lengths of the affected slots through ShiftFollowing. Slots are linked before that
// walk, because it follows their links. Result logs use the same machinery: AddResult parses the
// log into a temporary CXmlDoc, edits that and copies its text back.
void AddResult(std::string& log, const char* name, const char* text, std::int32_t flags,
               std::int32_t number, std::int32_t number2) {
  // The limit is tested before the addition, so a log of 990 characters still takes one whole
  // result and may end up longer than 1000.
  if (log.size() >= 1000) return;
  try {
    // Parsing a log with several top-level results makes this temporary document record
    // "root_has_sibling" in its own log. That nested call starts from an empty log, so the
    // recursion ends there.
    CXmlDoc doc(log.c_str());
    bool placed = (flags & kResultFind) != 0 ? doc.FindByPath(name)
                                             : doc.AddElement(name, "", kAddNoLineBreaks);
    if (!placed) return;
    if (text != nullptr) {
      const char* attr = (flags & kResultType) != 0       ? "type"
                         : (flags & kResultEncoding) != 0 ? "encoding"
                         : (flags & kResultMsg) != 0      ? "msg"
                                                          : "tagname";
      doc.SetCurrentAttribute(attr, text, 0);
    }
    const char* num = (flags & kResultN) != 0        ? "n"
                      : (flags & kResultCount) != 0  ? "count"
                      : (flags & kResultLength) != 0 ? "length"
                                                     : nullptr;
    // A named number is written whatever its value, so -1 appears as an attribute here, while in
    // the "offset" case -1 means that there is none.
    if (num != nullptr) {
      doc.SetCurrentAttributeInt(num, number, 0);
    } else if (number != -1) {
      doc.SetCurrentAttributeInt("offset", number, 0);
    }
    if (number2 != -1) doc.SetCurrentAttributeInt("offset2", number2, 0);
    // The log is replaced in one step at the end. If the element can't be placed, the early return
    // leaves it unchanged.
    log = doc.text();
  } catch (const std::bad_alloc&) {
    // The log keeps what it held.
  }
}

// Walks the path once, without looking at a document. firstStep counts the leading slashes: "a/b"
// gives 0, "/a" gives 1 and "//a" gives 2. It is set even when the rest of the path proves
// invalid.
PathKind ParsePath(const char* path, bool forbidNamePredicates, std::int32_t& firstStep) {
  firstStep = 0;
  if (path == nullptr || *path == '\0') return kPathEmpty;
  PathKind kind = kPathRelative;
  const char* p = path;
  if (p[0] == '/' && p[1] == '/') {
    kind = kPathAnywhere;
    p += 2;
  } else if (p[0] == '/') {
    kind = kPathAbsolute;
    p += 1;
  }
  firstStep = static_cast<std::int32_t>(p - path);
  if (*p == '\0') return kPathInvalid;  // only "/" or "//"
  const unsigned char* leads = win32::LeadByteTable();
  const char* end = path + std::strlen(path);
  auto skipName = [&] {
    while (*p != '\0' && *p != ' ' && *p != '=' && *p != '/' && *p != '[' && *p != ']') {
      // Characters are stepped whole because the second byte of a two-byte character can have the
      // value of '[' or ']', which would end the name too early.
      p += win32::CharLength(leads, p, end);
    }
  };
  for (;;) {
    skipName();
    if (*p == '[') {
      ++p;
      // An index starts with 1 to 9. "[0]" therefore falls through to the name predicate below and
      // is refused when those are forbidden.
      if (*p >= '1' && *p <= '9') {
        while (*p >= '0' && *p <= '9') ++p;
      } else if (*p == '@') {
        ++p;
        skipName();
        if (*p == '=') {
          ++p;
          if (*p == '\'' || *p == '"') {
            // Inside quotes a ']' belongs to the value and only the same quote character ends it;
            // an unquoted value runs to the first ']'.
            char q = *p++;
            while (*p != '\0' && *p != q) p += win32::CharLength(leads, p, end);
            if (*p != q) return kPathInvalid;
            ++p;
          } else {
            while (*p != '\0' && *p != ']') p += win32::CharLength(leads, p, end);
          }
        }
      } else {
        if (forbidNamePredicates) return kPathInvalid;
        skipName();
      }
      if (*p != ']') return kPathInvalid;
      ++p;
    }
    if (*p == '\0') return kind;
    if (*p != '/') return kPathInvalid;
    ++p;
    if (*p == '@') {
      ++p;
      skipName();
      // An attribute step must be the last one: "a/@x" is accepted and "a/@x/b" is invalid.
      return *p == '\0' ? kind : kPathInvalid;
    }
    // A trailing slash is invalid, and a "//" path has a single element step: "//a" and "//a/@x"
    // pass, "//a/b" does not.
    if (*p == '\0' || kind == kPathAnywhere) return kPathInvalid;
  }
}

// Searches one level only and starts behind `element`, or at the first child of `parent` when
// element is 0. Repeating a search therefore moves on: among a, b, a, b with the first b current,
// "b" finds the second. Returns 0 when nothing matches.
std::int32_t CXmlDoc::FindNextSibling(std::int32_t parent, std::int32_t element,
                                      std::int32_t kind, const char* step) {
  if (kind == kPathInvalid || kind == kPathAbsolute || kind == kPathAnywhere) return 0;
  std::int32_t s = element != 0 ? slots_[element].nextSibling : slots_[parent].firstChild;
  if (kind == kPathEmpty) return s;
  for (; s != 0; s = slots_[s].nextSibling) {
    TokenCursor cur(text_.c_str(), static_cast<std::int32_t>(text_.size()), flags_);
    // The name starts one byte after the slot's start, past the '<'.
    cur.position = slots_[s].start + 1;
    if (cur.NextWord() && cur.TokenEquals(step)) return s;
  }
  return 0;
}

// Moves the position only on success; a failed search leaves every position field as it was. The
// search continues from the current element, not from the start of its siblings.
bool CXmlDoc::FindByPath(const char* path) {
  if ((flags_ & kDocWriteStream) != 0 || slots_.empty()) return false;
  std::int32_t first = 0;
  PathKind kind = ParsePath(path, false, first);
  std::int32_t r = FindNextSibling(parentPos_, elementPos_, kind,
                                   kind == kPathEmpty ? "" : path + first);
  if (r == 0) return false;
  elementPos_ = r;
  childPos_ = 0;
  nodeOffset_ = nodeLength_ = 0;
  parentPos_ = slots_[r].parent;
  // Kind 1 marks an element position, which SetAttributeUnguarded requires before it accepts a
  // slot number.
  nodeKind_ = 1;
  return true;
}

// Scans one tag token by token, starting just past '<' or "<?". On success the token is the
// attribute's value without quotes, or its name if it has no value; savedTokenOffset holds the
// start of the name, so a caller can tell the two apart. With a null name the attribute is chosen
// by its zero-based index, and `value` receives its name, not its value. On failure at the end of
// the tag, position is where a new attribute can be inserted.
bool CXmlDoc::FindAttribute(TokenCursor& c, const char* name, std::int32_t index,
                            std::string* value) {
  const char* t = c.text;
  bool found = false, afterEq = false, tagName = false;
  std::int32_t count = 0, attrStart = 0, attrEnd = -1;
  auto isWs = [](char ch) { return IsXmlSpace(ch); };
  for (;;) {
    const std::int32_t wsStart = c.position;
    c.savedWhitespace = wsStart;
    while (c.position < c.length && isWs(t[c.position])) ++c.position;
    if (c.position >= c.length || t[c.position] == '\0') break;
    const char first = t[c.position];
    bool quotedToken = false;
    if (first == '"' || first == '\'') {
      // The token excludes both quotes. An unclosed value runs to the end of the text.
      c.tokenStart = ++c.position;
      while (c.position < c.length && t[c.position] != '\0' && t[c.position] != first) {
        c.position += c.CharLen(c.position);
      }
      c.tokenEnd = c.position - 1;
      if (c.position < c.length && t[c.position] == first) ++c.position;
      c.flags |= kCursorQuotedValue;
      quotedToken = true;
    } else if (afterEq && first == '>') {
      // "b=>": the tag ends, so the value is empty here; '>' is no part of it.
      c.flags &= ~kCursorQuotedValue;
      c.tokenStart = c.position;
      // An end one below the start makes a token of length 0, placed exactly where a value would
      // have to be inserted.
      c.tokenEnd = c.position - 1;
    } else {
      c.flags &= ~kCursorQuotedValue;
      c.tokenStart = c.position;
      c.position += c.CharLen(c.position);
      for (;;) {
        if (c.position >= c.length) break;
        char ch = t[c.position];
        if (ch == '\0' || isWs(ch) || ch == '>') break;
        // These characters end a name but belong to an unquoted value, so in "x=a/b" the value is
        // "a/b".
        if (!afterEq && (ch == '/' || ch == '=' || ch == '?')) break;
        // A mark that opens a token stands alone, so the '=' in "x=y" is a token of its own and
        // the next token is read as the value.
        if (!afterEq && (first == '/' || first == '=' || first == '>' || first == '?')) break;
        c.position += c.CharLen(c.position);
      }
      c.tokenEnd = c.position - 1;
    }
    if (afterEq || quotedToken) {
      // This token is the value of the last name seen. If that name matched, the search is over;
      // otherwise the value is skipped so that it can't be mistaken for a name.
      if (found) {
        if (!afterEq) {
          c.tokenStart = attrStart;
          c.tokenEnd = attrEnd;
          c.flags &= ~kCursorQuotedValue;
        }
        return true;
      }
      afterEq = false;
      continue;
    }
    if (c.TokenLength() == 1 && first == '=') {
      afterEq = true;
      continue;
    }
    if (first == '>' || first == '/' || first == '?') {
      // Going back over the whitespace puts a new attribute directly after the last token: "<a
      // x='1' />" gains it before the space, not after it.
      c.position = wsStart;
      break;
    }
    // Another name follows the matched one with no '=' between them, so the match has no value and
    // the token goes back to its name.
    if (found) {
      c.tokenStart = attrStart;
      c.tokenEnd = attrEnd;
      return true;
    }
    // The first word is the tag's own name. It is neither compared nor counted, so index 0 is the
    // first attribute.
    if (!tagName) {
      tagName = true;
      continue;
    }
    bool match;
    if (name != nullptr) {
      match = c.TokenEquals(name);
    } else {
      match = count == index;
      if (match && value == nullptr) return true;
      if (match) *value = c.TokenText();
    }
    ++count;
    if (match) {
      found = true;
      attrStart = c.tokenStart;
      attrEnd = c.tokenEnd;
      c.savedTokenOffset = c.tokenStart;
    }
  }
  // The tag ended right after the matched name, or after its '=' at the end of the text; the name
  // is the token again.
  if (found) {
    c.tokenStart = attrStart;
    c.tokenEnd = attrEnd;
    c.flags &= ~kCursorQuotedValue;
  }
  return found;
}

bool CXmlDoc::SetAttribute(std::int32_t element, const char* name, const char* value,
                           std::uint32_t flags) {
  try {
    return SetAttributeUnguarded(element, name, value, flags);
  } catch (const std::bad_alloc&) {
    RecordMemoryError();
    return false;
  }
}

// Handles an element slot, or the current processing instruction when the position has kind 16. An
// existing value is replaced, a name without a value gains one, and a missing attribute is added
// behind the last token of the tag.
bool CXmlDoc::SetAttributeUnguarded(std::int32_t element, const char* name, const char* value,
                                    std::uint32_t flags) {
  if ((flags_ & kDocReadStream) != 0 || name == nullptr || *name == '\0') return false;
  std::int32_t tagStart;
  bool pi = false;
  if (element != 0 && nodeKind_ == 1 && element < slotsInUse_) {
    tagStart = slots_[element].start;
  } else if (element == elementPos_ && nodeLength_ != 0 && nodeKind_ == 16) {
    tagStart = nodeOffset_;
    pi = true;
  } else {
    return false;
  }
  const std::string escaped = EscapeText(value, flags | kEscapeAttribute);
  TokenCursor c(text_.c_str(), static_cast<std::int32_t>(text_.size()), flags_);
  c.position = tagStart + (pi ? 2 : 1);
  std::string replacement;
  std::int32_t at, replaced;
  if (FindAttribute(c, name, 0, nullptr)) {
    // The token is still the name only if it starts where the matched name started. For "b=>" it
    // starts at the '>' instead, so the quoted value is inserted there without a second '='.
    const bool isName = c.tokenStart == c.savedTokenOffset && (c.flags & kCursorQuotedValue) == 0 &&
                        c.TokenEquals(name);
    if (isName) {
      // An attribute written without a value: the value goes after its name.
      replacement = "=\"" + escaped + "\"";
      at = c.tokenEnd + 1;
      replaced = 0;
    } else {
      replacement = "\"" + escaped + "\"";
      if ((c.flags & kCursorQuotedValue) != 0) {
        // The old quotes are replaced too, so single quotes become double. In "<a x='1'>" the
        // value is at 6, at becomes 5, endQuote 7, and three bytes are replaced.
        at = c.tokenStart - 1;
        std::int32_t endQuote = c.tokenEnd + 1;  // absent when the text ended inside the quotes
        bool closed = endQuote < static_cast<std::int32_t>(text_.size());
        replaced = endQuote - at + (closed ? 1 : 0);
      } else {
        at = c.tokenStart;
        replaced = c.TokenLength();
      }
    }
  } else {
    replacement = " " + std::string(name) + "=\"" + escaped + "\"";
    at = c.position;
    replaced = 0;
  }
  const auto change = static_cast<std::int32_t>(replacement.size()) - replaced;
  // The cursor borrows the buffer of text_, which may move here, so the cursor must not be read
  // after this line. The slots are changed only once the text has been.
  ReplaceText(at, replaced, replacement);
  if (pi) {
    ShiftAfterNode(parentPos_, elementPos_, change);
    nodeLength_ += change;
  } else {
    ElementSlot& es = slots_[element];
    // The slot's own start stays put. ShiftFollowing never changes the slot it is given, so the
    // growth of its tag is added here.
    es.startTagLength += change;
    es.length += change;
    ShiftFollowing(element, change, false);
  }
  return true;
}

bool CXmlDoc::SetAttributeInt(std::int32_t element, const char* name, std::int32_t value,
                              std::uint32_t flags) {
  // The longest value, -2147483648, takes 11 characters and the NUL, so it fits.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return SetAttribute(element, name, buf, flags);
}

std::string CXmlDoc::ElementName(std::int32_t slot) const {
  // Slot 0 is the document itself and has no name.
  if (slot <= 0 || slot >= slotsInUse_) return std::string();
  TokenCursor c(text_.c_str(), static_cast<std::int32_t>(text_.size()), flags_);
  c.position = slots_[slot].start + 1;
  return c.NextWord() ? c.TokenText() : std::string();
}

// Changes bytes only. Until the caller has corrected the slots, those behind `at` still describe
// the old text.
void CXmlDoc::ReplaceText(std::int32_t at, std::int32_t count, const std::string& insertion) {
  text_.replace(static_cast<size_t>(at), static_cast<size_t>(count), insertion);
}

// Walks the tree in document order from e up to the document slot. Slots behind the edit get a new
// start; ancestors enclose it and get a new length. With skip the children of e are left alone,
// for an edit behind e instead of in its start tag. In "<r><a/><b/></r>" a change of 5 in a adds 5
// to the start of b and to the lengths of r and the document.
void CXmlDoc::ShiftFollowing(std::int32_t e, std::int32_t change, bool skip) {
  if (slots_[e].startTagLength == 0) return;
  std::int32_t a = slots_[e].parent;
  std::int32_t x = e;
  for (;;) {
    std::int32_t y = 0;
    bool descend = false;
    // `a` is the nearest ancestor whose length is still to be corrected. Once reached, its
    // children are done, so the walk must not descend into it again and the next ancestor up takes
    // its place.
    if (x == a) {
      a = slots_[x].parent;
    } else if (!(skip && x == e) && slots_[x].firstChild != 0) {
      y = slots_[x].firstChild;
      descend = true;
    }
    if (!descend) {
      if (slots_[x].nextSibling != 0) {
        y = slots_[x].nextSibling;
      } else {
        std::int32_t p = slots_[x].parent;
        y = a;
        // Climbs out of a finished subtree to the first ancestor below `a` with a following
        // sibling. If there is none, y stays `a` and its length is next.
        while (p != a) {
          if (slots_[p].nextSibling != 0) {
            y = slots_[p].nextSibling;
            break;
          }
          p = slots_[p].parent;
        }
      }
    }
    if (y == a) {
      slots_[y].length += change;
    } else {
      slots_[y].start += change;
    }
    x = y;
    // Only the document slot may have a start tag length of 0 in the tree; the walk depends on it
    // to stop.
    if (slots_[y].startTagLength == 0) break;
  }
}

// Corrects the slots behind a node that has no slot itself. The node lies after `element`, or
// before the first child of `parent` when element is 0, or is in a parent without child elements.
void CXmlDoc::ShiftAfterNode(std::int32_t parent, std::int32_t element, std::int32_t change) {
  if (element != 0) {
    ShiftFollowing(element, change, true);
  } else if (slots_[parent].firstChild != 0) {
    std::int32_t f = slots_[parent].firstChild;
    // ShiftFollowing leaves its starting slot alone, so the first child, which lies behind the
    // node, is moved here.
    slots_[f].start += change;
    ShiftFollowing(f, change, false);
  } else {
    // Added by hand for the same reason. For the document slot the call below returns at once, and
    // this line does all the work.
    slots_[parent].length += change;
    ShiftFollowing(parent, change, true);
  }
}

// Links e after `before`, or as first child when before is 0. The sibling list is circular
// backwards only: the first child's prevSibling is the last child, and the last child's
// nextSibling is 0. Appending thus needs no walk, but the first child must be updated whenever the
// last one changes.
void CXmlDoc::LinkElement(std::int32_t parent, std::int32_t before, std::int32_t e) {
  ElementSlot& es = slots_[e];
  es.parent = parent;
  if (before != 0) {
    es.flags &= ~kSlotFirstChild;
    es.nextSibling = slots_[before].nextSibling;
    if (es.nextSibling != 0) {
      slots_[es.nextSibling].prevSibling = e;
    } else {
      slots_[slots_[parent].firstChild].prevSibling = e;
    }
    slots_[before].nextSibling = e;
    es.prevSibling = before;
  } else {
    es.flags |= kSlotFirstChild;
    const std::int32_t old = slots_[parent].firstChild;
    if (old != 0) {
      es.nextSibling = old;
      es.prevSibling = slots_[old].prevSibling;
      slots_[old].prevSibling = e;
      slots_[old].flags &= ~kSlotFirstChild;
    } else {
      es.nextSibling = 0;
      // An only child is also the last one, so it points back to itself.
      es.prevSibling = e;
    }
    slots_[parent].firstChild = e;
  }
  if (parent != 0) es.level = slots_[parent].level + 1;
}

// Chooses the place, completes the markup with line breaks and tags, and splices it in. On return
// req.offset is the start of the new element, req.markup is all that was inserted, `before` is the
// sibling to link after, and the result is the number of bytes replaced. The caller must have
// taken its slot already, since growing the array here could invalidate ps.
std::int32_t CXmlDoc::InsertMarkup(std::int32_t parent, std::int32_t& before,
                                   InsertionRequest& req) {
  const auto textLen = static_cast<std::int32_t>(text_.size());
  const ElementSlot* ps = parent != 0 ? &slots_[parent] : nullptr;
  // True for a start tag that is the whole element, such as "<p/>" or a tag without an end tag. It
  // has to be opened up before it can hold a child.
  const bool emptyParent = ps != nullptr && ps->startTagLength == ps->length;
  const bool noContent =
      ps != nullptr && !emptyParent && ps->length == ps->startTagLength + ps->endTagLength;
  const std::uint32_t f = req.flags;
  std::int32_t offset;
  if ((f & kAddReplaceContent) != 0 && !emptyParent) {
    // The whole content goes: the new element starts where the content started, wherever the
    // position was.
    offset = ps != nullptr ? ps->start + ps->startTagLength : 0;
  } else if (before != 0 && req.nodeLength == 0) {
    offset = slots_[before].start + ((f & kAddBefore) != 0 ? 0 : slots_[before].length);
  } else if (emptyParent) {
    offset = ps->start + ps->startTagLength - ((ps->flags & kSlotNoEndTag) != 0 ? 0 : 1);
  } else if (req.nodeLength == 0) {
    if (ps == nullptr) {
      offset = (f & (kAddReplaceContent | kAddBefore)) != 0 ? 0 : textLen;
    } else if ((f & (kAddReplaceContent | kAddBefore)) != 0) {
      offset = ps->start + ps->startTagLength;
    } else {
      offset = ps->start + ps->length - ps->endTagLength;
    }
  } else {
    offset = req.offset + ((f & kAddBefore) != 0 ? 0 : req.nodeLength);
  }
  if ((f & (kAddNoLineBreaks | kAddReplaceContent)) == 0 && !emptyParent) {
    std::int32_t o = offset;
    while (o < textLen && IsXmlSpace(text_[static_cast<size_t>(o)])) ++o;
    // Passes over whitespace only if a tag or the end of the text follows. Adding after a in
    // "<a/>\r\n<b/>" moves the offset from 4 to 6, so the new element gets its own line.
    if (o == textLen || text_[static_cast<size_t>(o)] == '<') offset = o;
  }
  if (req.nodeLength == 0) {
    if (before != 0 && (f & kAddBefore) != 0) {
      // The first child's prevSibling is the last child, so the flag has to be tested before going
      // back; otherwise an element put in front would be linked at the end.
      before = (slots_[before].flags & kSlotFirstChild) != 0 ? 0 : slots_[before].prevSibling;
    } else if (before == 0 && (f & kAddBefore) == 0) {
      const std::int32_t fc = slots_[parent].firstChild;
      before = fc != 0 ? slots_[fc].prevSibling : 0;
    }
  }
  std::string m = req.markup;
  req.nodeLength = static_cast<std::int32_t>(m.size());
  const bool lines = (f & kAddNoLineBreaks) == 0;
  if (lines) {
    if (emptyParent || noContent) offset += 2;
    m += "\r\n";
  }
  std::int32_t at, replaced = 0;
  if (emptyParent) {
    // The parent's name is read from the text for its new end tag. The final '>' is left out
    // because the parent's old '>' stays behind the insertion and closes that tag.
    const std::string name = ElementName(parent);
    m = (lines ? ">\r\n" : ">") + m + "</" + name;
    const bool noEnd = (ps->flags & kSlotNoEndTag) != 0;
    // Allocations are done: from here on the document changes.
    ElementSlot& pw = slots_[parent];
    if (noEnd) {
      at = pw.start + pw.startTagLength - 1;  // before its final '>'
      pw.flags &= ~kSlotNoEndTag;
    } else {
      at = pw.start + pw.startTagLength - 2;  // the '/' of "/>"
      replaced = 1;
      // The '/' is gone from the start tag. "<p/>" becomes "<p>\r\n<x/>\r\n</p>": 12 bytes replace
      // 1, the start tag shrinks from 4 to 3, and the caller's shift raises the length from 4 to
      // 15.
      pw.startTagLength -= 1;
    }
    pw.endTagLength = static_cast<std::int32_t>(name.size()) + 3;
  } else if ((f & kAddReplaceContent) != 0 && ps != nullptr) {
    at = ps->start + ps->startTagLength;
    replaced = ps->length - ps->startTagLength - ps->endTagLength;
  } else if ((f & kAddReplaceContent) != 0) {
    at = 0;
    replaced = textLen;
  } else if (noContent) {
    // The pair had nothing between its tags, so a line break goes in first. In "<p></p>" at 0 the
    // insertion is at 3 and the element starts at 5.
    if (lines) m = "\r\n" + m;
    at = ps->start + ps->startTagLength;
  } else {
    at = offset;
  }
  if (emptyParent && !lines) offset = at + 1;
  req.offset = offset;
  req.markup = std::move(m);
  ReplaceText(at, replaced, req.markup);
  return replaced;
}

bool CXmlDoc::AddElement(const char* name, const char* text, std::uint32_t flags) {
  try {
    return AddElementUnguarded(name, text, flags);
  } catch (const std::bad_alloc&) {
    RecordMemoryError();
    return false;
  }
}

// Adds after the current position, or as a child of the current element with kAddChild, and makes
// the new element current in that role. Repeated calls therefore add elements in the order of the
// calls.
bool CXmlDoc::AddElementUnguarded(const char* name, const char* text, std::uint32_t flags) {
  const bool hasText = text != nullptr && *text != '\0';
  if ((flags_ & kDocReadStream) != 0 || name == nullptr || *name == '\0' || slots_.empty()) {
    return false;
  }
  if ((flags & kAddChild) != 0 && (elementPos_ == 0 || (flags_ & kDocWriteStream) != 0)) {
    return false;
  }
  if ((flags & kAddNoEndTag) != 0 && hasText) return false;
  const auto l = static_cast<std::int32_t>(std::strlen(name));
  InsertionRequest req;
  req.flags = flags;
  std::int32_t length, startTag, endTag;
  if (hasText) {
    std::string body = (flags & kAddCdata) != 0 ? WrapCdata(text) : EscapeText(text, flags);
    // The 5 counts the angle brackets and the slash of both tags: "<a>hi</a>" is 2 + 2 + 5 = 9,
    // with a start tag of 3 and an end tag of 4.
    length = static_cast<std::int32_t>(body.size()) + 2 * l + 5;
    startTag = l + 2;
    endTag = l + 3;
    req.markup = "<" + std::string(name) + ">" + body + "</" + name + ">";
  } else {
    req.markup = "<" + std::string(name) +
                 ((flags & kAddNoEndTag) != 0        ? ">"
                  : (flags & kAddSpaceBeforeSlash) != 0 ? " />"
                                                        : "/>");
    length = static_cast<std::int32_t>(req.markup.size());
    // Equal lengths for start tag and element are how InsertMarkup later recognises an element
    // that must be opened.
    startTag = length;
    endTag = 0;
  }
  std::int32_t parent, before;
  if ((flags & kAddChild) != 0) {
    parent = elementPos_;
    before = childPos_;
  } else {
    parent = parentPos_;
    before = elementPos_;
    req.offset = nodeOffset_;
    req.nodeLength = nodeLength_;
  }
  // The slot and the text are reserved first, so that nothing fails once the edit has begun.
  std::int32_t e;
  NewSlot(e);
  text_.reserve(text_.size() + req.markup.size() + 64 + 2 * static_cast<size_t>(l));
  std::int32_t replaced = InsertMarkup(parent, before, req);
  if ((flags & kAddReplaceContent) != 0) {
    // The old content is gone from the text, so its elements leave the index too.
    slots_[parent].firstChild = 0;
    // No old sibling is left to link after, so the new element becomes the only child.
    before = 0;
  }
  // NewSlot hands out an index without clearing the slot, so its fields are set here and in
  // LinkElement.
  ElementSlot& es = slots_[e];
  es.start = req.offset;
  es.length = length;
  es.startTagLength = startTag;
  es.endTagLength = endTag;
  es.firstChild = 0;
  es.flags = (flags & kAddNoEndTag) != 0 ? kSlotNoEndTag : 0;
  es.level = 0;
  LinkElement(parent, before, e);
  // Needs the links made above. The new element's start is already final, so only what lies behind
  // and around it is corrected.
  ShiftFollowing(e, static_cast<std::int32_t>(req.markup.size()) - replaced, false);
  nodeOffset_ = nodeLength_ = 0;
  if ((flags & kAddChild) != 0) {
    elementPos_ = parent;
    childPos_ = e;
    nodeKind_ = parent != 0 ? 1 : 0;
  } else {
    parentPos_ = parent;
    elementPos_ = e;
    childPos_ = 0;
    nodeKind_ = 1;
  }
  return true;
}

}  // namespace xml
