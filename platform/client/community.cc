// The demo community generator (see community.h).
//
// Every table is written through one prepared INSERT; rows are drawn from one Rng in table
// order. Persons come first because households, relations and voter records follow from them.
// A table's first rows are planted cases (a fault each, in state 4 or 3), the next six carry
// each record state once, the rest are drawn.
#include "platform/client/community.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/client/random.h"
#include "platform/client/record_types.h"
#include "platform/client/seed_db.h"
#include "platform/pb/text/utf.h"

namespace client {
namespace {

using OptText = std::optional<std::string>;

// The last two surnames are two characters long, so PersonName yields names of two to four
// characters.
constexpr std::string_view kSurnames[] = {"张", "王", "李", "赵", "刘", "陈",   "杨",  "黄", "周",
                                          "吴", "徐", "孙", "马", "朱", "胡",   "郭",  "何", "林",
                                          "高", "罗", "郑", "梁", "谢", "宋",   "唐",  "许", "韩",
                                          "冯", "邓", "曹", "彭", "曾", "欧阳", "司马"};
constexpr std::string_view kGiven[] = {"伟", "芳", "娜", "秀", "英", "敏", "静", "丽", "强", "磊",
                                       "军", "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "兰",
                                       "霞", "平", "刚", "桂", "华", "建", "国", "文", "玉", "春",
                                       "海", "志", "红", "金", "小", "晓", "荣", "德", "宁", "佳"};
constexpr std::string_view kStreets[] = {"中山路",   "汉中路", "龙蟠里", "虎踞路", "广州路",
                                         "北京西路", "上海路", "莫愁路", "石鼓路", "王府大街"};
constexpr std::string_view kEstates[] = {"金陵", "秦淮", "清凉", "五台", "华侨",
                                         "朝天", "颐和", "月牙", "锦绣", "莫愁"};
constexpr std::string_view kThings[] = {"轮椅",   "大米", "食用油", "棉被",
                                        "助听器", "拐杖", "慰问品", "药品"};
constexpr std::string_view kServices[] = {"上门探视", "代购生活用品", "康复训练",
                                          "心理疏导", "家政服务",     "陪同就医"};
constexpr std::string_view kAffairs[] = {"居住证明", "计划生育证明", "低保申请",   "廉租房申请",
                                         "就业登记", "老年证办理",   "残疾证办理", "户口迁移"};
constexpr std::string_view kCases[] = {"小区路灯损坏", "楼道堆放杂物",   "噪音扰民",   "停车难",
                                       "违章搭建",     "物业服务不到位", "下水道堵塞", "绿化缺失"};

// N is deduced from the array, so a table can grow without touching its callers. The bounds of
// Between are used as inclusive here and throughout, hence N - 1.
template <std::size_t N>
std::string_view Pick(Rng& g, const std::string_view (&items)[N]) {
  return items[std::size_t(g.Between(0, std::int64_t(N) - 1))];
}

std::string Num(std::int64_t v) { return std::to_string(v); }

// Makes one draw per digit and keeps leading zeros, so the result is n characters long.
std::string Digits(Rng& g, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char('0' + g.Between(0, 9));
  return s;
}

std::string PersonName(Rng& g) {
  std::string s(Pick(g, kSurnames));
  s += Pick(g, kGiven);
  if (g.Chance(0.6)) s += Pick(g, kGiven);
  return s;
}

// The mobile form is "13" plus nine digits, 11 characters; the landline form is "025-8" plus seven
// digits.
std::string Phone(Rng& g) {
  if (g.Chance(0.7)) return "13" + Digits(g, 9);
  return "025-8" + Digits(g, 7);
}

std::string Address(Rng& g) {
  std::string s = "南京市鼓楼区";
  s += Pick(g, kStreets);
  s += Num(g.Between(1, 300));
  return s + "号";
}

// An 18-character identity-card number with its check character.
std::string IdCard(Rng& g, pb::Date birth, bool male) {
  int y = 0, m = 0, d = 0;
  birth.ToYmd(y, m, d);
  // Holds the 16 characters of region (6), birth date (8) and serial (2) plus the terminator. The
  // sex digit and the check character are appended to the string afterwards.
  char body[18];
  std::snprintf(body, sizeof body, "320106%04d%02d%02d%02d", y, m, d, int(g.Between(0, 99)));
  std::string s(body, 16);
  // The 17th digit carries the sex: odd for a man, even for a woman. Drawing 3 gives 7 for a man
  // and 6 for a woman.
  const int seq = int(g.Between(0, 4)) * 2 + (male ? 1 : 0);
  s += char('0' + seq);
  static constexpr int kWeights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (s[std::size_t(i)] - '0') * kWeights[i];
  // The weighted sum modulo 11 indexes the check characters. For birth date 1980-01-01 and serial
  // 00, sex digit 1 gives the sum 143, remainder 0 and the character '1'; sex digit 2 gives 145,
  // remainder 2 and 'X'.
  s += "10X98765432"[sum % 11];
  return s;
}

// The record state of a drawn row: most formally saved, the rest spread over the others.
int DrawState(Rng& g, bool affairs) {
  // One draw is compared with cumulative bounds: 6% state 1, 3% state 2, 8% state 3, 3% state 4.
  // State 8 takes another 3% in the affairs tables; elsewhere that slice falls through to 0.
  const double u = g.Unit();
  if (u < 0.06) return 1;
  if (u < 0.09) return 2;
  if (u < 0.17) return 3;
  if (u < 0.20) return 4;
  if (affairs && u < 0.23) return 8;
  return 0;
}

// Row i of a table with `planted` planted cases: the case number, or -1.
struct RowPlan {
  int fault = -1;  // planted case of this row, -1 for a drawn row
  // Written to the issave column by Table::End.
  int state = 0;
};

// Row i falls in one of three zones: planted cases, one row per record state, then drawn rows.
// With planted = 4 and affairs set, rows 0 to 3 get states 4, 3, 0, 8, rows 4 to 9 get 0, 1, 2, 3,
// 4, 8, and from row 10 on DrawState decides. Only the last zone uses the generator.
RowPlan Plan(Rng& g, std::int64_t i, int planted, bool affairs) {
  static constexpr int kStates[] = {0, 1, 2, 3, 4, 8};
  // Planted cases are examined by the check in states 4 and 3; those of the affairs also by the
  // reminder, which counts states 0 and 8.
  static constexpr int kAffairStates[] = {4, 3, 0, 8};
  // Outside the affairs tables even cases get state 4 and odd ones state 3. Within them the case
  // number modulo 4 picks the state, so the order in which a table numbers its cases decides which
  // of them the reminder counts.
  if (i < planted) return {int(i), affairs ? kAffairStates[i % 4] : i % 2 ? 3 : 4};
  const std::int64_t k = i - planted;
  // Five leaves out state 8, the last entry of kStates, which belongs to the affairs tables.
  const int nstates = affairs ? 6 : 5;
  if (k < nstates) return {-1, kStates[k]};
  return {-1, DrawState(g, affairs)};
}

// One generic table: `columns` names the columns after the key and before commno, issave.
class Table {
 public:
  Table(SeedDb db, std::string_view name, std::string_view key,
        std::initializer_list<std::string_view> columns)
      : insert_(db, Sql(name, key, columns)) {}
  // Binds the key; the other columns follow on insert() in the order given.
  Insert& row(std::int64_t id) { return insert_.Int(id); }
  // Continues the row begun by row(). Values are bound by position, so the calls must follow the
  // column list given to the constructor, with one value per column, before End is called.
  Insert& insert() { return insert_; }
  // Binds the two trailing columns that Sql adds to each statement, then executes the row. A row
  // whose End is not called is not written.
  void End(int state) {
    insert_.Text(comm_).Int(state);
    insert_.Run();
  }
  const std::string& error() { return insert_.error(); }

