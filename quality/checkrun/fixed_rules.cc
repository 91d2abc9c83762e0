// The fixed rule table (see fixed_rules.h). Rules of one key stand together, so a key's rules
// are one contiguous stretch of the table.
#include "quality/checkrun/fixed_rules.h"

#include <algorithm>
#include <iterator>

namespace quality {
namespace {

// Pairs record filters with finding messages in a compile-time table and hands out views into it,
// either of the whole table or of one key's stretch. A lookup finds the stretch by two linear
// scans, so a rule placed apart from the others of its key would still be in the full view but
// silently missing from the lookup. Adjacent string literals join into one filter, so the blank at
// the end of a split piece is part of the expression.
constexpr FixedRule kRules[] = {
    {u"ge_houseinfo", u"(isrent = '1') and isnull(personname)",
     u"出租房屋的产权单位名称或房主姓名不能为空"},
    {u"ge_houseinfo", u"(isrent = '1') and isnull(contactphone)", u"出租房屋的联系电话不能为空"},
    {u"ge_personinfo",
     u"(marriagetype = '2' or marriagetype = '3' or marriagetype = '4') and (age<18)",
     u"年龄与婚姻状况不符"},
    {u"ge_personinfo",
     u"((edulevel < '80') and (age<=6)) or ((edulevel = 'A0') and (age>6)) or ((edulevel < "
     u"'20') and (age<=10))",
     u"年龄与文化程度不符"},
    {u"ge_personinfo", u"(not isnull(suit)) and (suit <>'99') and (age<=14)", u"年龄与特长不符"},
    {u"ge_personinfo",
     u"((Polity = '03') and (age<14 or age>=28)) or ((Polity = '01' or Polity = '02' or ( "
     u"Polity >= '04' and Polity <= '11' )) and age<18)",
     u"年龄与政治面貌不符"},
    {u"ge_personinfo",
     u"((militarytype = '4') and (age<12 or age >65)) or ((militarytype = '2') and (age<18 or "
     u"age >35)) or ((militarytype = '3') and (age<18 or age >55)) or ((militarytype = '1') and "
     u"(age<12))",
     u"年龄与兵役状况不符"},
    {u"ge_personinfo",
     u"((personkind='37') and (age<18)) or ((personkind<'27') and (age<16)) or "
     u"((personkind='80') and ((age<45 and sex ='2') or (age<50 and sex ='1')))",
     u"年龄与从业状况不符"},
    {u"og_company", u"(ispartyorg = '1') and isnull(partycontactman)",
     u"建立党组织的单位，党组织工作联系人不能为空"},
    {u"og_companyequip", u"(usearea = 0)", u"使用面积不能为0"},
    {u"ds_suggestionpath", u"(principalcount = 0)", u"负责人数不能为0"},
    {u"ds_candidater", u"(formeridentity = '01') and isnull(havevisadate)",
     u"持证人员持证时间不能为空"},
    {u"pe_twonewpartyorg", u"(orgmembernum = 0)", u"组成人数不能为0"},
    {u"pe_twonewpartyorg", u"(partymembernum = 0)", u"党员人数不能为0"},
    {u"sv_mlpfamilyinfo", u"(ministermoney = 0)", u"低保救助（元）不能为0"},
    {u"sv_mlpfamilyinfo", u"(ministerdate = 0)", u"低保救助时限（月）不能为0"},
    {u"sv_mlpfamilymember", u"(isprotect = '1') and (standardpropo=0)",
     u"参加低保的家庭成员，低保金标准（元）不能为0"},
    {u"sv_mlpfamilymember", u"(isprotect = '1') and (ministermoney=0)",
     u"参加低保的家庭成员，低保救助（元）不能为0"},
    {u"sv_mlpfamilymember", u"(isprotect = '1') and (ministerdate=0)",
     u"参加低保的家庭成员，低保救助时限（月）不能为0"},
    {u"sv_hchelprecord",
     u"(givehelpmoney=0) and isnull(givehelpthing) and isnull(servicecontent)",
     u"发放助残金、发放助残物品名称、服务内容不能同时为空（或0）"},
    {u"sv_societytreatment", u"(treatmentmoney=0) and isnull(treatmentthing)",
     u"优待金额、优待物品不能同时为空（或0）"},
    {u"sv_eldtroubleelder", u"(ministermoney=0) and isnull(ministerthing)",
     u"救助金额（元）、救助物品不能同时为空（或0）"},
};

}  // namespace

// The span takes its length from the array, so an added row needs no change here. It copies
// nothing and stays valid for the whole program, as the table has static storage.
std::span<const FixedRule> AllFixedRules() { return kRules; }

// For pe_twonewpartyorg the scans stop at indexes 12 and 14, which gives its two rules.
std::span<const FixedRule> FixedRulesFor(std::u16string_view lowered_key) {
  // An unknown key leaves this at the end of the table.
  const auto first = std::find_if(std::begin(kRules), std::end(kRules),
                                  [&](const FixedRule& r) { return r.key == lowered_key; });
  // Starting at the end finds nothing more, so an unknown key needs no test of its own.
  const auto last = std::find_if(first, std::end(kRules),
                                 [&](const FixedRule& r) { return r.key != lowered_key; });
  // Half-open range: the rule at last already belongs to the next key.
  return {first, last};
}

}  // namespace quality
