// Checks shared by the XML fuzz targets: the element index of a document is consistent with its
// text, and an edited document's index equals a fresh parse of its text. A failed check traps.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "probe/xml/xml_doc.h"

namespace xml::fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Every slot reachable from slot 0 lies inside the text; parent, sibling and last-child links
// agree; no slot is reached twice.
inline void CheckIndex(const CXmlDoc& d) {
  const auto len = static_cast<std::int32_t>(d.text().size());
  if (d.slotCount() == 0) return;
  Check(d.slotsInUse() >= 1 && d.slotsInUse() <= d.slotCount());
  Check(d.slot(0).length == len);
  std::vector<std::int32_t> stack = {0};
  std::int32_t seen = 0;
  while (!stack.empty()) {
    const std::int32_t p = stack.back();
    stack.pop_back();
    const std::int32_t first = d.slot(p).firstChild;
    std::int32_t prev = 0;
    for (std::int32_t c = first; c != 0; c = d.slot(c).nextSibling) {
      Check(c > 0 && c < d.slotsInUse());
      Check(++seen < d.slotsInUse());
      const ElementSlot& s = d.slot(c);
      Check(s.parent == p);
      Check(s.start >= 0 && s.length >= s.startTagLength && s.startTagLength > 0);
      Check(s.start + s.length <= len);
      Check(d.text()[static_cast<size_t>(s.start)] == '<');
      if (prev != 0) Check(s.prevSibling == prev && d.slot(prev).start < s.start);
      Check((c == first) == ((s.flags & kSlotFirstChild) != 0));
      if (s.nextSibling == 0) Check(d.slot(first).prevSibling == c);
      prev = c;
      stack.push_back(c);
    }
  }
}

// The index of `d` equals that of a fresh parse of its text (offsets, lengths, tree shape).
inline void CheckSameAsFreshParse(const CXmlDoc& d) {
  CXmlDoc fresh(d.text().c_str());
  std::vector<std::pair<std::int32_t, std::int32_t>> stack = {{0, 0}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    const ElementSlot& x = d.slot(a);
    const ElementSlot& y = fresh.slot(b);
    Check(x.start == y.start && x.length == y.length);
    Check(x.startTagLength == y.startTagLength && x.endTagLength == y.endTagLength);
    std::int32_t ca = x.firstChild, cb = y.firstChild;
    while (ca != 0 && cb != 0) {
      stack.push_back({ca, cb});
      ca = d.slot(ca).nextSibling;
      cb = fresh.slot(cb).nextSibling;
    }
    Check(ca == 0 && cb == 0);
  }
}

}  // namespace xml::fuzz
