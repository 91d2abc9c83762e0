// Typed column storage (see dw_store.h).
//
// Text cells are 64-bit references: arena chunk (22 bits, the top one clear), offset in units
// (21 bits), a wide flag, and the length (20 bits). A one-byte text of n units takes ceil(n/2)
// arena units. A text of kBig units or more gets a chunk of its own and its length is that
// chunk's size entry. A text short enough to fit the reference itself (seven one-byte units or
// three wide ones: codes, flags, a name) is kept in it, with the top bit set: such columns are
// common, and keeping them out of the arena saves both its bytes and the call per cell.
// A replaced text is not reclaimed before Clear unless it had its own chunk: items are changed
// a few at a time, while retrievals, which dominate, start from a cleared store.
#include "platform/pb/dw/dw_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

constexpr std::size_t kArenaChunk = std::size_t{1} << 21;
constexpr std::uint64_t kBig = (std::uint64_t{1} << 20) - 1;

std::uint64_t MakeRef(std::uint64_t chunk, std::uint64_t offset, bool wide, std::uint64_t len) {
  return (chunk << 42) | (offset << 21) | (std::uint64_t{wide} << 20) | len;
}
std::size_t RefChunk(std::uint64_t r) { return std::size_t(r >> 42); }
std::size_t RefOffset(std::uint64_t r) { return std::size_t((r >> 21) & (kArenaChunk - 1)); }
bool RefWide(std::uint64_t r) { return (r >> 20) & 1; }
std::size_t RefLen(std::uint64_t r) { return std::size_t(r & kBig); }
std::size_t UnitsFor(std::size_t len, bool wide) { return wide ? len : (len + 1) / 2; }

// An inline reference: bit 63 set, the length in bits 60-62, the wide flag in bit 59, the units
// from bit 0 up (eight bits each when narrow, sixteen when wide).
constexpr std::uint64_t kInline = std::uint64_t{1} << 63;
constexpr std::size_t kInlineNarrow = 7, kInlineWide = 3;
bool RefInline(std::uint64_t r) { return r & kInline; }
std::size_t InlineLen(std::uint64_t r) { return std::size_t((r >> 60) & 7); }
bool InlineWide(std::uint64_t r) { return (r >> 59) & 1; }
std::uint64_t InlineHead(std::size_t len, bool wide) {
  return kInline | (std::uint64_t(len) << 60) | (std::uint64_t{wide} << 59);
}

bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Whether every byte is below 0x80, eight at a time: the retrieval reads every text once here,
// and most of a table's texts (codes, digits, addresses) are ASCII.
bool IsAscii(std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size();
  std::uint64_t high = 0;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    high |= w;
  }
  if (n >= 4) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    high |= w;
    p += 4;
    n -= 4;
  }
  for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
  return (high & 0x8080808080808080ull) == 0;
}

// Decodes well-formed UTF-8 into `out` (room for utf8.size() units); the number of units, or
// -1 at the first malformed sequence.
long DecodeUtf8(std::string_view utf8, char16_t* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  long k = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out[k++] = b;
      ++i;
    } else if ((b >> 5) == 6 && i + 1 < n && IsCont(s[i + 1])) {
      char32_t cp = char32_t(b & 0x1F) << 6 | (s[i + 1] & 0x3F);
      if (cp < 0x80) return -1;
      out[k++] = char16_t(cp);
      i += 2;
    } else if ((b >> 4) == 0xE && i + 2 < n && IsCont(s[i + 1]) && IsCont(s[i + 2])) {
      char32_t cp = char32_t(b & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
      out[k++] = char16_t(cp);
      i += 3;
    } else if ((b >> 3) == 0x1E && i + 3 < n && IsCont(s[i + 1]) && IsCont(s[i + 2]) &&
               IsCont(s[i + 3])) {
      char32_t cp = char32_t(b & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 |
                    char32_t(s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F);
      if (cp < 0x10000 || cp > 0x10FFFF) return -1;
      cp -= 0x10000;
      out[k++] = char16_t(0xD800 + (cp >> 10));
      out[k++] = char16_t(0xDC00 + (cp & 0x3FF));
      i += 4;
    } else {
      return -1;
    }
  }
  return k;
}

