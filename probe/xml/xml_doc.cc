// CXmlDoc: construction, the document parse, recovery and the well-formedness test.
//
// The parse is one pass of ParseNode over the text (ParseElements, in parse_node.cc beside the
// tokenizer, so that the common nodes are taken inline). Open elements are kept on a stack of name
// references into the text (offset, length), not copies: the text does not change during a parse.
// Elements left open are closed by recovery, which hangs their children after them as siblings.
// Nothing recurses, so nesting depth is bounded only by memory.
#include "probe/xml/xml_doc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/win32/error.h"
#include "probe/xml/open_names.h"

namespace xml {

namespace {

// A fresh process faults the copy of a large text in page by page, a trap for each; asking for
// the pages of the new buffer in one call costs a fraction of that. A buffer whose first page is
// there already is memory the heap kept from earlier, and is left as it is (asking would cost a
// walk of its entries). Kernels that do not know the request refuse it, and the pages then fault
// in one by one as before.
constexpr size_t kPopulateFrom = size_t{1} << 16;

void PopulateForWrite(char* p, size_t n) {
#if defined(MADV_POPULATE_WRITE)
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(page - 1);
  if (to <= from) return;
  unsigned char there = 0;
  if (mincore(reinterpret_cast<void*>(from), 1, &there) == 0 && (there & 1) != 0) return;
  (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace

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
      const size_t n = std::strlen(text);
      if (n >= kPopulateFrom && text_.capacity() < n) {
        std::string copy;  // the old text stays if the new buffer cannot be had
        copy.reserve(n);
        PopulateForWrite(copy.data(), n + 1);
        copy.assign(text, n);
        text_.swap(copy);
      } else {
        text_.assign(text, n);
      }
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

namespace test_hooks {
std::int64_t EndTagMatchWork() { return OpenNames::Work(); }
}  // namespace test_hooks

}  // namespace xml
