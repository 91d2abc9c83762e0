// Match(): the documented pattern forms, the validators' patterns, malformed patterns, inputs
// that make backtracking matchers explode, and a random comparison with std::regex on the
// subset of patterns that both read the same way.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "platform/pb/core/strings.h"

namespace pb {
namespace {

struct Case {
  std::u16string_view text;
  std::u16string_view pattern;
  bool matches;
};

void RunCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(Match(c->text, c->pattern), c->matches)
        << "case " << (c - begin) << ": pattern of " << c->pattern.size() << " units";
  }
}

TEST(PbMatch, DocumentedForms) {
  const Case cases[] = {
      {u"ABC", u"AB", true},        {u"EABC", u"AB", true},        {u"AXB", u"AB", false},
      {u"AC", u"B*", true},         {u"ABBBC", u"AB*C", true},     {u"AC", u"AB*C", true},
      {u"AC", u"AB+C", false},      {u"ABBC", u"AB+C", true},      {u"ABBC", u"AB?C", false},
      {u"AC", u"AB?C", true},       {u"ABC", u"^AB", true},        {u"CAB", u"^AB", false},
      {u"fabc", u"^[^abc]", true},  {u"abc", u"^[^abc]", false},   {u"122", u"^[0-9]+$", true},
      {u"12a", u"^[0-9]+$", false}, {u"", u"^[0-9]+$", false},     {u"034", u"^[0-9][0-9][0-9]$", true},
      {u"1234", u"^[0-9][0-9][0-9]$", false},
      {u"+18.909", u"^[+-]?[0-9]+[.]?[0-9]*$", true},
      {u"18.9.09", u"^[+-]?[0-9]+[.]?[0-9]*$", false},
      {u"fred", u"red$", true},     {u"redo", u"red$", false},     {u"abc", u"ABC", false},
      {u"abc", u"...", true},       {u"ab", u"...", false},        {u"ab", u"^.$", false},
      {u"计算机的屏幕", u"^计算机", true}, {u"独孤的计算机", u"计算机$", true},
      {u"a$b", u"\\$", true},       {u"abc", u"\\$", false},       {u"a\\b", u"\\\\", true},
      {u"a.b", u"a\\.b", true},     {u"axb", u"a\\.b", false},     {u"a*", u"a\\*$", true},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(PbMatch, PhonePattern) {
  // Matches when some unit lies outside the digits, 转, 呼 and 、 (the '\' only quotes 转).
  const std::u16string_view p = u"[^0-9\\转呼、]";
  const Case cases[] = {
      {u"13812345678", p, false}, {u"0571-1234", p, true}, {u"123转456", p, false},
      {u"123呼", p, false},       {u"12、34", p, false},   {u"", p, false},
      {u"转", p, false},          {u"１２", p, true},      {u" 123", p, true},
      {u"\\", p, true},           {u"(010)", p, true},     {u"123x", p, true},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(PbMatch, IdCardPatterns) {
  const std::u16string_view p15 =
      u"^[0-9*][0-9*][0-9*][0-9*][0-9*][0-9*][0-9][0-9][01][0-9][0-3][0-9][0-9*][0-9*][0-9*]$";
  const std::u16string_view p18 =
      u"^[0-9*][0-9*][0-9*][0-9*][0-9*][0-9*][12][890][0-9][0-9][01][0-9][0-3][0-9][0-9*][0-9*]"
      u"[0-9*][0-9X*]$";
  const Case cases[] = {
      {u"110105491231002", p15, true},     {u"******491231***", p15, true},
      {u"11010549123100X", p15, false},    {u"1101054912310021", p15, false},
      {u"11010549123100", p15, false},     {u"110105*91231002", p15, false},
      {u"110105492231002", p15, false},    {u"110105491241002", p15, false},
      {u"11010519491231002X", p18, true},  {u"110105194912310021", p18, true},
      {u"******19491231****", p18, true},  {u"11010519491231002x", p18, false},
      {u"11010539491231002X", p18, false}, {u"11010517491231002X", p18, false},
      {u"11010520001231002X", p18, true},  {u"1101051949123100X", p18, false},
      {u"11010519491231002XX", p18, false}, {u"110105194912310０2X", p18, false},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(PbMatch, EdgesOfTheGrammar) {
  const Case cases[] = {
      // The empty pattern and malformed ones match nothing.
      {u"abc", u"", false},       {u"", u"", false},         {u"[abc", u"[abc", false},
      {u"[", u"[", false},        {u"abc\\", u"abc\\", false}, {u"b", u"[z-a]", false},
      {u"a", u"[a\\", false},     {u"]", u"[]", false},      {u"^", u"[^]", false},
      // Set details.
      {u"]", u"[]]", true},       {u"a", u"[]a]", true},     {u"-", u"[a-]", true},
      {u"-", u"[-a]", true},      {u"b", u"[a-c]", true},    {u"d", u"[a-c]", false},
      {u"]", u"[\\]]", true},     {u"^", u"[\\^]", true},    {u"^", u"[a^]", true},
      {u"b", u"[\\a-\\c]", true}, {u"-", u"[a\\-c]", true},  {u"b", u"[a\\-c]", false},
      {u"y", u"[^]x]", true},     {u"x", u"[^]x]", false},   {u"李", u"[一-龥]", true},
      // '^' and '$' anchor only at the ends; elsewhere they are themselves.
      {u"a^b", u"a^b", true},     {u"ab", u"a^b", false},    {u"$a", u"$a", true},
      {u"a", u"$a", false},       {u"", u"^$", true},        {u"x", u"^$", false},
      {u"anything", u"$", true},  {u"anything", u"^", true},
      // Repeaters with nothing to repeat stand for themselves; repeated repeaters combine.
      {u"*a", u"*a", true},       {u"a", u"*a", false},      {u"*", u"^*", true},
      {u"a", u"^*", false},       {u"+", u"+", true},        {u"aaa", u"^a*+$", true},
      {u"", u"^a+?$", true},      {u"aa", u"^a?+$", true},   {u"", u"^a*$", true},
      {u"b", u"^a*$", false},     {u"", u"a*", true},        {u"xyz", u"a*", true},
      {u"", u"a", false},         {u"abc", u"c$", true},     {u"abcd", u"^abc$", false},
      // Units, not characters: '.' takes one half of an astral pair.
      {u"\U00020000", u"^..$", true}, {u"\U00020000", u"^.$", false},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(PbMatch, NoBlowUpOnLongInputs) {
  const std::u16string as(10000, u'a');
  // Each of these takes exponential or high-polynomial time in a backtracking matcher.
  EXPECT_FALSE(Match(as, u"^a*a*a*a*a*a*a*a*a*a*a*a*b$"));
  EXPECT_FALSE(Match(as, u"a*a*a*a*a*a*a*a*a*a*c"));
  EXPECT_FALSE(Match(as, u"^.*.*.*.*.*.*.*x$"));
  EXPECT_TRUE(Match(as + u"b", u"^a*a*a*a*a*a*a*a*a*a*a*a*b$"));
  EXPECT_TRUE(Match(as, u"a$"));
  std::u16string long_pattern;
  for (int i = 0; i < 2000; ++i) long_pattern += u"a?";
  long_pattern += std::u16string(2000, u'a');
  EXPECT_TRUE(Match(std::u16string(2000, u'a'), long_pattern));
  EXPECT_FALSE(Match(std::u16string(1999, u'a'), long_pattern));
}

// Translates a pattern of the common subset into ECMAScript syntax (the same text, as long as
// the generator avoids the forms where the two grammars part).
TEST(PbMatch, AgreesWithStdRegexOnRandomPatterns) {
  std::mt19937 rng(20240229);
  const char* const atoms[] = {"a", "b", "c", ".", "[ab]", "[^a]", "[a-b]", "\\.", "\\*"};
  const char* const repeaters[] = {"", "", "*", "+", "?"};
  const auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 3000; ++round) {
    std::string pattern;
    if (pick(3) == 0) pattern += '^';
    const std::size_t atoms_n = 1 + pick(5);
    for (std::size_t i = 0; i < atoms_n; ++i) {
      pattern += atoms[pick(std::size(atoms))];
      pattern += repeaters[pick(std::size(repeaters))];
    }
    if (pick(3) == 0) pattern += '$';
    std::string text;
    const std::size_t len = pick(9);
    for (std::size_t i = 0; i < len; ++i) text += "abc.*"[pick(5)];
    const bool expected = std::regex_search(text, std::regex(pattern));
    const std::u16string u_text(text.begin(), text.end());
    const std::u16string u_pattern(pattern.begin(), pattern.end());
    ASSERT_EQ(Match(u_text, u_pattern), expected) << "text '" << text << "' pattern '" << pattern << "'";
  }
}

}  // namespace
}  // namespace pb