// The 1 to 7 bytes of `s` as one number, the first in the low byte. Read in at most two loads
// of fixed size (overlapping where the text is short): a copy of variable length into a number
// costs a call and then a stall when the number is read back.
std::uint64_t PackBytes(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 4) {
      std::uint32_t lo, hi;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + n - 4, 4);
      return std::uint64_t(lo) | (std::uint64_t(hi) << ((n - 4) * 8));
    }
    return std::uint64_t(p[0]) | (std::uint64_t(p[n / 2]) << (n / 2 * 8)) |
           (std::uint64_t(p[n - 1]) << ((n - 1) * 8));
  }
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(p[i]) << (i * 8);
  return v;
}

// The inline reference of a text of one to three three-byte characters (the short names of
// Chinese, Japanese and Korean records), decoded in one pass without the general decoder; 0 when
// the text is anything else (which the general path then reads, errors included).
std::uint64_t InlineThreeByteUnits(std::string_view utf8) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  if (n == 0 || n % 3 != 0) return 0;
  std::uint64_t ref = InlineHead(n / 3, true);
  for (std::size_t i = 0; i < n; i += 3) {
    if ((s[i] & 0xF0) != 0xE0 || !IsCont(s[i + 1]) || !IsCont(s[i + 2])) return 0;
    const char32_t cp =
        char32_t(s[i] & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    ref |= std::uint64_t(cp) << (i / 3 * 16);
  }
  return ref;
}

// "YYYY-MM-DD[ hh:mm:ss[.ffffff]]" (also with '/' or '.' in the date).
std::optional<DateTime> DateTimeOf(std::u16string_view s) {
  std::size_t sp = s.find(u' ');
  auto d = DateOf(s.substr(0, sp));
  if (!d) return std::nullopt;
  DateTime dt{*d, 0};
  if (sp == std::u16string_view::npos) return dt;
  std::u16string_view t = s.substr(sp + 1);
  int h = 0, m = 0, sec = 0;
  std::int64_t frac = 0, scale = 1'000'000;
  auto digits = [&](std::size_t at, int& out) {
    if (at + 2 > t.size()) return false;
    for (std::size_t i = at; i < at + 2; ++i)
      if (t[i] < u'0' || t[i] > u'9') return false;
    out = (t[at] - u'0') * 10 + (t[at + 1] - u'0');
    return true;
  };
  if (!digits(0, h) || t.size() < 5 || t[2] != u':' || !digits(3, m)) return std::nullopt;
  std::size_t i = 5;
  if (i < t.size()) {
    if (t[i] != u':' || !digits(i + 1, sec)) return std::nullopt;
    i += 3;
    if (i < t.size()) {
      if (t[i] != u'.') return std::nullopt;
      for (++i; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9') return std::nullopt;
        if (scale > 1) {
          scale /= 10;
          frac += (t[i] - u'0') * scale;
        }
      }
    }
  }
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  dt.micros = ((std::int64_t{h} * 60 + m) * 60 + sec) * 1'000'000 + frac;
  return dt;
}

}  // namespace

namespace store_pool {
namespace {

// Few sizes ever occur (the columns' chunks of each element size and the arena's), so a bucket
// is found by a short scan.
struct Bucket {
  std::size_t bytes;
  std::vector<void*> blocks;
};

struct Pool {
  std::mutex mu;
  std::vector<Bucket> buckets;
  std::size_t kept = 0;
};

// Never destroyed: stores that outlive static destruction still give their blocks back.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

namespace {

// A block of a huge page's size or more is placed on huge-page bounds and offered to the kernel
// for huge pages: a million-row retrieval fills some hundred megabytes of fresh memory, and
// faulting them in 2 MB at a time instead of 4 KB takes a few hundred faults instead of tens of
// thousands. The kernel may decline; the block is then as any other.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* AllocateBlock(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes);
  void* p = ::operator new (bytes, std::align_val_t{kHugePage});
  madvise(p, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
  return p;
}

void FreeBlock(void* p, std::size_t bytes) noexcept {
  if (bytes < kHugePage) ::operator delete(p);
  else ::operator delete (p, std::align_val_t{kHugePage});
}

}  // namespace

void* Take(std::size_t bytes) {
  if (bytes < kMinPooledBytes) return ::operator new(bytes);
  std::vector<std::pair<void*, std::size_t>> drop;
  {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mu);
    for (Bucket& b : pool.buckets) {
      if (b.bytes == bytes && !b.blocks.empty()) {
        void* p = b.blocks.back();
        b.blocks.pop_back();
        pool.kept -= bytes;
        return p;
      }
    }
    std::size_t freed = 0;
    for (Bucket& b : pool.buckets) {
      while (freed < bytes && !b.blocks.empty()) {
        drop.emplace_back(b.blocks.back(), b.bytes);
        b.blocks.pop_back();
        pool.kept -= b.bytes;
        freed += b.bytes;
      }
    }
  }
  for (const auto& [d, n] : drop) FreeBlock(d, n);
  return AllocateBlock(bytes);
}

void Give(void* p, std::size_t bytes) noexcept {
  if (bytes >= kMinPooledBytes) {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mu);
    if (pool.kept + bytes <= kPooledBytesMax) {
      auto it = std::find_if(pool.buckets.begin(), pool.buckets.end(),
                             [&](const Bucket& b) { return b.bytes == bytes; });
      try {
        if (it == pool.buckets.end()) it = pool.buckets.insert(it, Bucket{bytes, {}});
        it->blocks.push_back(p);
        pool.kept += bytes;
        return;
      } catch (const std::bad_alloc&) {
        // No room to remember the block: it is simply freed.
      }
    }
  }
  FreeBlock(p, bytes);
}

