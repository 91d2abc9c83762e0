// The demo community's users and rights (see access.h).
#include "platform/client/access.h"

#include <optional>
#include <string_view>

#include "platform/client/record_types.h"
#include "platform/client/seed_db.h"

namespace client {
namespace {

constexpr int kRoleAll = 1, kRolePart = 2, kRoleZero = 3, kRoleExtra = 4;

}  // namespace

std::string WriteAccess(SeedDb db) {
  Insert role(db, "INSERT INTO TS_UserRole (UserID, RoleID) VALUES (?, ?)");
  role.Int(kUserAll).Int(kRoleAll).Run();
  role.Int(kUserSome).Int(kRolePart).Run();
  role.Int(kUserSome).Int(kRoleExtra).Run();
  role.Int(kUserZero).Int(kRoleZero).Run();
  if (!role.ok()) return role.error();

  Insert right(db,
               "INSERT INTO TS_RoleUserRight (RoleID, ContentID, RelaID, RightCode) "
               "VALUES (?, ?, ?, ?)");
  auto grant = [&](int roleid, int content, std::optional<int> rela, int code) {
    right.Int(roleid).Int(content).OptInt(rela).Int(code).Run();
  };
  for (const Module& m : Modules()) {
    grant(kRoleAll, m.contentid, std::nullopt, 10);
    grant(kRoleZero, m.contentid, std::nullopt, 0);
  }
  for (const RecordType& t : RecordTypes()) {
    grant(kRoleAll, t.contentid, t.contentid, 10);
    grant(kRoleZero, t.contentid, t.contentid, 0);

    const std::u16string_view k = t.key;
    if (k == u"og_rightrecord" || k == u"sv_eldtroubleelder") continue;  // no right at all
    if (k == u"ds_voterecord" || k == u"ge_personrelation") {
      // Only the content row: enough for a shown entry, not for a hidden one.
      grant(kRolePart, t.contentid, std::nullopt, 2);
      continue;
    }
    if (k == u"ge_building") {
      grant(kRolePart, t.contentid, t.contentid, 15);  // factor 5 without factor 2
      continue;
    }
    if (k == u"og_comaffairrecord") {
      grant(kRoleExtra, t.contentid, t.contentid, 10);  // through the user's second role
      continue;
    }
    grant(kRolePart, t.contentid, t.contentid,
          k == u"ge_personinfo" || k == u"og_company" ? 10 : 4);
  }
  return right.error();
}

}  // namespace client
