// Match(): the runtime's text patterns, matched without backtracking.
//
// A pattern is a flat sequence of items (a literal unit, '.', or a bracket set), each optionally
// followed by a repeater (* + ?); '^' at the very start and '$' at the very end anchor it, and
// '\' quotes the unit after it, inside a set as well. There are no groups or alternations, so
// the pattern is its own automaton: state i means "items before i have matched". The text is
// read once while the set of live states is carried along (Thompson's construction), which costs
// at most O(text length x pattern length) whatever the pattern, so no input can make Match
// slow the way a backtracking matcher can be made exponential.
//
// Units are UTF-16 code units, as everywhere in the runtime: '.' takes one unit, and a set
// compares unit values (so "[0-9]" is exactly the ASCII digits).
//
// Malformed patterns (an unclosed '[', a trailing '\', a range whose ends are reversed) and the
// empty pattern match nothing. A repeater with nothing before it stands for itself, '^' not at
// the start and '$' not at the end are literal, and a repeater after a repeater combines with it
// ("a*+" is "a*").
#include <optional>
#include <vector>

#include "platform/pb/core/strings.h"

namespace pb {
namespace {

struct Item {
  enum class Type : std::uint8_t { Unit, Any, Set } type = Type::Unit;
  char16_t unit = 0;
  bool negated = false;
  std::vector<std::pair<char16_t, char16_t>> ranges;  // inclusive
  bool optional = false;  // may match zero times (* ?)
  bool repeats = false;   // may match more than once (* +)

  bool Accepts(char16_t c) const {
    switch (type) {
      case Type::Unit: return c == unit;
      case Type::Any: return true;
      case Type::Set: {
        bool in = false;
        for (const auto& [lo, hi] : ranges) {
          if (c >= lo && c <= hi) {
            in = true;
            break;
          }
        }
        return in != negated;
      }
    }
    return false;
  }
};

struct Program {
  std::vector<Item> items;
  bool anchored_start = false;
  bool anchored_end = false;
};

// Pattern ::= ['^'] { Atom [Repeater]* } ['$']
// Atom    ::= '\' unit | '.' | '[' ['^'] SetItem+ ']' | unit
// SetItem ::= SetUnit ['-' SetUnit]        SetUnit ::= '\' unit | unit
std::optional<Program> Compile(std::u16string_view p) {
  if (p.empty()) return std::nullopt;
  Program prog;
  std::size_t i = 0;
  const std::size_t n = p.size();
  if (p[0] == u'^') {
    prog.anchored_start = true;
    i = 1;
  }
  while (i < n) {
    const char16_t c = p[i];
    if (c == u'$' && i + 1 == n) {
      prog.anchored_end = true;
      break;
    }
    if ((c == u'*' || c == u'+' || c == u'?') && !prog.items.empty()) {
      Item& last = prog.items.back();
      last.optional = last.optional || c != u'+';
      last.repeats = last.repeats || c != u'?';
      ++i;
      continue;
    }
    Item item;
    if (c == u'\\') {
      if (i + 1 >= n) return std::nullopt;
      item.unit = p[i + 1];
      i += 2;
    } else if (c == u'.') {
      item.type = Item::Type::Any;
      ++i;
    } else if (c == u'[') {
      item.type = Item::Type::Set;
      ++i;
      if (i < n && p[i] == u'^') {
        item.negated = true;
        ++i;
      }
      // A ']' right after the opening (or after '^') belongs to the set.
      bool first = true;
      const auto set_unit = [&](char16_t& out) {
        if (p[i] == u'\\') {
          if (i + 1 >= n) return false;
          out = p[i + 1];
          i += 2;
        } else {
          out = p[i++];
        }
        return true;
      };
      while (i < n && (p[i] != u']' || first)) {
        first = false;
        char16_t lo;
        if (!set_unit(lo)) return std::nullopt;
        char16_t hi = lo;
        if (i + 1 < n && p[i] == u'-' && p[i + 1] != u']') {
          ++i;
          if (!set_unit(hi)) return std::nullopt;
          if (hi < lo) return std::nullopt;
        }
        item.ranges.emplace_back(lo, hi);
      }
      if (i >= n) return std::nullopt;  // unclosed
      ++i;
    } else {
      item.unit = c;
      ++i;
    }
    prog.items.push_back(std::move(item));
  }
  return prog;
}

// The live states of the automaton; adding a state also adds the states reachable from it by
// skipping optional items.
class StateSet {
 public:
  StateSet(const std::vector<Item>& items, std::vector<std::uint32_t>& marks)
      : items_(items), marks_(marks) {}

  void Clear(std::uint32_t generation) {
    generation_ = generation;
    states_.clear();
  }
  void Add(std::size_t s) {
    while (marks_[s] != generation_) {
      marks_[s] = generation_;
      states_.push_back(s);
      if (s == items_.size() || !items_[s].optional) return;
      ++s;
    }
  }
  bool Has(std::size_t s) const { return marks_[s] == generation_; }
  bool empty() const { return states_.empty(); }
  const std::vector<std::size_t>& states() const { return states_; }

 private:
  const std::vector<Item>& items_;
  std::vector<std::uint32_t>& marks_;
  std::uint32_t generation_ = 0;
  std::vector<std::size_t> states_;
};

}  // namespace

bool Match(std::u16string_view s, std::u16string_view pattern) {
  const std::optional<Program> prog = Compile(pattern);
  if (!prog) return false;
  const std::vector<Item>& items = prog->items;
  const std::size_t accept = items.size();

  // Two sets of marks (one per side of the step) with generations counting up, so that no
  // set is ever cleared element by element.
  std::vector<std::uint32_t> marks_a(accept + 1, 0), marks_b(accept + 1, 0);
  StateSet a(items, marks_a), b(items, marks_b);
  StateSet* cur = &a;
  StateSet* next = &b;
  std::uint32_t generation = 1;
  cur->Clear(generation);
  cur->Add(0);
  if (!prog->anchored_end && cur->Has(accept)) return true;

  for (const char16_t c : s) {
    ++generation;
    next->Clear(generation);
    for (const std::size_t st : cur->states()) {
      if (st == accept || !items[st].Accepts(c)) continue;
      if (items[st].repeats) next->Add(st);
      next->Add(st + 1);
    }
    if (!prog->anchored_start) next->Add(0);  // a match may begin at any unit
    std::swap(cur, next);
    if (!prog->anchored_end && cur->Has(accept)) return true;
    if (cur->empty()) return false;
  }
  return cur->Has(accept);
}

}  // namespace pb
