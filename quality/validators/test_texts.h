// Random texts for the validators' differential tests: drawn from the units where the rules
// change their answer (digits, "*", "X"/"x", the telephone extras, every name mark and its
// look-alikes, blanks of several kinds, ASCII bounds, surrogate halves), so that short random
// texts hit the interesting branches often.
//
// Test use only.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace quality::test_texts {

inline constexpr char16_t kAlphabet[] = {
    u'0', u'1', u'2', u'3', u'8', u'9', u'5', u'*', u'X', u'x', u'/', u'-', u' ', u'\t',
    u'\u007F', u'\u0080', u'\u00A0', u'\u00B7', u'\u3000', u'\u8F6C', u'\u547C', u'\u3001',
    u'\uFF01', u'\uFFE5', u'\u2026', u'\u2014', u'\uFF08', u'\uFF09', u'\uFF1A', u'\uFF1B',
    u'\u300A', u'\u300B', u'\uFF0C', u'\u3002', u'\uFF1F', u'\u2019', u'\u201C', u'\u2018',
    u'\u201D', u'\uFF0D', u'\uFF10', u'\uFF21', u'\u5F20', u'\u4E09',
    char16_t{0xD842}, char16_t{0xDFB7},  // the halves of U+20BB7, also met alone
    u'\0'};

// A text of 0 .. max_len units from kAlphabet.
inline std::u16string Random(std::mt19937& rng, std::size_t max_len) {
  std::uniform_int_distribution<std::size_t> len(0, max_len);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kAlphabet) - 1);
  std::u16string s(len(rng), u'\0');
  for (char16_t& c : s) c = kAlphabet[pick(rng)];
  return s;
}

// `base` with 0 .. 3 positions replaced by random units of kAlphabet: near-misses of a valid
// identity-card number.
inline std::u16string Mutate(std::mt19937& rng, std::u16string base) {
  if (base.empty()) return base;
  std::uniform_int_distribution<int> count(0, 3);
  std::uniform_int_distribution<std::size_t> where(0, base.size() - 1);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kAlphabet) - 1);
  for (int n = count(rng); n > 0; --n) base[where(rng)] = kAlphabet[pick(rng)];
  return base;
}

}  // namespace quality::test_texts
