// The rows behind one or more DataWindow engines (internal to the engine).
//
// ShareData makes several engines point at one DwRows, so everything that belongs to the data
// rather than to a view of it lives here: the store, the list order, the visible, selected,
// deleted and change flags, and the delete buffer.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/dw/dw_store.h"

namespace pb {

class DwEngine;

struct DwRows {
  enum Flag : std::uint8_t {
    kVisible = 1,
    kSelected = 2,
    kDeleted = 4,
    kNew = 8,        // inserted, never in the database
    kModified = 16,  // some item changed since retrieve / update
  };

  explicit DwRows(std::vector<Kind> kinds);

  // Rebuilds `primary` and `filtered` from `order` and the visible flags.
  void Rebuild();
  void Clear();
  // Adds a slot with `flags`; the caller places it in `order` and the buffers.
  std::uint32_t NewSlot(std::uint8_t flags);
  bool ItemModified(std::uint32_t slot, int col) const {
    const auto& m = modified[col];
    return (slot >> 6) < m.size() && ((m[slot >> 6] >> (slot & 63)) & 1);
  }
  void MarkItem(std::uint32_t slot, int col) {
    auto& m = modified[col];
    if ((slot >> 6) >= m.size()) m.resize((slot >> 6) + 1);
    m[slot >> 6] |= std::uint64_t{1} << (slot & 63);
  }

  DwStore store;
  std::vector<std::uint8_t> flags;              // by slot
  std::vector<std::uint32_t> order;             // rows not deleted, in list order
  std::vector<std::uint32_t> primary;           // visible rows of `order`
  std::vector<std::uint32_t> filtered;          // hidden rows of `order`
  std::vector<std::uint32_t> deleted;           // the delete buffer, in order of deletion
  std::vector<std::vector<std::uint64_t>> modified;  // by column: bitmap by slot
  // Key values as retrieved, captured before the first change of a retrieved row, so that an
  // update finds the row even when a key column was changed.
  std::unordered_map<std::uint32_t, std::vector<Value>> original_keys;
  std::vector<DwEngine*> engines;  // engines[0] is the primary of a ShareData
};

}  // namespace pb
