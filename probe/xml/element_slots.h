// The element index of an XML document: a flat array of slots that point into the document text
// by offset and length and are linked into a tree by slot index. Slots live in segments of 65536,
// so no allocation holds more than one segment however large the document.
//
// A slot keeps its fields unpacked (full-width level and tag lengths), so deep nesting and long
// tags cannot spill into neighbouring fields.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace xml {

// Slot flags.
inline constexpr std::uint32_t kSlotFree = 0x20000;         // on the free list (write stream)
inline constexpr std::uint32_t kSlotFirstChild = 0x80000;   // first child of its parent
inline constexpr std::uint32_t kSlotNoEndTag = 0x100000;    // closed by recovery / added open
inline constexpr std::uint32_t kSlotHasError = 0x200000;    // contains a parse error
inline constexpr std::uint32_t kSlotNotWellFormed = 0x800000;

struct ElementSlot {
  std::int32_t start;           // offset of '<'
  std::int32_t length;          // '<' to the end of the end tag (or of the start tag)
  std::int32_t startTagLength;
  std::int32_t endTagLength;    // 0 = none
  std::int32_t level;           // nesting level, top-level elements 0
  std::uint32_t flags;
  std::int32_t parent;          // 0 = the document
  std::int32_t firstChild;      // 0 = none
  std::int32_t nextSibling;     // 0 = none
  std::int32_t prevSibling;     // a first child holds the parent's last child
};

class ElementSlotArray {
 public:
  static constexpr std::int32_t kSegmentBits = 16;
  static constexpr std::int32_t kSegmentSize = 1 << kSegmentBits;

  std::int32_t count() const { return count_; }
  bool empty() const { return count_ == 0; }

  // REQUIRES: 0 <= i < count().
  ElementSlot& operator[](std::int32_t i) {
    return segments_[static_cast<size_t>(i >> kSegmentBits)][i & (kSegmentSize - 1)];
  }
  const ElementSlot& operator[](std::int32_t i) const {
    return segments_[static_cast<size_t>(i >> kSegmentBits)][i & (kSegmentSize - 1)];
  }

  // Grows towards `wanted` slots, by at most one new segment per call; new slots are not
  // initialised. False (nothing changed) when memory runs out.
  bool GrowSlots(std::int32_t wanted);
  // Deletes every segment; the array is empty afterwards.
  void FreeSlots();

 private:
  std::vector<std::unique_ptr<ElementSlot[]>> segments_;
  std::int32_t count_ = 0;
  std::int32_t lastRoom_ = 0;  // slots the last segment was allocated with
};

namespace test_hooks {
// Makes the next `n`-th slot allocation fail (0: none), for tests of the out-of-memory paths.
void FailSlotAllocationAfter(int n);
}  // namespace test_hooks

}  // namespace xml
