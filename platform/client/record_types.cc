// The client's record types and menu modules as constant tables.
//
// Content ids and display orders are chosen so that the menu's sort keys disagree with the ids
// in places: the democracy module has the smallest topid though its display order is the
// highest, and within the population module the relation entry is shown before the household
// entry. Tests of the check-item order rely on this.
#include "platform/client/record_types.h"

namespace client {
namespace {

constexpr std::u16string_view kAll = u"1111111111111";
// Position 4 off: the drill-down page keeps it only for users holding right factor 5.
constexpr std::u16string_view kNo4 = u"1110111111111";

constexpr Module kModules[] = {
    {100, u"人口管理", 1, 1}, {200, u"组织管理", 1, 2}, {300, u"社会服务", 1, 3},
    {400, u"民主自治", 0, 9}, {500, u"社区事务", 2, 1}, {900, u"系统维护", 3, 1},
};

constexpr RecordType kTypes[] = {
    {u"ge_personinfo", u"人口基本信息", 101, 100, 1, 0, 1, kAll},
    {u"ge_rpr", u"户籍信息", 102, 100, 3, 0, 1, kNo4},
    {u"ge_personrelation", u"家庭成员关系", 103, 100, 2, 0, 0, kAll},
    {u"ge_building", u"楼房信息", 104, 100, 4, 0, 1, kAll},
    {u"ge_houseinfo", u"房屋信息", 105, 100, 5, 0, 1, kAll},
    {u"og_company", u"辖区单位", 201, 200, 1, 1, 1, kNo4},
    {u"og_companyequip", u"单位设施", 202, 200, 2, 0, 1, kAll},
    {u"pe_twonewpartyorg", u"两新组织党建", 203, 200, 3, 0, 1, kAll},
    {u"sv_mlpfamilyinfo", u"低保家庭", 301, 300, 1, 0, 1, kAll},
    {u"sv_mlpfamilymember", u"低保家庭成员", 302, 300, 2, 0, 1, kAll},
    {u"sv_mlprecheck", u"低保复审", 303, 300, 3, 0, 1, kNo4},
    {u"sv_hchelprecord", u"助残服务", 304, 300, 4, 0, 1, kAll},
    {u"sv_societytreatment", u"优待抚恤", 305, 300, 5, 0, 1, kAll},
    {u"sv_eldtroubleelder", u"困难老人救助", 306, 300, 6, 0, 1, kAll},
    {u"ds_voterecord", u"选民登记", 401, 400, 1, 0, 1, kAll},
    {u"ds_candidater", u"候选人信息", 402, 400, 2, 0, 1, kAll},
    {u"ds_suggestionpath", u"民意诉求渠道", 403, 400, 3, 1, 1, kAll},
    {u"ds_suggestionrecord", u"民意诉求", 404, 400, 4, 0, 1, kAll},
    {u"ds_receptrecord", u"代表接待", 405, 400, 5, 0, 1, kAll},
    {u"og_pubaffairrecord", u"居民事务", 501, 500, 1, 0, 1, kAll},
    {u"og_comaffairrecord", u"便民服务", 502, 500, 2, 0, 1, kAll},
    {u"og_rightrecord", u"维权服务", 503, 500, 3, 0, 1, kAll},
};

}  // namespace

std::span<const Module> Modules() { return kModules; }
std::span<const RecordType> RecordTypes() { return kTypes; }

const RecordType* FindRecordType(std::u16string_view key) {
  for (const RecordType& t : kTypes)
    if (t.key == key) return &t;
  return nullptr;
}

std::u16string TableOf(const RecordType& t) { return u"tc_" + std::u16string(t.key); }
std::u16string ListViewOf(const RecordType& t) { return u"d_" + std::u16string(t.key); }
std::u16string FormViewOf(const RecordType& t) { return u"d_" + std::u16string(t.key) + u"_f"; }

}  // namespace client
