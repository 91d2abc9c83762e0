// The demo community's module menu (see menu.h).
#include "platform/client/menu.h"

#include "platform/client/record_types.h"
#include "platform/client/seed_db.h"
#include "platform/pb/text/utf.h"

namespace client {
namespace {

struct Entry {
  int contentid;
  int parentid;
  const char* stringpara;
  const char* disptitle;
  const char* sysname;
  int issingle;
  const char* toolbarstatus;
  int isshow;
  int isbottom;
  int systype;
  int disporder;
  int topid;
};

// Entries that no check item comes from.
constexpr Entry kOthers[] = {
    // A folder inside the population module: not a leaf.
    {106, 100, "ge_personhistory", "历史人口", "历史人口", 0, "1111111111111", 1, 0, 1, 6, 1},
    // Hidden, with no ts_sysrelation row.
    {107, 100, "ge_persontransfer", "人口迁移", "人口迁移", 0, "1111111111111", 0, 1, 1, 7, 1},
    // Hidden, and its only ts_sysrelation row begins "00111".
    {108, 100, "ge_personcard", "证件管理", "证件管理", 0, "1111111111111", 0, 1, 1, 8, 1},
    // Shown, but its own toolbar status begins "00111".
    {204, 200, "og_companyreport", "单位报表", "单位报表", 0, "0011111111111", 1, 1, 1, 4, 1},
    // A report entry, not a record type.
    {307, 300, "sv_statreport", "社会服务统计", "社会服务统计", 0, "1111111111111", 1, 1, 2, 7, 1},
    // Windows of the system module.
    {kWaitDealContentId, 900, "w_waitdeal", "待办事务", "待办事务", 0, "0000000010000", 1, 1, 2, 1,
     3},
    {902, 900, "w_dorvex", "数据质量检查", "数据质量检查", 0, "0000000010000", 1, 1, 2, 2, 3},
    // A leaf whose module entry is gone.
    {999, 800, "ge_orphan", "无主菜单项", "无主菜单项", 0, "1111111111111", 1, 1, 1, 1, 1},
};

struct Relation {
  int relaid;
  const char* toolbarstatus;
};

constexpr Relation kRelations[] = {
    {103, "1111111111111"},  // ge_personrelation: listed once although it has two rows
    {103, "1110111111111"},
    {108, "0011100000000"},
    {101, "0011100000000"},  // a shown entry may have relation rows of any kind
};

}  // namespace

std::string WriteMenu(SeedDb db) {
  Insert info(db,
              "INSERT INTO ts_sysinfo (contentid, parentid, stringpara, disptitle, sysname, "
              "issingle, toolbarstatus, isshow, isbottom, systype, disporder, topid) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const Module& m : Modules()) {
    const std::string name = pb::Utf16ToUtf8(m.name);
    info.Int(m.contentid).Int(0).Text(name).Text(name).Text(name).Int(0).Text("1111111111111");
    info.Int(1).Int(0).Int(1).Int(m.disporder).Int(m.topid).Run();
  }
  for (const RecordType& t : RecordTypes()) {
    const Module* module = nullptr;
    for (const Module& m : Modules())
      if (m.contentid == t.module) module = &m;
    const std::string title = pb::Utf16ToUtf8(t.title);
    info.Int(t.contentid).Int(t.module).Text(pb::Utf16ToUtf8(t.key)).Text(title).Text(title);
    info.Int(t.issingle).Text(pb::Utf16ToUtf8(t.toolbarstatus)).Int(t.isshow).Int(1).Int(1);
    info.Int(t.disporder).Int(module ? module->topid : 0).Run();
  }
  for (const Entry& e : kOthers) {
    info.Int(e.contentid).Int(e.parentid).Text(e.stringpara).Text(e.disptitle).Text(e.sysname);
    info.Int(e.issingle).Text(e.toolbarstatus).Int(e.isshow).Int(e.isbottom).Int(e.systype);
    info.Int(e.disporder).Int(e.topid).Run();
  }
  if (!info.ok()) return info.error();
  Insert rel(db, "INSERT INTO ts_sysrelation (relaid, toolbarstatus) VALUES (?, ?)");
  for (const Relation& r : kRelations) rel.Int(r.relaid).Text(r.toolbarstatus).Run();
  return rel.error();
}

}  // namespace client