 private:
  static std::string Sql(std::string_view name, std::string_view key,
                         std::initializer_list<std::string_view> columns) {
    // For name "t", key "k" and the column "a" this builds "INSERT INTO t (k, a, commno, issave)
    // VALUES (?, ?, ?, ?)". Names are spliced in as they are, since SQL parameters can stand for
    // values but not for identifiers.
    std::string sql = "INSERT INTO " + std::string(name) + " (" + std::string(key);
    std::string marks = "?";
    for (std::string_view c : columns) {
      sql += ", " + std::string(c);
      marks += ", ?";
    }
    return sql + ", commno, issave) VALUES (" + marks + ", ?, ?)";
  }
  Insert insert_;
  // The community number, converted to UTF-8 once per table and bound to every row by End.
  std::string comm_ = pb::Utf16ToUtf8(kCommNo);
};

// Money with two places, or 0 / null by the given shares.
std::optional<double> Money(Rng& g, double zero, double null, double lo, double hi) {
  // A single draw picks the class, so the two shares add up: with zero 0.04 and null 0.01, a value
  // below 0.04 gives 0, one below 0.05 gives null, and the other 95% an amount. The amount costs a
  // second draw.
  const double u = g.Unit();
  if (u < zero) return 0.0;
  if (u < zero + null) return std::nullopt;
  // Drawn as whole hundredths and then divided, which gives the two places: the range 200 to 1500
  // becomes 20000 to 150000.
  return double(g.Between(std::int64_t(lo * 100), std::int64_t(hi * 100))) / 100.0;
}

// ---- persons ---------------------------------------------------------------------------------

struct Person {
  // Not a column of its own. The codes and the birth date are derived from it, and WriteVotes uses
  // it to find the adults.
  int age = 0;
  bool male = true;
  std::optional<std::int32_t> birth;  // day number
  // An unset value is a different case from an empty or blank string; the generator produces both
  // kinds.
  OptText name, sex, idcardtype, idcard, marriage, edu, suit, polity, military, kind, phone;
};

// Codes that fit the person's age and sex.
void FitCodes(Rng& g, Person& p) {
  const int a = p.age;
  // For adults the nested chances come to 80% "2", 10% "1", 5% "3" and 5% "4".
  p.marriage = a < 18 ? "1"
                      : std::string(g.Chance(0.8)   ? "2"
                                    : g.Chance(0.5) ? "1"
                                    : g.Chance(0.5) ? "3"
                                                    : "4");
  // Each age band gets a level that fits it; BreakAgeRule and PlantPerson use codes from other
  // bands to break the relation. A change to a bound here has to be matched there.
  if (a <= 6)
    p.edu = g.Chance(0.8) ? "A0" : "90";
  else if (a <= 12)
    p.edu = "80";
  else if (a <= 15)
    p.edu = "70";
  else if (a <= 18)
    p.edu = "60";
  else {
    // Leaves out "A0", which is given to children up to 6 only and is what BreakAgeRule assigns to
    // anyone over 10.
    static constexpr std::string_view kEdu[] = {"10", "20", "30", "40", "60", "70", "80", "90"};
    p.edu = std::string(Pick(g, kEdu));
  }
  // Above 14 the shares are 60% "99", 30% one of "01" to "09" and 10% unset. Up to 14 no code from
  // "01" to "09" appears, because such a code is the broken case.
  if (a <= 14)
    p.suit = g.Chance(0.7) ? OptText("99") : std::nullopt;
  else
    p.suit = g.Chance(0.6)    ? OptText("99")
             : g.Chance(0.75) ? OptText("0" + Num(g.Between(1, 9)))
                              : std::nullopt;
  // "03" is given only from 14 to 27 and "01" only from 18 on; the broken cases use these codes
  // outside those ranges.
  if (a < 14)
    p.polity = "13";
  else if (a < 18)
    p.polity = g.Chance(0.4) ? "03" : "13";
  else if (a < 28)
    p.polity = g.Chance(0.3) ? "03" : g.Chance(0.1) ? "01" : "13";
  else
    p.polity = g.Chance(0.15) ? "01" : g.Chance(0.03) ? "02" : g.Chance(0.03) ? "05" : "13";
  // A planted person is fitted twice, the second time at another age. Without the reset a code
  // from the first pass, say "2" for a person of 30, could survive when the age becomes 10, as no
  // later branch need assign one.
  p.military.reset();
  // The age ranges overlap and a failed chance falls through to the next branch. A person of 30
  // gets "2" in 5% of cases, then "4" in 3% of the rest, then "1" in 15% of what remains, and
  // otherwise stays unset.
  if (a >= 18 && a <= 35 && g.Chance(0.05))
    p.military = "2";
  else if (a >= 36 && a <= 55 && g.Chance(0.03))
    p.military = "3";
  else if (a >= 12 && a <= 65 && g.Chance(0.03))
    p.military = "4";
  else if (a >= 18 && g.Chance(0.15))
    p.military = "1";
  // "80" is given from 60 for men and 50 for women. BreakAgeRule uses it as a fault only below 50
  // and 45, so the years between serve neither as a normal case nor as a broken one.
  const bool retired = p.male ? a >= 60 : a >= 50;
  if (a < 18)
    p.kind = "90";
  else if (retired && g.Chance(0.7))
    p.kind = "80";
  else {
    // The shares are 70% for 11 to 26, 15% for 27 to 36, 5% for 37 and 10% for 90.
    const double u = g.Unit();
    p.kind = u < 0.7    ? std::to_string(g.Between(11, 26))
             : u < 0.85 ? std::to_string(g.Between(27, 36))
             : u < 0.9  ? std::string("37")
                        : std::string("90");
  }
}

// Breaks one of the six age relations, where the person's age allows it.
void BreakAgeRule(Rng& g, Person& p) {
  const int a = p.age;
  // A rule that cannot be broken at this age costs a try and another is drawn. For a man of 30,
  // three of the six rules can be broken (education, polity and kind), so all six tries miss in
  // one case of 64 and the person is left unchanged.
  for (int tries = 0; tries < 6; ++tries) {
    switch (g.Between(0, 5)) {
      case 0:
        if (a < 18) {
          p.marriage = g.Chance(0.5) ? "2" : "3";
          return;
        }
        break;
      case 1:
        if (a <= 6) {
          p.edu = "70";
          return;
        }
        // From 7 to 10 the fault is a level too high for the age; above 10 it is "A0", the code of
        // the youngest. This rule can be broken at any age.
        if (a <= 10) {
          p.edu = "10";
          return;
        }
        p.edu = "A0";
        return;
      case 2:
        if (a <= 14) {
          p.suit = "01";
          return;
        }
        break;
      case 3:
        // "03" is out of range below 14 and from 28 on. Between 14 and 17 it is allowed, so "01"
        // serves as the fault there, and from 18 to 27 neither is one.
        if (a < 14 || a >= 28) {
          p.polity = "03";
          return;
        }
        if (a < 18) {
          p.polity = "01";
          return;
        }
        break;
      case 4:
        if (a < 12) {
          p.military = g.Chance(0.5) ? "1" : "4";
          return;
        }
        // FitCodes gives "2" from 18 to 35, so the ages 12 to 17 and 36 to 55 lie on either side
        // of it. Above 55 the code "3", given up to 55, takes over, and above 65 the code "4",
        // given up to 65.
        if (a < 18 || (a > 35 && a <= 55)) {
          p.military = "2";
          return;
        }
        if (a > 55) {
          p.military = a > 65 ? "4" : "3";
          return;
        }
        break;
      default:
        if (a < 16) {
          p.kind = "20";
          return;
        }
        if (a < 18) {
          p.kind = "37";
          return;
        }
        if ((!p.male && a < 45) || (p.male && a < 50)) {
          p.kind = "80";
          return;
        }
        break;
    }
  }
}

// Planted person cases: an age rule broken, a required column empty, a template met, a
// statistics count hit. Each gets state 4 or 3.
constexpr int kPlantedPersons = 25;

// Cases 0 to 15 set an age, a sex and one code that contradicts them; from 16 on a single field of
// a finished person is changed. WritePersons therefore calls this at two different points.
void PlantPerson(int k, Person& p) {
  struct AgeCase {
    int age;
    bool male;
  };
  // Entry k belongs to case k of the switch below, and the two must be changed together. Entry 14,
  // a woman of 40, goes with kind "80", and entry 8, a man of 70, with military code "4".
  static constexpr AgeCase kAges[] = {{15, true},  {5, false},  {30, true},  {10, false},
                                      {12, true},  {13, false}, {30, true},  {16, false},
                                      {70, true},  {40, true},  {60, true},  {10, true},
                                      {17, false}, {15, true},  {40, false}, {45, true}};
  // The table has 16 entries; later cases keep the age and sex already drawn.
  if (k < 16) {
    p.age = kAges[k].age;
    p.male = kAges[k].male;
  }
  switch (k) {
    case 0:
      p.marriage = "2";
      break;
    case 1:
      p.edu = "70";
      break;
    case 2:
      p.edu = "A0";
      break;
    case 3:
      p.edu = "10";
      break;
    case 4:
      p.suit = "01";
      break;
    case 5:
    case 6:
      p.polity = "03";
      break;
    case 7:
      p.polity = "01";
      break;
    case 8:
      p.military = "4";
      break;
    case 9:
      p.military = "2";
      break;
    case 10:
      p.military = "3";
      break;
    case 11:
      p.military = "1";
      break;
    case 12:
      p.kind = "37";
      break;
    case 13:
      p.kind = "20";
      break;
    case 14:
    case 15:
      p.kind = "80";
      break;
    case 16:
      p.name.reset();
      break;
    case 17:
      p.sex.reset();
      break;
    case 18:
      p.birth.reset();
      break;
    case 19:
      p.idcard.reset();
      break;
    case 20:
      p.idcard = "   ";
      break;
    case 21:
      // Twelve characters and six asterisks keep the normal length of 18. This case and the next
      // read the card directly, so the caller must have set one of full length.
      p.idcard = p.idcard->substr(0, 12) + "******";
      break;
    case 22:
      // Drops the two century digits and the check character: 6 + 9 characters, with the year 1980
      // shortened to 80.
      p.idcard = p.idcard->substr(0, 6) + p.idcard->substr(8, 9);
      break;  // 15 digits
    case 23:
      p.sex = "0";
      break;
    default:
      p.phone.reset();
      break;
  }
}

// A day of birth that makes the person exactly `age` on `today`: up to 364 days before the
// day `age` years ago.
std::int32_t BirthDay(pb::Date today, int age, int days_before) {
  // With today 15 June 2024, age 10 and days_before 364, the result is 16 June 2013, a child who
  // turns 11 tomorrow. One day more would make the age 11, hence the limit of 364.
  int y = 0, m = 0, d = 0;
  today.ToYmd(y, m, d);
  // 29 February may not exist in the year of birth, so the 28th is used there.
  if (m == 2 && d == 29 && !pb::Date::IsValidYmd(y - age, 2, 29)) d = 28;
  return pb::Date::FromYmd(y - age, m, d).jdn - days_before;
}

// The household's rprid is not stored: it is the position in the vector plus one.
struct Household {
  // The personid of the first member written, to whom the other members' relation rows point.
  std::int64_t host = 0;
  OptText hostname;
};

// Persons are written household by household, with ids counted from 1. The two output vectors feed
// the later writers: households in rprid order, and ages with the person's id minus one as index.
std::string WritePersons(SeedDb db, Rng& g, const CommunityOptions& o,
                         std::vector<Household>& households, std::vector<int>& ages) {
  Table persons(db, "tc_ge_personinfo", "personid",
                {"rprid", "personname", "sex", "birthdate", "idcardtype", "idcard", "marriagetype",
                 "edulevel", "suit", "Polity", "militarytype", "personkind", "contactphone"});
  Table relations(db, "tc_ge_personrelation", "relationid",
                  {"personid", "relpersonid", "relationtype"});
  // Members of the current household still to be written. At 0 the next person opens a new
  // household as its head, so the very first person is a head.
  int left_in_house = 0;
  int host_age = 40;
  std::int64_t relation_id = 0;
  for (std::int64_t i = 0; i < o.persons; ++i) {
    const std::int64_t id = i + 1;
    const RowPlan plan = Plan(g, i, kPlantedPersons, false);
    Person p;
    std::string relation = "01";
    if (left_in_house == 0) {
      households.push_back({id, std::nullopt});
      // The size includes the head, because the counter is also decremented for the row that opens
      // the household. The last household is cut short when the persons run out.
      left_in_house = int(g.Between(1, 5));
      host_age = int(g.Between(25, 85));
      p.age = host_age;
    } else {
      const double u = g.Unit();
      // Ages are drawn relative to the head and clamped. For a head of 25 the second group would
      // range from -10 to 5, so the lower bound of 0 is needed; the third group is capped at 100.
      if (u < 0.35) {
        p.age = std::clamp(host_age + int(g.Between(-5, 5)), 20, 100);
        relation = "10";
      } else if (u < 0.85) {
        p.age = std::max(0, host_age - int(g.Between(20, 35)));
        relation = "20";
      } else if (u < 0.95) {
        p.age = std::min(100, host_age + int(g.Between(22, 30)));
        relation = "50";
      } else {
        p.age = int(g.Between(0, 90));
        relation = "99";
      }
    }
    --left_in_house;
    p.male = g.Chance(0.5);
    p.name = PersonName(g);
    // The rare name faults are 0.4% unset, 0.2% blank and 0.3% with a space inside the name.
    const double nu = g.Unit();
    if (nu < 0.004)
      p.name.reset();
    else if (nu < 0.006)
      p.name = "  ";
    else if (nu < 0.009) {
      std::string spaced(Pick(g, kSurnames));
      spaced += " ";
      spaced += Pick(g, kGiven);
      p.name = spaced;
    }
    FitCodes(g, p);
    if (g.Chance(0.03)) BreakAgeRule(g, p);
    // The first call sets the age, FitCodes makes the other codes match it, and the second call
    // restores the fault that fitting has just overwritten. In case 0 the age becomes 15, fitting
    // sets marriage to "1" and the second call puts back "2".
    if (plan.fault >= 0 && plan.fault < 16) {
      // The planted age must come before the codes are fitted to it.
      PlantPerson(plan.fault, p);
      FitCodes(g, p);
      PlantPerson(plan.fault, p);
    }
    // Must follow the planting above, which can replace the age. The same holds for the sex below.
    p.birth = BirthDay(o.today, p.age, int(g.Between(0, 364)));
    p.sex = p.male ? "1" : "2";
    const double su = g.Unit();
    if (su < 0.003)
      p.sex.reset();
    else if (su < 0.005)
      p.sex = " ";
    else if (su < 0.008)
      p.sex = "0";
    // The remaining 5% is split evenly between "02" and "04", whose numbers are one letter and
    // eight digits without a check character.
    p.idcardtype = g.Chance(0.95) ? "01" : g.Chance(0.5) ? "02" : "04";
    if (*p.idcardtype == "01") {
      std::string card = IdCard(g, pb::Date{*p.birth}, p.male);
      if (card.back() == 'X' && g.Chance(0.3)) card.back() = 'x';
      p.idcard = card;
      // The bounds are cumulative, so each fault's share is the distance to the bound before it:
      // 0.5% unset, 0.3% empty, 0.2% blank, 0.8% masked, 0.3% with a hyphen, 0.2% with a final
      // non-ASCII character and 0.5% in the 15-digit form.
      const double cu = g.Unit();
      if (cu < 0.005)
        p.idcard.reset();
      else if (cu < 0.008)
        p.idcard = "";
      else if (cu < 0.010)
        p.idcard = "    ";
      else if (cu < 0.018)
        p.idcard = card.substr(0, 14) + "****";
      else if (cu < 0.021)
        p.idcard = card.substr(0, 6) + "-" + card.substr(6, 11);
      else if (cu < 0.023)
        p.idcard = card.substr(0, 17) + "乙";
      else if (cu < 0.028)
        p.idcard = card.substr(0, 6) + card.substr(8, 9);
    } else {
      p.idcard = (*p.idcardtype == "02" ? "G" : "J") + Digits(g, 8);
    }
    p.phone = g.Chance(0.85) ? OptText(Phone(g)) : std::nullopt;
    // Drawn here but applied only after the planted cases, because IdCard still needs the birth
    // date when it makes a replacement card.
    const bool no_birth = g.Chance(0.002);
    if (plan.fault >= 16) {
      // Several cases cut pieces out of the card or assume one is there. A card that is missing,
      // empty, short or of another type is therefore replaced before the case is applied.
      if (!p.idcard || p.idcard->size() < 18) p.idcard = IdCard(g, pb::Date{*p.birth}, p.male);
      p.idcardtype = "01";
      PlantPerson(plan.fault, p);
    }
    if (no_birth) p.birth.reset();
    // Taken after all name faults, so a head without a name leaves the household without one too.
    if (households.back().host == id) households.back().hostname = p.name;
    // Pushed for every person, even one whose birth date was removed: WriteVotes turns the index
    // back into a personid.
    ages.push_back(p.age);

    // The position of the newest household is the rprid. The chained calls down to End follow the
    // column list of the table.
    persons.row(id).Int(std::int64_t(households.size())).OptText(p.name).OptText(p.sex);
    persons.insert().OptInt(p.birth).OptText(p.idcardtype).OptText(p.idcard).OptText(p.marriage);
    persons.insert().OptText(p.edu).OptText(p.suit).OptText(p.polity).OptText(p.military);
    persons.insert().OptText(p.kind).OptText(p.phone);
    persons.End(plan.state);

    // The relation to the household's head; the check run resets these states to 0.
    const RowPlan rp = Plan(g, i, 1, false);
    // The head gets a row as well, pointing to itself with type "01".
    relations.row(++relation_id).Int(id).Int(households.back().host);
    relations.insert().OptText(rp.fault == 0 || g.Chance(0.01) ? OptText() : OptText(relation));
    relations.End(rp.state);
  }
  // Errors are looked at once, after the loop, and one from the person table takes precedence.
  return persons.error().empty() ? relations.error() : persons.error();
}

// Households (tc_ge_rpr) and their dwellings (tc_ge_houseinfo), one per household.
std::string WriteHouseholds(SeedDb db, Rng& g, const std::vector<Household>& households,
                            std::int64_t buildings) {
  Table rpr(db, "tc_ge_rpr", "rprid", {"rprno", "hostname", "address", "rprtype"});
  Table house(db, "tc_ge_houseinfo", "houseid",
              {"buildingid", "houseno", "isrent", "personname", "contactphone", "housearea"});
  const std::int64_t n = std::int64_t(households.size());
  for (std::int64_t i = 0; i < n; ++i) {
    const RowPlan plan = Plan(g, i, 4, false);
    // A copy, so that the faults planted here do not change the caller's list.
    OptText host = households[std::size_t(i)].hostname;
    OptText address = Address(g);
    OptText rprno = "32010" + Digits(g, 7);
    const double u = g.Unit();
    if (plan.fault == 0 || u < 0.008)
      host.reset();
    else if (plan.fault == 1 || u < 0.012)
      host = " ";
    if (plan.fault == 2 || g.Chance(0.01)) address.reset();
    if (plan.fault == 3 || g.Chance(0.005)) rprno.reset();
    rpr.row(i + 1).OptText(rprno).OptText(host).OptText(address).Text(g.Chance(0.8) ? "01" : "02");
    rpr.End(plan.state);

    // The dwelling has a plan of its own, with three cases instead of four, so its state is
    // independent of the household's.
    const RowPlan hp = Plan(g, i, 3, false);
    // Cases 0 and 1 need a rented dwelling: the first lacks the owner's name, the second the
    // telephone number.
    const bool rent = hp.fault == 0 || hp.fault == 1 || g.Chance(0.15);
    OptText owner = host;
    // The owner is normally the head as written above, faults included. Inside the branch the name
    // can only be cleared or kept, so a 5% chance followed by 40% leaves about 2% of the named
    // ones empty.
    if (!owner || g.Chance(0.05) || hp.fault == 0)
      owner = hp.fault == 0 || g.Chance(0.4) ? OptText() : owner;
    OptText phone = hp.fault == 1 || g.Chance(0.06) ? OptText() : OptText(Phone(g));
    std::string number = Num(g.Between(1, 30));
    number += "-" + Num(g.Between(1, 6));
    number += "-" + Num(g.Between(101, 1802));
    OptText houseno = number;
    if (hp.fault == 2 || g.Chance(0.005)) houseno.reset();
    house.row(i + 1).Int(g.Between(1, buildings)).OptText(houseno).Text(rent ? "1" : "0");
    house.insert().OptText(owner).OptText(phone).OptReal(Money(g, 0.0, 0.01, 30, 240));
    house.End(hp.state);
  }
  return rpr.error().empty() ? house.error() : rpr.error();
}

// Voter records of adults, most of the sixth term ('06').
std::string WriteVotes(SeedDb db, Rng& g, const CommunityOptions& o,
                       const std::vector<int>& ages) {
  // Plan is given the count of records written so far, not the person's index, so the planted
  // cases fall on the first adults selected. The key is that count plus one.
  Table votes(db, "tc_ds_voterecord", "voteid", {"personid", "falldue", "votetype", "votedate"});
  std::int64_t id = 0;
  for (std::size_t i = 0; i < ages.size(); ++i) {
    // A minor is skipped before the chance is evaluated and uses no draw.
    if (ages[i] < 18 || !g.Chance(0.7)) continue;
    const RowPlan plan = Plan(g, id, 2, false);
    OptText falldue = g.Chance(0.85) ? "06" : "05";
    if (plan.fault == 0 || g.Chance(0.01)) falldue.reset();
    OptText type =
        plan.fault == 1 || g.Chance(0.02) ? OptText() : OptText(g.Chance(0.9) ? "1" : "2");
    votes.row(++id).Int(std::int64_t(i + 1)).OptText(falldue).OptText(type);
    votes.insert().Int(o.today.jdn - g.Between(100, 2000));
    votes.End(plan.state);
  }
  return votes.error();
}

// Drives the generic tables: `write(row, plan)` binds the columns after the key.
void Fill(Table& t, Rng& g, std::int64_t rows, int planted, bool affairs,
          const std::function<void(Insert&, const RowPlan&)>& write) {
  // The callback receives the insert with the key already bound and must bind exactly the columns
  // named in the Table constructor; End supplies the last two.
  for (std::int64_t i = 0; i < rows; ++i) {
    const RowPlan plan = Plan(g, i, planted, affairs);
    write(t.row(i + 1), plan);
    t.End(plan.state);
  }
}

// The tables besides persons, households and votes, written one area after another. Every step
// draws from `g` in the order it always has, so that the same seed gives the same database; a
// table that cannot be written does not stop the others, and the first error is the one kept.
struct OtherTables {
  SeedDb db;
  Rng& g;
  std::int64_t n;      // persons
  std::int64_t today;  // as a day number
  std::string error;

