#include "quality/validators/validator_table.h"

#include "quality/validators/blank.h"
#include "quality/validators/namenorm.h"
#include "quality/validators/phone.h"
#include "quality/validators/sfzh.h"

namespace quality {
namespace {

ValidatorAnswer Fault(bool fault) { return {fault, std::nullopt}; }

constexpr Validator kValidators[] = {
    {"blank", "the text without blanks",
     [](std::u16string_view t) {
       return ValidatorAnswer{false, f_replace_blank(t)};
     }},
    {"name", "a person's name", [](std::u16string_view t) { return Fault(gf_namenorm_check(t)); }},
    {"name_m", "a name list, the enumeration comma allowed",
     [](std::u16string_view t) { return Fault(gf_namenorm_check_m(t)); }},
    {"phone", "a telephone number", [](std::u16string_view t) { return Fault(gf_phone_check(t)); }},
    {"sfzh", "an identity-card number",
     [](std::u16string_view t) { return Fault(gf_sfzh_check(t)); }},
};

}  // namespace

std::span<const Validator> Validators() { return kValidators; }

const Validator* FindValidator(std::string_view name) {
  for (const Validator& v : kValidators) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

}  // namespace quality
