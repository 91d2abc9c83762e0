// The demo module menu against the library's check-item query, and the demo users against the
// rights statements.
#include "platform/client/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/client/access.h"
#include "platform/client/record_types.h"
#include "platform/client/test_community.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace client {
namespace {

using testing::Scratch;

// The check-item query: leaf entries b under module entries a, with the conditions and the sort
// of the check-item loader.
constexpr char16_t kMenuQuery[] =
    u"SELECT ts_sysinfo_b.stringpara, ts_sysinfo_b.disptitle, ts_sysinfo_a.sysname, "
    u"ts_sysinfo_a.contentid, ts_sysinfo_b.contentid, ts_sysinfo_b.issingle, "
    u"ts_sysinfo_b.toolbarstatus, ts_sysinfo_b.isshow, ts_sysinfo_a.disporder, "
    u"ts_sysinfo_b.disporder, ts_sysinfo_b.topid "
    u"FROM ts_sysinfo ts_sysinfo_a, ts_sysinfo ts_sysinfo_b "
    u"WHERE ts_sysinfo_b.parentid = ts_sysinfo_a.contentid and ts_sysinfo_b.isbottom = 1 and "
    u"ts_sysinfo_b.systype = 1 and ts_sysinfo_b.toolbarstatus not like '00111%' and "
    u"( ts_sysinfo_b.isshow = 1 or exists ( select 1 from ts_sysrelation where "
    u"ts_sysrelation.relaid = ts_sysinfo_b.contentid and ts_sysrelation.toolbarstatus not like "
    u"'00111%' ) ) "
    u"ORDER BY ts_sysinfo_b.topid, ts_sysinfo_a.disporder, ts_sysinfo_a.contentid, "
    u"ts_sysinfo_b.disporder, ts_sysinfo_b.contentid";

std::vector<std::string> MenuItems(pb::Transaction& t) {
  std::vector<std::string> keys;
  auto q = t.OpenQuery(kMenuQuery);
  EXPECT_TRUE(q) << pb::Utf16ToUtf8(t.SQLErrText);
  if (!q) return keys;
  while (q->Step() == pb::StepResult::Row)
    keys.push_back(pb::Utf16ToUtf8(q->Column(0, pb::Kind::Text)->text()));
  return keys;
}

TEST(Menu, CheckItemQueryListsEveryRecordTypeInMenuOrder) {
  Scratch db;
  const std::vector<std::string> expected = {
      // topid 0: the democracy module comes first although its display order is the highest.
      "ds_voterecord", "ds_candidater", "ds_suggestionpath", "ds_suggestionrecord",
      "ds_receptrecord",
      // topid 1, display order 1: the hidden relation entry (listed once through its two
      // ts_sysrelation rows) is shown before the household entry.
      "ge_personinfo", "ge_personrelation", "ge_rpr", "ge_building", "ge_houseinfo", "og_company",
      "og_companyequip", "pe_twonewpartyorg", "sv_mlpfamilyinfo", "sv_mlpfamilymember",
      "sv_mlprecheck", "sv_hchelprecord", "sv_societytreatment", "sv_eldtroubleelder",
      "og_pubaffairrecord", "og_comaffairrecord", "og_rightrecord"};
  EXPECT_EQ(MenuItems(db.t()), expected);
  EXPECT_EQ(expected.size(), RecordTypes().size());
}

TEST(Menu, EntriesTheQueryLeavesOutAreThere) {
  Scratch db;
  // Folder, hidden without relation, hidden with an "00111" relation, "00111" toolbar status,
  // systype 2 (w_waitdeal among them), and a leaf without its module.
  for (const char16_t* key :
       {u"ge_personhistory", u"ge_persontransfer", u"ge_personcard", u"og_companyreport",
        u"sv_statreport", u"w_waitdeal", u"w_dorvex", u"ge_orphan"}) {
    EXPECT_EQ(testing::Count(db.t(), u"SELECT count(*) FROM ts_sysinfo WHERE stringpara = '" +
                                         std::u16string(key) + u"'"),
              1)
        << pb::Utf16ToUtf8(key);
  }
  EXPECT_EQ(testing::Count(
                db.t(), u"SELECT contentid FROM ts_sysinfo WHERE lower(stringpara) = 'w_waitdeal'"),
            kWaitDealContentId);
  // Removing the relation rows drops the hidden entry from the list.
  ASSERT_EQ(db.t().Execute(u"DELETE FROM ts_sysrelation WHERE relaid = 103"), 0);
  const auto keys = MenuItems(db.t());
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "ge_personrelation"), 0);
  EXPECT_EQ(keys.size(), RecordTypes().size() - 1);
}