  std::int64_t Person() { return g.Between(1, std::max<std::int64_t>(n, 1)); }
  // A text column: `make` draws the value, which is left empty when `forced` or by `chance`.
  // The value is always drawn, so that the sequence does not depend on the outcome.
  OptText Text(bool forced, double chance, const std::function<std::string()>& make) {
    const bool empty = g.Chance(chance) || forced;
    std::string value = make();
    return empty ? OptText() : OptText(std::move(value));
  }
  std::string Joined(std::string_view a, std::string_view b, std::int64_t lo, std::int64_t hi) {
    std::string s(a);
    s += b;
    s += Num(g.Between(lo, hi));
    return s;
  }
  void Keep(Table& t) {
    if (error.empty()) error = t.error();
  }

  // Buildings, companies with their equipment, and the new party organisations.
  void Organisations(std::int64_t buildings) {
    {
      Table t(db, "tc_ge_building", "buildingid", {"buildingname", "address", "floorcount"});
      Fill(t, g, buildings, 3, false, [&](Insert& r, const RowPlan& p) {
        std::int64_t floors = g.Between(1, 33);
        if (p.fault == 1 || g.Chance(0.01)) floors = 0;
        if (p.fault == 2 || g.Chance(0.005)) floors = 80;
        r.OptText(Text(p.fault == 0, 0.02,
                       [&] { return Joined(Pick(g, kEstates), "小区", 1, 40) + "栋"; }));
        r.Text(Address(g)).Int(floors);
      });
      Keep(t);
    }
    const std::int64_t companies = RowsFor(n, 100);
    {
      Table t(db, "tc_og_company", "companyid",
              {"companyname", "address", "ispartyorg", "partycontactman", "contactphone"});
      Fill(t, g, companies, 4, false, [&](Insert& r, const RowPlan& p) {
        const bool party = p.fault == 0 || g.Chance(0.3);
        r.OptText(Text(p.fault == 1, 0.02,
                       [&] { return Joined(Pick(g, kEstates), "有限公司", 1, 999); }));
        r.OptText(Text(p.fault == 2, 0.03, [&] { return Address(g); })).Text(party ? "1" : "0");
        r.OptText(Text(p.fault == 0, 0.1, [&] { return PersonName(g); }));
        r.OptText(Text(p.fault == 3, 0.02, [&] { return Phone(g); }));
      });
      Keep(t);
    }
    {
      Table t(db, "tc_og_companyequip", "equipid", {"companyid", "equipname", "usearea"});
      Fill(t, g, RowsFor(n, 50), 2, false, [&](Insert& r, const RowPlan& p) {
        static constexpr std::string_view kEquip[] = {"活动室", "食堂", "仓库", "停车场", "会议室"};
        r.Int(g.Between(1, companies)).OptText(Text(p.fault == 1, 0.02, [&] {
          return std::string(Pick(g, kEquip));
        }));
        r.OptReal(p.fault == 0 ? 0.0 : Money(g, 0.04, 0.02, 10, 2000));
      });
      Keep(t);
    }
    {
      Table t(db, "tc_pe_twonewpartyorg", "orgid",
              {"orgname", "orgmembernum", "partymembernum", "setupdate"});
      Fill(t, g, RowsFor(n, 300), 3, false, [&](Insert& r, const RowPlan& p) {
        const std::int64_t members = p.fault == 0 || g.Chance(0.04) ? 0 : g.Between(3, 40);
        const std::int64_t party = p.fault == 1 || g.Chance(0.04) ? 0 : g.Between(3, 15);
        r.OptText(Text(p.fault == 2, 0.02,
                       [&] { return std::string(Pick(g, kEstates)) + "联合党支部"; }));
        r.Int(members).Int(party).Int(today - g.Between(100, 5000));
      });
      Keep(t);
    }
  }