std::size_t KeptBytes() {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mu);
  return pool.kept;
}

}  // namespace store_pool

DwStore::DwStore(std::vector<Kind> kinds) {
  cols_.reserve(kinds.size());
  for (Kind k : kinds) {
    cols_.emplace_back();
    cols_.back().kind = k;
  }
}

std::uint32_t DwStore::AppendRow() {
  const std::uint32_t slot = std::uint32_t(size_++);
  // Columns grow 64 rows at a time, a bitmap word and 64 zero cells together, so that the rows
  // in between cost one test; the arrays may then hold up to 63 cells past size(), which are
  // never read. A word starts all null, so a slot's bit is already set when it is appended.
  static_assert(kBlockRows == 64, "a block's null bits are one word");
  if ((slot % kBlockRows) != 0) return slot;
  for (Column& c : cols_) {
    c.nulls.push_back(~std::uint64_t{0});
    switch (c.kind) {
      case Kind::Text: c.text.append_block(kBlockRows, 0); break;
      case Kind::Number: c.f64.append_block(kBlockRows, 0); break;
      case Kind::Decimal: c.dec.append_block(kBlockRows, Decimal()); break;
      case Kind::DateTime: c.dt.append_block(kBlockRows, DateTime()); break;
      default: c.i32.append_block(kBlockRows, 0); break;
    }
  }
  return slot;
}

DwStore::Block DwStore::BlockOf(std::uint32_t slot, int col) {
  Column& c = cols_[col];
  const std::uint32_t first = slot - slot % kBlockRows;
  Block b{nullptr, &c.nulls[slot / kBlockRows]};
  switch (c.kind) {
    case Kind::Text: break;
    case Kind::Number: b.cells = &c.f64[first]; break;
    case Kind::Decimal: b.cells = &c.dec[first]; break;
    case Kind::DateTime: b.cells = &c.dt[first]; break;
    default: b.cells = &c.i32[first]; break;
  }
  return b;
}

void DwStore::Clear() {
  for (Column& c : cols_) {
    c.nulls.clear();
    c.i32.clear();
    c.f64.clear();
    c.dec.clear();
    c.dt.clear();
    c.text.clear();
  }
  size_ = 0;
  arena_.clear();
  arena_size_.clear();
  arena_used_ = 0;
  arena_capacity_ = 0;
  arena_bytes_ = 0;
}

std::u16string_view DwStore::GetText(std::uint32_t slot, int col,
                                     std::u16string& scratch) const {
  const std::uint64_t ref = cols_[col].text[slot];
  if (RefInline(ref)) {
    const std::size_t n = InlineLen(ref);
    const unsigned shift = InlineWide(ref) ? 16 : 8;
    const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
    scratch.resize(n);
    for (std::size_t i = 0; i < n; ++i) scratch[i] = char16_t((ref >> (i * shift)) & mask);
    return scratch;
  }
  std::size_t len = RefLen(ref);
  if (len == 0) return {};
  const std::size_t chunk = RefChunk(ref);
  if (len == kBig) len = arena_size_[chunk];
  const char16_t* p = arena_[chunk].get() + RefOffset(ref);
  if (RefWide(ref)) return {p, len};
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  scratch.resize(len);
  for (std::size_t i = 0; i < len; ++i) scratch[i] = b[i];
  return scratch;
}

