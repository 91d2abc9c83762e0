// The demo generator's random numbers: a small, fixed algorithm so that the same seed gives the
// same community on every machine and library version.
//
// The standard library's engines are portable but its distributions are not (their results may
// differ between implementations), so every draw below is written out here. SplitMix64 is enough:
// the data only has to look varied, not resist analysis.
#pragma once

#include <cstdint>
#include <span>

namespace client {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A whole number from lo to hi, both included. REQUIRES lo <= hi.
  std::int64_t Between(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t span = std::uint64_t(hi - lo) + 1;
    return lo + std::int64_t(Next() % span);
  }
  // True with probability p (0..1).
  bool Chance(double p) { return Unit() < p; }
  // A number in [0, 1) with 53 random bits.
  double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
  // One element of a non-empty list.
  template <typename T>
  const T& Pick(std::span<const T> items) {
    return items[std::size_t(Next() % items.size())];
  }

 private:
  std::uint64_t state_;
};

}  // namespace client