  // The ways residents make suggestions, and the election's candidates.
  void Democracy() {
    {
      Table t(db, "tc_ds_suggestionpath", "pathid", {"pathname", "principalcount"});
      Fill(t, g, RowsFor(n, 500), 2, false, [&](Insert& r, const RowPlan& p) {
        static constexpr std::string_view kPaths[] = {"居民议事会", "社区信箱", "民情热线",
                                                      "网格走访"};
        r.OptText(Text(p.fault == 1, 0.02, [&] { return std::string(Pick(g, kPaths)); }));
        r.Int(p.fault == 0 || g.Chance(0.05) ? 0 : g.Between(1, 6));
      });
      Keep(t);
    }
    {
      Table t(db, "tc_ds_candidater", "candidateid",
              {"personid", "candidatename", "formeridentity", "havevisadate"});
      Fill(t, g, RowsFor(n, 200), 2, false, [&](Insert& r, const RowPlan& p) {
        const bool holder = p.fault == 0 || g.Chance(0.4);
        r.Int(Person()).OptText(Text(p.fault == 1, 0.02, [&] { return PersonName(g); }));
        r.Text(holder ? "01" : g.Chance(0.5) ? "02" : "03");
        r.OptInt(p.fault == 0 || g.Chance(0.1)
                     ? std::nullopt
                     : std::optional<std::int64_t>(today - g.Between(30, 3000)));
      });
      Keep(t);
    }
  }

