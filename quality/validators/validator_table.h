// The field validators by the names `dorvex validate` takes them. A validator that joins the
// command is one row here: the command's kinds, its help and its dispatch all come from the
// table, so nothing else in the command changes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quality {

// A validator's answer: whether the text is malformed (the checking validators), or the text it
// gives back (blank, which corrects rather than checks).
struct ValidatorAnswer {
  bool fault = false;
  std::optional<std::u16string> text;
};

struct Validator {
  std::string_view name;  // the KIND on the command line
  std::string_view help;  // what it checks, in a few words: "a telephone number"
  ValidatorAnswer (*check)(std::u16string_view text);
};

// Every validator, in the order the command lists them.
std::span<const Validator> Validators();

// The validator of exactly that name, or null.
const Validator* FindValidator(std::string_view name);

}  // namespace quality
