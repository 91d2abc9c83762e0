// The demo community's query templates (see templates.h). The generator plants records that
// meet every template condition here (community.cc).
#include "platform/client/templates.h"

#include <optional>

#include "platform/client/record_types.h"
#include "platform/client/seed_db.h"
#include "platform/pb/text/utf.h"

namespace client {
namespace {

// Fills ts_changelessquery from a fixed table: one pass over kTemplates, one Insert reused for
// each row. Literals are UTF-8 already, while the two community numbers are converted from UTF-16
// first. Whether a pointer or optional is set decides between a value and SQL null.
struct Template {
  int orderno;
  const char* queryname;
  const char* querycomment;  // nullptr: null
  const char* tablename;
  const char* querycondition;  // nullptr: null
  // Optional because no value and 0 are separate cases: template 22 stores null, template 21
  // stores 0.
  std::optional<int> isshow;
  bool other_community;
};

// Order numbers 1 to 7 carry isshow 1, 11 to 14 carry isshow 2, and 21 to 23 have null, 0 or
// negative. Conditions qualify their columns with the tc_ table name, while tablename holds the d_
// view name.
constexpr Template kTemplates[] = {
    {1, "身份证号码位数不符", "身份证号码应为18位", "d_ge_personinfo",
     "tc_ge_personinfo.idcardtype = '01' and length ( tc_ge_personinfo.idcard ) <> 18", 1, false},
    {2, "联系电话为空", "人员的联系电话不能为空", "d_ge_personinfo",
     "tc_ge_personinfo.contactphone is null", 1, false},
    {3, "住址为空", nullptr, "d_ge_rpr",
     "tc_ge_rpr.address is null or trim ( tc_ge_rpr.address ) = ''", 1, false},
    {4, "单位地址为空", "", "d_og_company", "tc_og_company.address is null", 1, false},
    {5, "停用的模板", "已停用", "d_ge_houseinfo", nullptr, 1, false},
    {6, "空条件模板", "条件为空", "d_ge_houseinfo", "", 1, false},
    {7, "低保金标准过高", "低保金标准（元）超过1000", "d_sv_mlpfamilymember",
     "tc_sv_mlpfamilymember.standardpropo > 1000", 1, true},
    {11, "性别代码不符", "性别只能是1或2", "d_ge_personinfo",
     "tc_ge_personinfo.sex not in ( '1' , '2' )", 2, false},
    {12, "选举类型为空", "选民登记的选举类型不能为空", "d_ds_voterecord",
     "tc_ds_voterecord.votetype is null", 2, false},
    {13, "助残金额为负", "发放助残金不能为负数", "d_sv_hchelprecord",
     "tc_sv_hchelprecord.givehelpmoney < 0", 2, false},
    {14, "楼房层数不符", "楼房层数应在1到60之间", "d_ge_building",
     "tc_ge_building.floorcount < 1 or tc_ge_building.floorcount > 60", 2, true},
    {21, "草稿模板", "未分批", "d_ge_personinfo", "tc_ge_personinfo.sex is null", 0, false},
    {22, "未分批模板", "未分批", "d_ge_rpr", "tc_ge_rpr.hostname is null", std::nullopt, false},
    {23, "作废模板", "作废", "d_ge_rpr", "tc_ge_rpr.rprno is null", -1, false},
};

}  // namespace

std::string WriteTemplates(SeedDb db) {
  // The values below are given in the order of this column list, so a new column needs its place
  // in both.
  Insert ins(db,
             "INSERT INTO ts_changelessquery (orderno, queryname, querycomment, tablename, "
             "querycondition, isshow, commno) VALUES (?, ?, ?, ?, ?, ?, ?)");
  const std::string comm = pb::Utf16ToUtf8(kCommNo);
  const std::string other = pb::Utf16ToUtf8(kOtherCommNo);
  for (const Template& t : kTemplates) {
    ins.Int(t.orderno).Text(t.queryname);
    // The pointer is tested, not the text: template 4's empty comment is stored as '', template
    // 3's nullptr as null.
    t.querycomment ? ins.Text(t.querycomment) : ins.Null();
    ins.Text(t.tablename);
    t.querycondition ? ins.Text(t.querycondition) : ins.Null();
    // Run comes after the seventh value and ends the row.
    ins.OptInt(t.isshow).Text(t.other_community ? other : comm).Run();
  }
  // Read once after the loop, so a row that fails does not stop the rows after it from being
  // tried.
  return ins.error();
}

}  // namespace client