  // Minimum-living families, their members and reviews, and help, treatment and elders' aid.
  void Aid(std::int64_t households) {
    const std::int64_t families = RowsFor(n, 100);
    {
      Table t(db, "tc_sv_mlpfamilyinfo", "familyid",
              {"rprid", "hostname", "ministermoney", "ministerdate"});
      Fill(t, g, families, 3, false, [&](Insert& r, const RowPlan& p) {
        r.Int(g.Between(1, std::max<std::int64_t>(households, 1)));
        r.OptText(Text(p.fault == 2, 0.02, [&] { return PersonName(g); }));
        r.OptReal(p.fault == 0 ? 0.0 : Money(g, 0.04, 0.01, 200, 1500));
        r.Int(p.fault == 1 || g.Chance(0.04) ? 0 : (g.Chance(0.5) ? 6 : 12));
      });
      Keep(t);
    }
    {
      Table t(db, "tc_sv_mlpfamilymember", "memberid",
              {"familyid", "membername", "isprotect", "standardpropo", "ministermoney",
               "ministerdate"});
      Fill(t, g, RowsFor(n, 40), 5, false, [&](Insert& r, const RowPlan& p) {
        const bool covered = (p.fault >= 0 && p.fault <= 2) || g.Chance(0.7);
        std::optional<double> standard = p.fault == 0 ? 0.0 : Money(g, 0.04, 0.01, 300, 900);
        if (p.fault == 4 || g.Chance(0.03)) standard = double(g.Between(1001, 3000));
        r.Int(g.Between(1, families)).OptText(Text(p.fault == 3, 0.02, [&] {
          return PersonName(g);
        }));
        r.Text(covered ? "1" : "0").OptReal(standard);
        r.OptReal(p.fault == 1 ? 0.0 : Money(g, 0.04, 0.01, 100, 900));
        r.Int(p.fault == 2 || g.Chance(0.04) ? 0 : 12);
      });
      Keep(t);
    }
    {
      Table t(db, "tc_sv_mlprecheck", "recheckid", {"familyid", "recheckdate", "nextcensordate"});
      // Planted: a review without its family; in the states the reminder counts (0 and 8, every
      // third and fourth case) reviews due today (not due yet), exactly a week ahead, tomorrow
      // and in three days.
      static constexpr int kDue[] = {30, 30, 0, 7, 30, 30, 1, 3};
      Fill(t, g, families, 8, true, [&](Insert& r, const RowPlan& p) {
        std::int64_t next;
        if (p.fault >= 0) next = today + kDue[p.fault];
        else {
          const double u = g.Unit();
          next = u < 0.12   ? today + g.Between(1, 30)
                 : u < 0.14 ? today
                 : u < 0.65 ? today + g.Between(31, 365)
                            : today - g.Between(1, 300);
        }
        r.OptInt(p.fault == 0 || g.Chance(0.01)
                     ? std::nullopt
                     : std::optional<std::int64_t>(g.Between(1, families)));
        r.Int(next - 180)
            .OptInt(g.Chance(0.005) ? std::nullopt : std::optional<std::int64_t>(next));
      });
      Keep(t);
    }
    {
      Table t(db, "tc_sv_hchelprecord", "helpid",
              {"personid", "helpdate", "givehelpmoney", "givehelpthing", "servicecontent"});
      Fill(t, g, RowsFor(n, 80), 3, false, [&](Insert& r, const RowPlan& p) {
        std::optional<double> money = p.fault == 0 ? 0.0 : Money(g, 0.2, 0.02, 50, 500);
        if (p.fault == 2 || g.Chance(0.01)) money = -double(g.Between(10, 100));
        r.Int(Person()).OptInt(p.fault == 1 || g.Chance(0.01)
                                   ? std::nullopt
                                   : std::optional<std::int64_t>(today - g.Between(1, 700)));
        r.OptReal(money).OptText(
            Text(p.fault == 0, 0.5, [&] { return std::string(Pick(g, kThings)); }));
        r.OptText(Text(p.fault == 0, 0.5, [&] { return std::string(Pick(g, kServices)); }));
      });
      Keep(t);
    }
    {
      Table t(db, "tc_sv_societytreatment", "treatid",
              {"personid", "treatmentdate", "treatmentmoney", "treatmentthing"});
      Fill(t, g, RowsFor(n, 100), 1, false, [&](Insert& r, const RowPlan& p) {
        r.Int(Person()).Int(today - g.Between(1, 700));
        r.OptReal(p.fault == 0 ? 0.0 : Money(g, 0.15, 0.02, 100, 3000));
        r.OptText(Text(p.fault == 0, 0.4, [&] { return std::string(Pick(g, kThings)); }));
      });
      Keep(t);
    }
    {
      Table t(db, "tc_sv_eldtroubleelder", "elderid",
              {"personid", "eldername", "ministermoney", "ministerthing"});
      Fill(t, g, RowsFor(n, 150), 2, false, [&](Insert& r, const RowPlan& p) {
        r.Int(Person()).OptText(Text(p.fault == 1, 0.02, [&] { return PersonName(g); }));
        r.OptReal(p.fault == 0 ? 0.0 : Money(g, 0.15, 0.02, 100, 2000));
        r.OptText(Text(p.fault == 0, 0.4, [&] { return std::string(Pick(g, kThings)); }));
      });
      Keep(t);
    }
  }

