// Segmented slot storage. Growth follows the document's estimate (one slot per 64 characters
// first, then half again of the slots in use); only the last segment is ever partial, and a partial
// segment is made full before a new segment is started. A segment is allocated with room for a
// power of two of slots, or whole once it is wanted for 4096 slots or more: growing within the room
// only moves the count, so a large parse copies its slots at most once.
#include "probe/xml/element_slots.h"

#include <algorithm>
#include <bit>
#include <new>

namespace xml {

namespace {

int g_failAfter = 0;

std::unique_ptr<ElementSlot[]> Allocate(std::int32_t n) {
  if (g_failAfter > 0 && --g_failAfter == 0) return nullptr;
  return std::unique_ptr<ElementSlot[]>(new (std::nothrow) ElementSlot[static_cast<size_t>(n)]);
}

constexpr std::int32_t kWholeSegmentFrom = 4096;

// The room to allocate for `n` slots of one segment. REQUIRES: 0 < n <= kSegmentSize.
std::int32_t RoomFor(std::int32_t n) {
  if (n >= kWholeSegmentFrom) return ElementSlotArray::kSegmentSize;
  return static_cast<std::int32_t>(std::bit_ceil(static_cast<std::uint32_t>(n)));
}

}  // namespace

namespace test_hooks {
void FailSlotAllocationAfter(int n) { g_failAfter = n; }
}  // namespace test_hooks

bool ElementSlotArray::GrowSlots(std::int32_t n) {
  if (n <= count_) return true;
  const std::int32_t last = count_ == 0 ? 0 : (count_ - 1) >> kSegmentBits;
  std::int32_t next = (n - 1) >> kSegmentBits;
  if (next > last + 1) {
    next = last + 1;
    n = (next + 1) * kSegmentSize;
  }
  const std::int32_t used = count_ - last * kSegmentSize;  // slots in the old last segment
  try {
    if (segments_.capacity() <= static_cast<size_t>(next)) {
      segments_.reserve(static_cast<size_t>(2 * next + 4));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool haveLast = segments_.size() > static_cast<size_t>(last);
  if (next > last && used < kSegmentSize && haveLast && lastRoom_ < kSegmentSize) {
    std::unique_ptr<ElementSlot[]> full = Allocate(kSegmentSize);
    if (!full) return false;
    std::copy_n(segments_[static_cast<size_t>(last)].get(), used, full.get());
    segments_[static_cast<size_t>(last)] = std::move(full);
    lastRoom_ = kSegmentSize;
  } else if (next > last && !haveLast) {
    std::unique_ptr<ElementSlot[]> full = Allocate(kSegmentSize);
    if (!full) return false;
    segments_.push_back(std::move(full));  // capacity reserved above: cannot throw
    lastRoom_ = kSegmentSize;
  }
  const std::int32_t inNext = n - next * kSegmentSize;
  if (next == last && haveLast) {
    if (inNext > lastRoom_) {
      const std::int32_t room = RoomFor(inNext);
      std::unique_ptr<ElementSlot[]> seg = Allocate(room);
      if (!seg) return false;
      std::copy_n(segments_[static_cast<size_t>(last)].get(), used, seg.get());
      segments_[static_cast<size_t>(last)] = std::move(seg);
      lastRoom_ = room;
    }
  } else {
    const std::int32_t room = RoomFor(inNext);
    std::unique_ptr<ElementSlot[]> seg = Allocate(room);
    if (!seg) return false;
    segments_.push_back(std::move(seg));
    lastRoom_ = room;
  }
  count_ = n;
  return true;
}

void ElementSlotArray::FreeSlots() {
  segments_.clear();
  segments_.shrink_to_fit();
  count_ = 0;
  lastRoom_ = 0;
}

}  // namespace xml
