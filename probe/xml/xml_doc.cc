// CXmlDoc: construction, the parse into the element index, recovery and the well-formedness test.
//
// The parse is one pass of ParseNode over the text. Open elements are kept on a stack of name
// references into the text (offset, length), not copies: the text does not change during a parse.
// Elements left open are closed by recovery, which hangs their children after them as siblings.
// Nothing recurses, so nesting depth is bounded only by memory.
#include "probe/xml/xml_doc.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/win32/error.h"
#include "probe/xml/open_names.h"

namespace xml {

CXmlDoc::CXmlDoc() { SetDocumentText(nullptr); }

CXmlDoc::CXmlDoc(const char* text) { SetDocumentText(text); }

CXmlDoc::~CXmlDoc() = default;

void CXmlDoc::RecordMemoryError() {
  try {
    char msg[100] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             ERROR_NOT_ENOUGH_MEMORY, 0, msg, sizeof msg, nullptr);
    if (n == 0) msg[0] = '\0';
    msg[std::strcspn(msg, "\r\n")] = '\0';
    AddResult(log_, "memory_error", msg, kResultMsg | kResultN,
              static_cast<std::int32_t>(ERROR_NOT_ENOUGH_MEMORY), -1);
  } catch (...) {
    // Not even the result fits: the false return is all the caller gets.
  }
}

void CXmlDoc::ResetIndex() {
  parentPos_ = elementPos_ = childPos_ = 0;
  nodeKind_ = nodeOffset_ = nodeLength_ = 0;
  freeList_ = 0;
  if (slots_.empty()) {
    slotsInUse_ = 0;
    return;
  }
  slotsInUse_ = 1;
  slots_[0] = ElementSlot{};
  slots_[0].length = static_cast<std::int32_t>(text_.size());
  slots_[0].flags = kSlotNotWellFormed;
}

bool CXmlDoc::SetDocumentText(const char* text) {
  if ((flags_ & (kDocReadStream | kDocWriteStream)) != 0) return false;
  try {
    if (text != nullptr) {
      text_.assign(text);
    } else {
      text_.clear();
      text_.shrink_to_fit();
      slots_.FreeSlots();
      slotsInUse_ = 0;
    }
    log_.clear();
  } catch (const std::bad_alloc&) {
    ResetIndex();
    RecordMemoryError();
    return false;
  }
  return ParseDocument();
}

bool CXmlDoc::ParseDocument() {
  try {
    return ParseDocumentUnguarded();
  } catch (const std::bad_alloc&) {
    ResetIndex();
    RecordMemoryError();
    return false;
  }
}

bool CXmlDoc::ParseDocumentUnguarded() {
  parentPos_ = elementPos_ = childPos_ = 0;
  nodeOffset_ = nodeLength_ = nodeKind_ = 0;
  const auto len = static_cast<std::int32_t>(text_.size());
  const std::int32_t wanted = len / 64 + 8;
  slotsInUse_ = 0;
  if (slots_.count() < wanted && !slots_.GrowSlots(wanted) && slots_.empty()) {
    throw std::bad_alloc();
  }
  slotsInUse_ = 1;
  freeList_ = 0;
  slots_[0] = ElementSlot{};
  if (len > 0) {
    TokenCursor cursor(text_.c_str(), len, flags_);
    std::int32_t root = ParseElements(0, cursor);
    slots_[0].length = len;
    if (root <= 0) {
      AddResult(log_, "no_root_element", nullptr, 0, -1, -1);
    } else {
      slots_[0].firstChild = root;
      if (slots_[root].nextSibling != 0) AddResult(log_, "root_has_sibling", nullptr, 0, -1, -1);
    }
  }
  parentPos_ = elementPos_ = childPos_ = 0;
  return IsWellFormed();
}

bool CXmlDoc::IsWellFormed() const {
  if ((flags_ & kDocWriteStream) != 0) return true;
  if (slots_.empty()) return false;
  const ElementSlot& doc = slots_[0];
  if ((doc.flags & kSlotNotWellFormed) != 0) return false;
  if ((flags_ & kDocReadStream) != 0) return true;
  return doc.firstChild != 0 && slots_[doc.firstChild].nextSibling == 0;
}

bool CXmlDoc::NewSlot(std::int32_t& e) {
  if (slotsInUse_ >= slots_.count()) {
    slots_.GrowSlots(slotsInUse_ + slotsInUse_ / 2 + 1);
    if (slotsInUse_ >= slots_.count()) throw std::bad_alloc();
  }
  e = slotsInUse_++;
  return true;
}

namespace {

}  // namespace

void CXmlDoc::CloseUnended(std::int32_t x, std::int32_t offset2, std::int32_t root,
                           const std::string& name) {
  slots_[root].flags |= kSlotNotWellFormed;
  ElementSlot& xs = slots_[x];
  xs.endTagLength = 0;
  xs.flags |= kSlotNoEndTag;
  xs.length = xs.startTagLength;
  const std::int32_t p = xs.parent;
  if (xs.firstChild != 0) {
    // The children's parent fields are set by the caller, once for a whole run of closes.
    const std::int32_t first = xs.firstChild;
    const std::int32_t lastChild = slots_[first].prevSibling;
    slots_[first].flags &= ~kSlotFirstChild;
    const std::int32_t oldNext = xs.nextSibling;
    xs.nextSibling = first;
    slots_[first].prevSibling = x;
    slots_[lastChild].nextSibling = oldNext;
    if (oldNext != 0) {
      slots_[oldNext].prevSibling = lastChild;
    } else {
      slots_[slots_[p].firstChild].prevSibling = lastChild;
    }
    xs.firstChild = 0;
  }
  if ((xs.flags & kSlotHasError) != 0) {
    xs.flags &= ~kSlotHasError;
    slots_[p].flags |= kSlotHasError;
  }
  AddResult(log_, "unended_start_tag", name.c_str(), 0, xs.start, offset2);
}