// The three rights statements with the item and the user bound.
long long Right(pb::Transaction& t, const char16_t* which, int item, int user) {
  std::u16string sql =
      u"Select Count ( *) FROM TS_UserRole , TS_RoleUserRight WHERE ( TS_UserRole.RoleID "
      u"=TS_RoleUserRight.RoleID ) and ";
  const std::u16string w = which;
  if (w == u"relation")
    sql +=
        u"( TS_RoleUserRight.RelaID =? ) and ( TS_UserRole.UserID =? ) and ( mod ( "
        u"TS_RoleUserRight.RightCode , 2 ) =0 ) ";
  else if (w == u"content")
    sql +=
        u"( TS_RoleUserRight.ContentID =? ) and ( TS_UserRole.UserID =? ) and ( mod ( "
        u"TS_RoleUserRight.RightCode , 2 ) =0 and TS_RoleUserRight.RelaID is Null ) ";
  else
    sql +=
        u"( TS_RoleUserRight.ContentID =? ) and ( TS_UserRole.UserID =? ) and ( mod ( "
        u"TS_RoleUserRight.RightCode , 5 ) =0 ) ";
  pb::Value n = pb::Value::Null(pb::Kind::Long);
  pb::Value* into[] = {&n};
  const pb::Value args[] = {pb::Value::Long(item), pb::Value::Long(user)};
  if (t.SelectInto(sql, args, into) != 0) return -1;
  return n.long_value();
}

// May the user open the item: the relation query, and for a shown item the content query.
bool MayOpen(pb::Transaction& t, const RecordType& type, int user) {
  if (Right(t, u"relation", type.contentid, user) > 0) return true;
  return type.isshow == 1 && Right(t, u"content", type.contentid, user) > 0;
}

TEST(Access, UsersCoverTheRightsCases) {
  Scratch db;
  pb::Transaction& t = db.t();
  int refused_some = 0, kept4_some = 0;
  for (const RecordType& type : RecordTypes()) {
    EXPECT_TRUE(MayOpen(t, type, kUserAll)) << pb::Utf16ToUtf8(type.key);
    EXPECT_GT(Right(t, u"factor5", type.contentid, kUserAll), 0);
    EXPECT_TRUE(MayOpen(t, type, kUserZero)) << "RightCode 0 grants every factor";
    EXPECT_GT(Right(t, u"factor5", type.contentid, kUserZero), 0);
    EXPECT_FALSE(MayOpen(t, type, kUserNoRole));
    EXPECT_EQ(Right(t, u"factor5", type.contentid, kUserNoRole), 0);
    refused_some += !MayOpen(t, type, kUserSome);
    kept4_some += Right(t, u"factor5", type.contentid, kUserSome) > 0;
  }
  EXPECT_GE(refused_some, 3);
  EXPECT_GE(kept4_some, 2);
  EXPECT_LT(kept4_some, int(RecordTypes().size()) - 10);

  auto type = [](std::u16string_view key) { return *FindRecordType(key); };
  // Shown item allowed only through the content row without RelaID; a hidden one is not.
  EXPECT_EQ(Right(t, u"relation", type(u"ds_voterecord").contentid, kUserSome), 0);
  EXPECT_TRUE(MayOpen(t, type(u"ds_voterecord"), kUserSome));
  EXPECT_FALSE(MayOpen(t, type(u"ge_personrelation"), kUserSome));
  // Code 15: factor 5 without factor 2.
  EXPECT_FALSE(MayOpen(t, type(u"ge_building"), kUserSome));
  EXPECT_GT(Right(t, u"factor5", type(u"ge_building").contentid, kUserSome), 0);
  // Through the user's second role.
  EXPECT_TRUE(MayOpen(t, type(u"og_comaffairrecord"), kUserSome));
  // Code 4: open, but no factor 5.
  EXPECT_TRUE(MayOpen(t, type(u"ge_rpr"), kUserSome));
  EXPECT_EQ(Right(t, u"factor5", type(u"ge_rpr").contentid, kUserSome), 0);
}

}  // namespace
}  // namespace client
