// The elements a parse has open, innermost last, and the search for the one an end tag closes.
//
// An end tag closes the innermost open element whose name, compared over the end tag name's
// length n, equals it and has its end there: the name is n bytes long, or its byte at n is one of
// ' ', '=', '/', '[', ']' (a NUL cannot occur in a name). Most end tags close the innermost
// element, which the parser tests itself in one comparison; the others come here. Walking every
// open name for each of them would cost the depth of the document per end tag, and a text of
// unclosed start tags followed by unmatched end tags would take time in the square of its length.
//
// So the open names are also kept in a lookup by every beginning that such an end tag may have
// (the whole name, and each of its prefixes that a delimiter follows), keyed by a hash of the
// bytes and the length. A key's occurrences are chained innermost first, so the first candidate
// that really compares equal (a different name may share a hash) is the innermost match: the
// same element the walk from the innermost outward finds. Entering a name costs its length, so the
// lookup is only filled when a search has to go deeper than a few elements, and each open element
// is entered at most once.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace xml {

class OpenNames {
 public:
  // `text` is the parse's text, which names are read from and which must outlive this object;
  // names compare without regard to ASCII case (as CompareNames does) when `ignoreCase` is set.
  OpenNames(const char* text, bool ignoreCase);
  OpenNames(const OpenNames&) = delete;
  OpenNames& operator=(const OpenNames&) = delete;

  struct Entry {
    std::int32_t offset;  // the name, in the text
    std::int32_t length;
    std::int32_t slot;    // the element's slot
  };

  std::size_t depth() const { return open_.size(); }
  // REQUIRES: depth() > 0.
  const Entry& innermost() const { return open_.back(); }
  void Push(std::int32_t offset, std::int32_t length, std::int32_t slot) {
    open_.push_back({offset, length, slot});
  }
  // REQUIRES: depth() > 0.
  void Pop() {
    if (open_.size() <= indexed_) Unindex();
    open_.pop_back();
  }

  // The depth (1 = outermost) of the innermost open element that the end tag name
  // text[offset, offset + n) closes; 0 when none does.
  std::size_t FindClosed(std::int32_t offset, std::int32_t n);

  // Names compared and names entered in the lookup by this thread's parses so far.
  static std::int64_t Work();

 private:
  struct Key {
    std::uint64_t hash;
    std::int32_t length;
    bool operator==(const Key& o) const { return hash == o.hash && length == o.length; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return static_cast<std::size_t>(k.hash ^ (static_cast<std::uint64_t>(k.length) << 40));
    }
  };
  struct Occurrence {
    Key key;
    std::int32_t entry;  // index into open_
    std::int32_t outer;  // the next occurrence of the same key further out, -1 = none
  };

  bool Closes(std::int32_t offset, std::int32_t n, const Entry& e) const;
  void IndexAll();
  void Unindex();

  const char* const text_;
  const bool ignoreCase_;
  std::uint64_t base_ = 0;  // drawn when the lookup is first filled: most parses never need it
  std::vector<Entry> open_;
  std::size_t indexed_ = 0;              // open_[0, indexed_) are in the lookup
  std::vector<Occurrence> occurrences_;  // in the order of open_
  std::vector<std::size_t> firstOccurrence_;  // per indexed entry: its first occurrence
  std::unordered_map<Key, std::int32_t, KeyHash> innermost_;  // key -> latest occurrence
};

}  // namespace xml
