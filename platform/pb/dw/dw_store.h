// Typed column storage of a DataWindow's rows.
//
// A retrieval of a million rows must cost little more than stepping the statement, and holding
// them little more than the database file. So cells are not Values: each column keeps its own
// array of its type (int32 for long, date and boolean; double; Decimal; DateTime; texts as
// references into an arena) and a null bitmap. Arrays grow in fixed chunks so that growing never
// copies what is already stored, and the peak stays near the final size. A text whose units all
// fit in one byte (codes, digits, ASCII) is kept in one byte per unit and widened when read;
// others are kept as UTF-16. A text of a few units (a code, a flag, a short name) is kept in its
// cell's reference, with no arena bytes at all.
//
// Rows are addressed by slot: a slot is given once by AppendRow and stays the row's identity
// until Clear. Which slots are visible, deleted or in what order is the engine's business.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/pb/core/value.h"

namespace pb {

// Memory for the stores' large blocks. A check run retrieves the same large row sets again and
// again, and every Reset would give their blocks back to the kernel only for the next Retrieve
// to fault as many fresh zeroed pages in. So blocks of kMinPooledBytes or more that a store
// frees are kept, by size, for the next store that asks for that size, up to kPooledBytesMax
// in all, shared by every session of the process. A request the pool cannot serve first gives
// back at least as many kept bytes as it takes, so that what is kept never raises the peak
// by more than one block: memory a different shape of rows would not use again is not held.
namespace store_pool {
inline constexpr std::size_t kMinPooledBytes = std::size_t{64} << 10;
inline constexpr std::size_t kPooledBytesMax = std::size_t{256} << 20;
void* Take(std::size_t bytes);
void Give(void* p, std::size_t bytes) noexcept;
// Bytes kept now, for tests and memory figures.
std::size_t KeptBytes();
}  // namespace store_pool

// An owned array of n elements from the pool; the elements are default-initialized (left
// undefined when trivial), as new T[n] would leave them.
template <class T>
class StoreBlock {
  static_assert(std::is_trivially_destructible_v<T>);
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

 public:
  StoreBlock() = default;
  explicit StoreBlock(std::size_t n)
      : p_(static_cast<T*>(store_pool::Take(n * sizeof(T)))), n_(n) {
    std::uninitialized_default_construct_n(p_, n);
  }
  StoreBlock(StoreBlock&& o) noexcept : p_(o.p_), n_(o.n_) { o.p_ = nullptr; o.n_ = 0; }
  StoreBlock& operator=(StoreBlock&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = o.p_;
      n_ = o.n_;
      o.p_ = nullptr;
      o.n_ = 0;
    }
    return *this;
  }
  ~StoreBlock() { reset(); }
  void reset() noexcept {
    if (p_) store_pool::Give(p_, n_ * sizeof(T));
    p_ = nullptr;
    n_ = 0;
  }
  T* get() const { return p_; }
  T& operator[](std::size_t i) const { return p_[i]; }

 private:
  T* p_ = nullptr;
  std::size_t n_ = 0;
};

// A vector that grows by chunks of 2 MB (a power of two elements, so that finding one is a
// shift); elements past the first chunk never move. A chunk is a huge page's size, so that the
// pool can have each faulted in at once. The first chunk starts small and doubles, so that the
// many small DataWindows of a window cost little.
template <class T>
class ChunkedVector {
 public:
  static constexpr unsigned kShift =
      unsigned(std::bit_width((std::size_t{2} << 20) / sizeof(T))) - 1;
  static constexpr std::size_t kChunk = std::size_t{1} << kShift;

  ChunkedVector() = default;
  ChunkedVector(ChunkedVector&& o) noexcept { *this = std::move(o); }
  ChunkedVector& operator=(ChunkedVector&& o) noexcept {
    chunks_ = std::move(o.chunks_);
    size_ = o.size_;
    first_capacity_ = o.first_capacity_;
    tail_ = o.tail_;
    end_ = o.end_;
    o.clear();
    return *this;
  }

  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  const T& operator[](std::size_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  // Appends `n` copies of `v`. REQUIRES: size() a multiple of n, n a power of two no
  // larger than the first chunk's smallest capacity (64), so that a block never straddles chunks.
  // The room left in the last chunk is kept as a pointer: the common case is one compare.
  void append_block(std::size_t n, const T& v) {
    if (tail_ == end_) [[unlikely]] Grow();
    std::fill(tail_, tail_ + n, v);
    tail_ += n;
    size_ += n;
  }
  void clear() {
    chunks_.clear();
    size_ = 0;
    first_capacity_ = 0;
    tail_ = end_ = nullptr;
  }
  // Elements allocated, for memory figures.
  std::size_t capacity() const {
    return chunks_.empty() ? 0 : first_capacity_ + (chunks_.size() - 1) * kChunk;
  }

 private:
  void Grow() {
    if (size_ >= kChunk) {
      chunks_.emplace_back(kChunk);
      tail_ = chunks_.back().get();
      end_ = tail_ + kChunk;
      return;
    }
    const std::size_t cap = first_capacity_ == 0 ? 64 : first_capacity_ * 2;
    StoreBlock<T> bigger(cap);
    for (std::size_t i = 0; i < size_; ++i) bigger[i] = chunks_[0][i];
    if (chunks_.empty()) chunks_.push_back(std::move(bigger));
    else chunks_[0] = std::move(bigger);
    first_capacity_ = cap;
    tail_ = chunks_[0].get() + size_;
    end_ = chunks_[0].get() + cap;
  }

  std::vector<StoreBlock<T>> chunks_;
  std::size_t size_ = 0;
  std::size_t first_capacity_ = 0;
  // Where the next element goes and the end of its chunk; equal when the next push must grow.
  // They point into memory the chunks own, which a move of the vector does not touch.
  T* tail_ = nullptr;
  T* end_ = nullptr;
};

class DwStore {
 public:
  // Rows are added in blocks of this many: each column's cells of a block lie side by side and
  // share one word of null bits.
  static constexpr std::uint32_t kBlockRows = 64;