Value DwStore::Get(std::uint32_t slot, int col) const {
  const Kind k = cols_[col].kind;
  if (IsNull(slot, col)) return Value::Null(k);
  switch (k) {
    case Kind::Text: {
      std::u16string scratch;
      std::u16string_view v = GetText(slot, col, scratch);
      return Value::Text(v.data() == scratch.data() ? std::move(scratch) : std::u16string(v));
    }
    case Kind::Long: return Value::Long(GetInt(slot, col));
    case Kind::Number: return Value::Number(GetDouble(slot, col));
    case Kind::Decimal: return Value::Dec(GetDecimal(slot, col));
    case Kind::Date: return Value::FromDate(Date{GetInt(slot, col)});
    case Kind::DateTime: return Value::FromDateTime(GetDateTime(slot, col));
    case Kind::Boolean: return Value::Bool(GetInt(slot, col) != 0);
  }
  return Value::Null(k);
}

char16_t* DwStore::Allocate(std::size_t len, bool wide, std::uint64_t& ref) {
  const std::size_t units = UnitsFor(len, wide);
  // The common case, a short text that fits the shared chunk, stays free of calls.
  if (len < kBig && arena_used_ + units <= arena_capacity_ && !arena_.empty()) [[likely]] {
    ref = MakeRef(arena_.size() - 1, arena_used_, wide, len);
    char16_t* p = arena_.back().get() + arena_used_;
    arena_used_ += units;
    return p;
  }
  return AllocateChunk(len, wide, ref);
}

char16_t* DwStore::AllocateChunk(std::size_t len, bool wide, std::uint64_t& ref) {
  const std::size_t units = UnitsFor(len, wide);
  if (len >= kBig || units > kArenaChunk) {
    arena_.emplace_back(units);
    arena_size_.push_back(std::uint32_t(len));
    arena_bytes_ += units * 2;
    arena_used_ = arena_capacity_;  // the next short text opens a new shared chunk
    ref = MakeRef(arena_.size() - 1, 0, wide, kBig);
    return arena_.back().get();
  }
  // Shared chunks double from 4096 units up to kArenaChunk.
  std::size_t cap = std::min(kArenaChunk, std::max<std::size_t>(4096, arena_capacity_ * 2));
  while (cap < units) cap *= 2;
  arena_.emplace_back(cap);
  arena_size_.push_back(0);
  arena_bytes_ += cap * 2;
  arena_used_ = units;
  arena_capacity_ = cap;
  ref = MakeRef(arena_.size() - 1, 0, wide, len);
  return arena_.back().get();
}

void DwStore::Shrink(std::uint64_t& ref, std::size_t used) {
  const std::size_t len = RefLen(ref);
  const bool wide = RefWide(ref);
  arena_used_ -= UnitsFor(len, wide) - UnitsFor(used, wide);
  ref = MakeRef(RefChunk(ref), RefOffset(ref), wide, used);
}

void DwStore::ReleaseText(std::uint64_t ref) {
  if (RefInline(ref) || RefLen(ref) != kBig) return;
  const std::size_t chunk = RefChunk(ref);
  arena_bytes_ -= UnitsFor(arena_size_[chunk], RefWide(ref)) * 2;
  arena_[chunk].reset();
  arena_size_[chunk] = 0;
}

// Inline: every text of a retrieval passes here, into a cell that is still null.
inline void DwStore::StoreText(std::uint32_t slot, int col, std::uint64_t ref) {
  Column& c = cols_[col];
  std::uint64_t& word = c.nulls[slot >> 6];
  const std::uint64_t bit = std::uint64_t{1} << (slot & 63);
  std::uint64_t& cell = c.text[slot];
  if (!(word & bit)) [[unlikely]] ReleaseText(cell);
  cell = ref;
  word &= ~bit;
}

void DwStore::SetText(std::uint32_t slot, int col, std::u16string_view v) {
  std::uint64_t ref = 0;
  if (!v.empty()) {
    bool wide = false;
    for (char16_t u : v) wide |= u > 0xFF;
    if (v.size() <= (wide ? kInlineWide : kInlineNarrow)) {
      ref = InlineHead(v.size(), wide);
      const unsigned shift = wide ? 16 : 8;
      for (std::size_t i = 0; i < v.size(); ++i) ref |= std::uint64_t(v[i]) << (i * shift);
      StoreText(slot, col, ref);
      return;
    }
    char16_t* p = Allocate(v.size(), wide, ref);
    if (wide) {
      std::memcpy(p, v.data(), v.size() * sizeof(char16_t));
    } else {
      auto* b = reinterpret_cast<unsigned char*>(p);
      for (std::size_t i = 0; i < v.size(); ++i) b[i] = static_cast<unsigned char>(v[i]);
    }
  }
  StoreText(slot, col, ref);
}