std::int32_t CXmlDoc::ParseElements(std::int32_t parent, TokenCursor& cursor) {
  cursor.position = 0;
  std::int32_t c = parent;
  const std::int32_t base = slots_[parent].level;
  std::int32_t first = 0;
  OpenNames open(cursor.text, (cursor.flags & kCursorIgnoreCase) != 0);  // innermost last
  const char* t = cursor.text;
  const bool ignoreCase = (cursor.flags & kCursorIgnoreCase) != 0;
  const auto len = cursor.length;

  // The log is bounded, so names are only copied while results can still be recorded.
  auto nameOf = [&](const OpenNames::Entry& n) {
    return log_.size() < 1000 ? std::string(t + n.offset, static_cast<size_t>(n.length))
                              : std::string();
  };
  // Closes the open elements deeper than `depth`, innermost first. Each close hangs the children
  // after the element, so at the end everything after the outermost closed element in its
  // parent's list was moved there and gets that parent in one pass: closing many nested
  // elements stays linear.
  auto closeDownTo = [&](size_t depth, std::int32_t offset2) {
    std::int32_t outer = 0;
    while (open.depth() > depth) {
      const std::int32_t x = c;
      CloseUnended(x, offset2, parent, nameOf(open.innermost()));
      open.Pop();
      outer = x;
      c = slots_[x].parent;
    }
    if (outer == 0) return;
    const std::int32_t p = slots_[outer].parent;
    for (std::int32_t y = slots_[outer].nextSibling; y != 0; y = slots_[y].nextSibling) {
      slots_[y].parent = p;
    }
  };

  ParsedNode node;
  for (;;) {
    if (!node.results.empty()) node.results.clear();
    const std::int32_t type = ParseNode(cursor, node);
    if (type == kNodeEnd) break;
    if (type == kNodeStartTag) {
      std::int32_t e;
      if (slotsInUse_ < slots_.count()) {
        e = slotsInUse_++;
      } else {
        NewSlot(e);
      }
      if (first == 0) first = e;
      ElementSlot& es = slots_[e];
      ElementSlot& cs = slots_[c];
      if (cs.firstChild == 0) {
        cs.firstChild = e;
        es.prevSibling = e;
        es.flags = kSlotFirstChild;
      } else {
        const std::int32_t f = cs.firstChild;
        const std::int32_t l = slots_[f].prevSibling;
        slots_[l].nextSibling = e;
        es.prevSibling = l;
        slots_[f].prevSibling = e;
        es.flags = 0;
      }
      es.parent = c;
      es.nextSibling = 0;
      es.firstChild = 0;
      es.level = base + static_cast<std::int32_t>(open.depth());
      es.start = node.start;
      es.startTagLength = node.length;
      es.endTagLength = 0;
      es.length = node.length;
      if ((node.flags & kNodeEmptyElement) == 0) {
        open.Push(cursor.tokenStart, cursor.TokenLength(), e);
        c = e;
      }
    } else if (type == kNodeEndTag) {
      const char* name = t + cursor.tokenStart;
      const std::int32_t n = cursor.TokenLength();
      // Most end tags close the innermost element with the same spelling: one comparison.
      size_t k = 0;
      if (open.depth() >= 1 && !ignoreCase && open.innermost().length == n &&
          std::memcmp(name, t + open.innermost().offset, static_cast<size_t>(n)) == 0) {
        k = open.depth();
      } else {
        k = open.FindClosed(cursor.tokenStart, n);
      }
      if (k >= 1) {
        if (open.depth() > k) closeDownTo(k, cursor.tokenStart - 1);
        const std::int32_t m = open.innermost().slot;
        ElementSlot& ms = slots_[m];
        ms.length = node.start + node.length - ms.start;
        ms.endTagLength = node.length;
        c = ms.parent;
        open.Pop();
      } else {
        slots_[parent].flags |= kSlotNotWellFormed;
        slots_[c].flags |= kSlotHasError;
        if (log_.size() < 1000) {
          std::string nm(name, static_cast<size_t>(n > 0 ? n : 0));
          AddResult(log_, "lone_end_tag", nm.c_str(), 0, node.start, -1);
        }
      }
    } else if (type == kNodeBadTag || !node.results.empty()) {
      // A bad tag, or a document type with a malformed declaration inside (the node is still
      // the whole document type): its results are taken now, before the next node clears them.
      slots_[parent].flags |= kSlotNotWellFormed;
      slots_[c].flags |= kSlotHasError;
      if (log_.size() < 1000) log_ += node.results;
    }
  }
  closeDownTo(0, len);
  return first;
}

namespace test_hooks {
std::int64_t EndTagMatchWork() { return OpenNames::Work(); }
}  // namespace test_hooks

}  // namespace xml