  explicit DwStore(std::vector<Kind> kinds = {});
  DwStore(const DwStore&) = delete;
  DwStore& operator=(const DwStore&) = delete;

  int column_count() const { return int(cols_.size()); }
  Kind kind(int col) const { return cols_[col].kind; }
  std::size_t size() const { return size_; }

  // Adds a row with every cell null; returns its slot.
  std::uint32_t AppendRow();
  void Clear();

  // REQUIRES: slot < size(), 0 <= col < column_count(). The typed getters REQUIRE the column's
  // kind (GetLong also serves boolean and date day numbers).
  bool IsNull(std::uint32_t slot, int col) const {
    const Column& c = cols_[col];
    return (c.nulls[slot >> 6] >> (slot & 63)) & 1;
  }
  std::int32_t GetInt(std::uint32_t slot, int col) const { return cols_[col].i32[slot]; }
  double GetDouble(std::uint32_t slot, int col) const { return cols_[col].f64[slot]; }
  const Decimal& GetDecimal(std::uint32_t slot, int col) const { return cols_[col].dec[slot]; }
  const DateTime& GetDateTime(std::uint32_t slot, int col) const { return cols_[col].dt[slot]; }
  // The text of a cell. A one-byte text is widened into `scratch`; the view stays valid until
  // the cell changes, Clear, or the next use of `scratch`.
  std::u16string_view GetText(std::uint32_t slot, int col, std::u16string& scratch) const;
  // The cell as a Value of the column's kind (null keeps the kind).
  Value Get(std::uint32_t slot, int col) const;

  void SetNull(std::uint32_t slot, int col) { SetNullBit(cols_[col], slot, true); }
  void SetInt(std::uint32_t slot, int col, std::int32_t v) {
    cols_[col].i32[slot] = v;
    SetNullBit(cols_[col], slot, false);
  }
  void SetDouble(std::uint32_t slot, int col, double v) {
    cols_[col].f64[slot] = v;
    SetNullBit(cols_[col], slot, false);
  }
  void SetDecimal(std::uint32_t slot, int col, const Decimal& v) {
    cols_[col].dec[slot] = v;
    SetNullBit(cols_[col], slot, false);
  }
  void SetDateTime(std::uint32_t slot, int col, const DateTime& v) {
    cols_[col].dt[slot] = v;
    SetNullBit(cols_[col], slot, false);
  }
  void SetText(std::uint32_t slot, int col, std::u16string_view v);
  // Appends UTF-8 text converted to UTF-16 (the retrieval's path: no temporary string).
  void SetTextUtf8(std::uint32_t slot, int col, std::string_view utf8);
  // Stores `v` converted to the column's kind as the runtime converts on assignment (a number
  // into a long truncates, a text into a number reads its number, a text that is no date into
  // a date gives null). False when `v` cannot be read as the kind at all (the cell is unchanged).
  bool Set(std::uint32_t slot, int col, const Value& v);

  // The cells of column `col` in the block that holds `slot` and the block's null bits, for
  // whoever fills the block's rows cell by cell: int32 for long, date and boolean, double for
  // number, Decimal for decimal, DateTime for datetime; null for a text column, whose cells
  // only SetText and SetTextUtf8 write. Valid until AppendRow opens the next block, or Clear.
  struct Block {
    void* cells;
    std::uint64_t* nulls;
  };
  Block BlockOf(std::uint32_t slot, int col);

  // Bytes held, for the memory benchmark.
  std::size_t MemoryUse() const;

 private:
  struct Column {
    Kind kind;
    std::vector<std::uint64_t> nulls;
    ChunkedVector<std::int32_t> i32;
    ChunkedVector<double> f64;
    ChunkedVector<Decimal> dec;
    ChunkedVector<DateTime> dt;
    ChunkedVector<std::uint64_t> text;  // TextRef
  };
  static void SetNullBit(Column& c, std::uint32_t slot, bool null) {
    std::uint64_t bit = std::uint64_t{1} << (slot & 63);
    if (null) c.nulls[slot >> 6] |= bit; else c.nulls[slot >> 6] &= ~bit;
  }
  // Reserves room for a text of `len` units, `wide` (UTF-16) or one byte per unit; returns the
  // reference and where to write.
  char16_t* Allocate(std::size_t len, bool wide, std::uint64_t& ref);
  // Allocate's slow path: a text that opens a new chunk or needs one of its own.
  char16_t* AllocateChunk(std::size_t len, bool wide, std::uint64_t& ref);
  // Gives back the unused end of the last allocation (it held `len` units, `used` are used).
  void Shrink(std::uint64_t& ref, std::size_t used);
  void ReleaseText(std::uint64_t ref);
  void StoreText(std::uint32_t slot, int col, std::uint64_t ref);

  std::vector<Column> cols_;
  std::size_t size_ = 0;
  // Text arena: chunks of kArenaChunk units; a long text gets a chunk of its own, whose size
  // entry is then the text's length.
  std::vector<StoreBlock<char16_t>> arena_;
  std::vector<std::uint32_t> arena_size_;
  std::size_t arena_used_ = 0;             // units used in the last shared chunk
  std::size_t arena_capacity_ = 0;         // units of the last shared chunk
  std::size_t arena_bytes_ = 0;
};

}  // namespace pb