void DwStore::SetTextUtf8(std::uint32_t slot, int col, std::string_view utf8) {
  const std::size_t n = utf8.size();
  std::uint64_t ref = 0;
  if (n == 0) {
    StoreText(slot, col, ref);
    return;
  }
  if (IsAscii(utf8)) {
    if (n <= kInlineNarrow) {
      ref = InlineHead(n, false) | PackBytes(utf8);
    } else {
      std::memcpy(Allocate(n, false, ref), utf8.data(), n);
    }
  } else if (n <= 3 * kInlineWide && (ref = InlineThreeByteUnits(utf8)) != 0) {
    // Kept in the reference: a short name in a script of three-byte characters.
  } else if (n < 16) {
    // Short: decoded on the stack, then kept inline or copied to the arena as it turns out.
    char16_t units[16];
    const long k = DecodeUtf8(utf8, units);
    if (k < 0) {
      SetText(slot, col, Utf8ToUtf16(utf8));
      return;
    }
    SetText(slot, col, std::u16string_view(units, std::size_t(k)));
    return;
  } else if (n >= kBig) {
    SetText(slot, col, Utf8ToUtf16(utf8));
    return;
  } else {
    // UTF-16 never needs more units than the UTF-8 has bytes: decode in place, give back the
    // rest. Malformed input takes the converter's path, which replaces what it cannot read.
    char16_t* p = Allocate(n, true, ref);
    long k = DecodeUtf8(utf8, p);
    if (k < 0) {
      std::u16string lossy = Utf8ToUtf16(utf8);
      std::memcpy(p, lossy.data(), lossy.size() * sizeof(char16_t));
      k = long(lossy.size());
    }
    Shrink(ref, std::size_t(k));
  }
  StoreText(slot, col, ref);
}

bool DwStore::Set(std::uint32_t slot, int col, const Value& v) {
  const Kind k = cols_[col].kind;
  if (v.is_null()) {
    if (k == Kind::Text && !IsNull(slot, col)) ReleaseText(cols_[col].text[slot]);
    SetNull(slot, col);
    return true;
  }
  const bool text = v.kind() == Kind::Text;
  switch (k) {
    case Kind::Text:
      SetText(slot, col, text ? std::u16string_view(v.text()) : std::u16string_view(StringOf(v)));
      return true;
    case Kind::Long:
      if (text && !IsNumber(v.text())) return false;
      if (!text && !v.is_numeric()) return false;
      SetInt(slot, col, LongOf(v));
      return true;
    case Kind::Number:
      if (text && !IsNumber(v.text())) return false;
      if (!text && !v.is_numeric()) return false;
      SetDouble(slot, col, DoubleOf(v));
      return true;
    case Kind::Decimal: {
      std::optional<Decimal> d;
      if (text) d = Decimal::Parse(Trim(v.text()));
      else if (v.kind() == Kind::Decimal) d = v.decimal();
      else if (v.kind() == Kind::Long) d = Decimal::FromLong(v.long_value());
      else if (v.kind() == Kind::Number) d = Decimal::FromDouble(v.number());
      if (!d) return false;
      SetDecimal(slot, col, *d);
      return true;
    }
    case Kind::Date: {
      std::optional<Date> d;
      if (text) {
        auto dt = DateTimeOf(Trim(v.text()));
        if (dt) d = dt->date;
      } else if (v.kind() == Kind::Date) d = v.date();
      else if (v.kind() == Kind::DateTime) d = v.datetime().date;
      if (!d) return false;
      SetInt(slot, col, d->jdn);
      return true;
    }
    case Kind::DateTime: {
      std::optional<DateTime> d;
      if (text) d = DateTimeOf(Trim(v.text()));
      else if (v.kind() == Kind::DateTime) d = v.datetime();
      else if (v.kind() == Kind::Date) d = DateTime{v.date(), 0};
      if (!d) return false;
      SetDateTime(slot, col, *d);
      return true;
    }
    case Kind::Boolean:
      if (v.kind() == Kind::Boolean) SetInt(slot, col, v.boolean() ? 1 : 0);
      else if (v.kind() == Kind::Long) SetInt(slot, col, v.long_value() != 0);
      else return false;
      return true;
  }
  return false;
}

std::size_t DwStore::MemoryUse() const {
  std::size_t b = arena_bytes_;
  for (const Column& c : cols_) {
    b += c.nulls.capacity() * 8 + c.i32.capacity() * 4 + c.f64.capacity() * 8 +
         c.dec.capacity() * sizeof(Decimal) + c.dt.capacity() * sizeof(DateTime) +
         c.text.capacity() * 8;
  }
  return b;
}

}  // namespace pb
