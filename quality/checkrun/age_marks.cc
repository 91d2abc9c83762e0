// The person age marks (see age_marks.h).
#include "quality/checkrun/age_marks.h"

namespace quality {
namespace {

// Moves persons in tc_ge_personinfo from issave 0 to 4 when their age, computed from today ( ) and
// birthdate, clashes with a code in the same row. Every statement requires issave =0 and writes
// the same 4, so a row marked by one is passed over by the later ones, and rows in other states
// stay as they are. A ten-year-old with suit '01', for example, is caught by the `<= 14 and suit
// <> '99'` text. RunPersonAgeMarks sends the same array that PersonAgeMarkStatements exposes.
constexpr std::u16string_view kStatements[] = {
    u"update tc_ge_personinfo set issave =4 where issave =0 and f_getpersonage ( today ( ) , "
    u"birthdate ) < 18 and marriagetype in ( '2' , '3' , '4' ) ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and f_getpersonage ( today ( ) , "
    u"birthdate ) <= 6 and edulevel < '80' ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and f_getpersonage ( today ( ) , "
    u"birthdate ) > 6 and edulevel ='A0' ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and f_getpersonage ( today ( ) , "
    u"birthdate ) <= 10 and edulevel < '20' ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and f_getpersonage ( today ( ) , "
    u"birthdate ) <= 14 and suit <> '99' ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and Polity ='03' and ( "
    u"f_getpersonage ( today ( ) , birthdate ) < 14 or f_getpersonage ( today ( ) , birthdate ) "
    u">= 28 ) ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and ( Polity ='01' or Polity ='02' "
    u"or ( Polity >= '04' and Polity <= '11' ) ) and f_getpersonage ( today ( ) , birthdate ) < "
    u"18 ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and militarytype ='4' and ( "
    u"f_getpersonage ( today ( ) , birthdate ) < 12 or f_getpersonage ( today ( ) , birthdate ) "
    u"> 65 ) ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and militarytype ='2' and ( "
    u"f_getpersonage ( today ( ) , birthdate ) < 18 or f_getpersonage ( today ( ) , birthdate ) "
    u"> 35 ) ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and militarytype ='3' and ( "
    u"f_getpersonage ( today ( ) , birthdate ) < 18 or f_getpersonage ( today ( ) , birthdate ) "
    u"> 55 ) ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and militarytype ='1' and "
    u"f_getpersonage ( today ( ) , birthdate ) < 12 ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and personkind ='37' and "
    u"f_getpersonage ( today ( ) , birthdate ) < 18 ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and personkind < '27' and "
    u"f_getpersonage ( today ( ) , birthdate ) < 16 ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and personkind ='80' and ( ( "
    u"f_getpersonage ( today ( ) , birthdate ) < 45 and sex ='2' ) or ( f_getpersonage ( today "
    u"( ) , birthdate ) < 50 and sex ='1' ) ) ",
};

}  // namespace

// The span points at the static array, so it stays valid for the whole program and the caller owns
// nothing.
std::span<const std::u16string_view> PersonAgeMarkStatements() { return kStatements; }

std::u16string RunPersonAgeMarks(pb::Transaction& sqlca) {
  std::u16string refused;
  for (std::u16string_view sql : kStatements) {
    if (sqlca.Execute(sql) == -1 && refused.empty()) refused = sqlca.SQLErrText;
  }
  if (sqlca.Commit() != 0 && refused.empty()) refused = sqlca.SQLErrText;
  return refused;
}

}  // namespace quality
