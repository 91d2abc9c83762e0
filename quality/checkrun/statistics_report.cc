// The statistics report's statements and the identity-card test (see statistics_report.h).
#include "quality/checkrun/statistics_report.h"

namespace quality {
namespace {

// A null never equals '', so the name, sex and card tests ask for null separately; trim makes a
// value of spaces count as empty. In LIKE the asterisk is an ordinary character, so '%*%' finds
// cards that contain one.
constexpr ReportCount kCounts[] = {
    {u"rprname",
     u"select count ( *) from tc_ge_rpr where hostname is null or trim ( hostname ) =''"},
    {u"idcard1",
     u"select count ( *) from tc_ge_personinfo where idcardtype ='01' and idcard like '%*%'"},
    {u"idcard2",
     u"select count ( *) from tc_ge_personinfo where idcardtype ='01' and ( idcard is null or "
     u"trim ( idcard ) ='' )"},
    {u"personname",
     u"select count ( *) from tc_ge_personinfo where personname is null or trim ( personname ) "
     u"=''"},
    {u"sex", u"select count ( *) from tc_ge_personinfo where sex is null or trim ( sex ) =''"},
    {u"vote", u"select count ( *) from tc_ds_voterecord where falldue ='06'"},
};

// Compares code units with ASCII ranges, so a full-width digit such as U+FF11 is refused.
bool Allowed(char16_t c) {
  return c == u'*' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
         (c >= u'a' && c <= u'z');
}

}  // namespace

std::span<const ReportCount> ReportCounts() { return kCounts; }

// One record is enough for the complete text; zero or a negative count gives the other.
std::u16string_view VoteText(long long sixth_term_records) {
  return sixth_term_records > 0 ? u"信息完整" : u"不完整";
}

// Stops at the first refused character. Spaces are not trimmed, so "123 " gives true.
bool IdCardHasIllegalCharacter(std::u16string_view idcard) {
  for (char16_t c : idcard) {
    if (!Allowed(c)) return true;
  }
  return false;
}

}  // namespace quality
