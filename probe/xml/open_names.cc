// The open elements of a parse and the lookup of the one an end tag closes.
//
// Keys hash the name's bytes as CompareNames sees them: without regard to case, ASCII letters
// count as capitals up to the first byte above 0x7F and as themselves after it, exactly the
// bytes on which CompareNames folds, so two names compare equal exactly when their keys' bytes
// are equal. The hash is a polynomial modulo 2^61 - 1 whose base is drawn once per process, so
// no text can be made to pile its names onto one key.
#include "probe/xml/open_names.h"

#include <random>

#include "probe/xml/token_cursor.h"

namespace xml {

namespace {

constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

// Below this many elements not yet in the lookup, a search walks them instead of entering them.
constexpr std::size_t kWalk = 8;

thread_local std::int64_t t_work = 0;

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  std::uint64_t s = (static_cast<std::uint64_t>(r) & kPrime) + static_cast<std::uint64_t>(r >> 61);
  return s >= kPrime ? s - kPrime : s;
}

std::uint64_t DrawBase() {
  try {
    std::random_device rd;
    const std::uint64_t r = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    return 257 + r % (kPrime - 514);
  } catch (...) {
    return 0x5DEECE66Dull;  // no entropy source: a fixed base still keeps the results exact
  }
}

std::uint64_t Base() {
  static const std::uint64_t base = DrawBase();
  return base;
}

// The bytes after which an end tag's name may stop inside an open name.
bool IsNameEnd(char c) {
  return c == '\0' || c == ' ' || c == '=' || c == '/' || c == '[' || c == ']';
}

// One byte of a name as the comparison sees it; `high` tells whether a byte above 0x7F came
// before it.
unsigned char Folded(char c, bool ignoreCase, bool& high) {
  auto b = static_cast<unsigned char>(c);
  if (b > 0x7F) {
    high = true;
  } else if (ignoreCase && !high && b >= 'a' && b <= 'z') {
    b = static_cast<unsigned char>(b - 'a' + 'A');
  }
  return b;
}

}  // namespace

OpenNames::OpenNames(const char* text, bool ignoreCase) : text_(text), ignoreCase_(ignoreCase) {}

std::int64_t OpenNames::Work() { return t_work; }

bool OpenNames::Closes(std::int32_t offset, std::int32_t n, const Entry& e) const {
  ++t_work;
  if (e.length < n) return false;  // the open name would end inside the compared range
  if (CompareNames(text_ + offset, text_ + e.offset, n, ignoreCase_) != 0) return false;
  return e.length == n || IsNameEnd(text_[e.offset + n]);
}

void OpenNames::IndexAll() {
  if (base_ == 0) base_ = Base();
  for (; indexed_ < open_.size(); ++indexed_) {
    const Entry& e = open_[indexed_];
    firstOccurrence_.push_back(occurrences_.size());
    std::uint64_t h = 0;
    bool high = false;
    for (std::int32_t j = 0;; ++j) {
      if (j == e.length || IsNameEnd(text_[e.offset + j])) {
        ++t_work;
        const Key key{h, j};
        auto [it, fresh] = innermost_.try_emplace(key, -1);
        occurrences_.push_back({key, static_cast<std::int32_t>(indexed_), it->second});
        it->second = static_cast<std::int32_t>(occurrences_.size() - 1);
      }
      if (j == e.length) break;
      h = (MulMod(h, base_) + Folded(text_[e.offset + j], ignoreCase_, high) + 1) % kPrime;
    }
  }
}

void OpenNames::Unindex() {
  const std::size_t first = firstOccurrence_.back();
  while (occurrences_.size() > first) {
    const Occurrence& o = occurrences_.back();
    if (o.outer < 0) {
      innermost_.erase(o.key);
    } else {
      innermost_[o.key] = o.outer;
    }
    occurrences_.pop_back();
  }
  firstOccurrence_.pop_back();
  --indexed_;
}

std::size_t OpenNames::FindClosed(std::int32_t offset, std::int32_t n) {
  if (open_.size() - indexed_ > kWalk) IndexAll();
  for (std::size_t k = open_.size(); k > indexed_; --k) {
    if (Closes(offset, n, open_[k - 1])) return k;
  }
  if (indexed_ == 0 || n < 0) return 0;
  std::uint64_t h = 0;
  bool high = false;
  for (std::int32_t j = 0; j < n; ++j) {
    h = (MulMod(h, base_) + Folded(text_[offset + j], ignoreCase_, high) + 1) % kPrime;
  }
  auto it = innermost_.find(Key{h, n});
  if (it == innermost_.end()) return 0;
  for (std::int32_t o = it->second; o >= 0; o = occurrences_[static_cast<std::size_t>(o)].outer) {
    const std::int32_t entry = occurrences_[static_cast<std::size_t>(o)].entry;
    if (Closes(offset, n, open_[static_cast<std::size_t>(entry)])) {
      return static_cast<std::size_t>(entry) + 1;
    }
  }
  return 0;
}

}  // namespace xml