  // Public affairs and the open cases of the four case tables.
  void Affairs() {
    {
      Table t(db, "tc_og_pubaffairrecord", "affairid",
              {"personid", "affairname", "acceptdate", "promisedatelimit", "transactinfo"});
      // Planted: an affair without its name, an open one far ahead, one past its promised date and
      // one due in three days.
      Fill(t, g, RowsFor(n, 30), 4, true, [&](Insert& r, const RowPlan& p) {
        std::int64_t accepted = today - g.Between(0, 120), limit = g.Between(5, 60);
        bool open = g.Chance(0.3);
        if (p.fault == 1) {
          accepted = today;
          limit = 60;
          open = true;
        }
        if (p.fault == 2) {
          accepted = today - 40;
          limit = 30;
          open = true;
        }
        if (p.fault == 3) {
          accepted = today - 27;
          limit = 30;
          open = true;
        }
        r.Int(Person()).OptText(
            Text(p.fault == 0, 0.02, [&] { return std::string(Pick(g, kAffairs)); }));
        r.Int(accepted).OptInt(g.Chance(0.01) ? std::nullopt : std::optional<std::int64_t>(limit));
        r.Int(open ? 2 : 1);
      });
      Keep(t);
    }
    struct Affair {
      const char* table;
      const char* key;
      const char* content;
      const char* date;
      std::int64_t per_row;
    };
    static constexpr Affair kOpenCases[] = {
        {"tc_og_comaffairrecord", "affairid", "servicename", "acceptdate", 30},
        {"tc_ds_suggestionrecord", "suggestid", "suggestcontent", "acceptdate", 60},
        {"tc_ds_receptrecord", "receptid", "receptcontent", "receptdate", 80},
        {"tc_og_rightrecord", "rightid", "rightcontent", "acceptdate", 100},
    };
    for (const Affair& a : kOpenCases) {
      Table t(db, a.table, a.key, {a.content, a.date, "transactinfo"});
      // Planted: a case without its content, then open cases.
      Fill(t, g, RowsFor(n, a.per_row), 4, true, [&](Insert& r, const RowPlan& p) {
        r.OptText(Text(p.fault == 0, 0.02, [&] { return std::string(Pick(g, kCases)); }));
        r.Int(today - g.Between(0, 365)).Int(p.fault > 0 || g.Chance(0.2) ? 2 : 1);
      });
      Keep(t);
    }
  }
};

std::string WriteOthers(SeedDb db, Rng& g, const CommunityOptions& o, std::int64_t buildings,
                        std::int64_t households) {
  OtherTables w{db, g, o.persons, o.today.jdn, {}};
  w.Organisations(buildings);
  w.Democracy();
  w.Aid(households);
  w.Affairs();
  return w.error;
}

}  // namespace

std::string WriteCommunity(SeedDb db, const CommunityOptions& o) {
  // All writers share this one generator, so their order and the number of draws in each determine
  // the data. An extra draw in an early table changes the tables after it.
  Rng g(o.seed);
  std::vector<Household> households;
  std::vector<int> ages;
  ages.reserve(std::size_t(std::max<std::int64_t>(o.persons, 0)));
  std::string e = WritePersons(db, g, o, households, ages);
  // Needed before the building table exists: dwellings are written first and refer to building ids
  // 1 to this count, which WriteOthers then fills.
  const std::int64_t buildings = RowsFor(o.persons, 60);
  // Each stage runs only if those before it reported no error, so the first error text is the one
  // returned.
  if (e.empty()) e = WriteHouseholds(db, g, households, buildings);
  if (e.empty()) e = WriteVotes(db, g, o, ages);
  if (e.empty()) e = WriteOthers(db, g, o, buildings, std::int64_t(households.size()));
  return e;
}

std::int64_t RowsFor(std::int64_t persons, std::int64_t per_row) {
  // The minimum of 40 leaves room for the planted cases and the state rows, at most 8 + 6 = 14,
  // and still some drawn ones. With 100 persons per row, 3000 persons would give 30 and are raised
  // to 40, while 10000 give 100.
  return std::max<std::int64_t>(persons / per_row, 40);
}

}  // namespace client
