// The check run's fixed rules: field combinations that must not occur in a record of twelve
// record types, each a DataWindow filter over the type's form view and the finding's message.
//
// The table is data, kept in the order in which a type's rules run and their findings are
// appended. The person rules test the same age relations as the person age marks (age_marks.h),
// on the person rows under test instead of in the database.
#pragma once

#include <span>
#include <string_view>

namespace quality {

struct FixedRule {
  std::u16string_view key;     // record-type key, lower case
  std::u16string_view filter;  // DataWindow filter over the form view's columns
  std::u16string_view message; // the finding's content
};

// Every rule, in table order (22 rules, 12 keys).
std::span<const FixedRule> AllFixedRules();

// The rules of `lowered_key` (compared whole and exactly), in table order; empty for a key
// without rules. REQUIRES: `lowered_key` is already lower-cased by the caller.
std::span<const FixedRule> FixedRulesFor(std::u16string_view lowered_key);

}  // namespace quality
