// Tests of the rights test and the drill-down toolbar status over a small SQLite fixture of
// users, roles and rights rows.
#include "quality/common/rights.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/client/replaceall.h"
#include "quality/common/toolbar_status.h"

namespace quality {
namespace {

using pb::Value;

// The system's statement texts with their literal zeros; the library binds the two values in
// place of the zeros after "RelaID =" / "ContentID =" and "UserID =".
std::u16string Bound(std::u16string text) {
  for (const char16_t* mark : {u"RelaID =0", u"ContentID =0", u"UserID =0"}) {
    std::u16string m(mark);
    text = client::gf_replaceall(text, m, m.substr(0, m.size() - 1) + u"?");
  }
  return text;
}

TEST(RightsStatements, AreTheSystemsTextsWithBoundValues) {
  EXPECT_EQ(kRelationRightQuery,
            Bound(u"Select Count ( *) FROM TS_UserRole , TS_RoleUserRight WHERE ( "
                  u"TS_UserRole.RoleID =TS_RoleUserRight.RoleID ) and ( TS_RoleUserRight.RelaID "
                  u"=0 ) and ( TS_UserRole.UserID =0 ) and ( mod ( TS_RoleUserRight.RightCode , 2 "
                  u") =0 ) "));
  EXPECT_EQ(kContentRightQuery,
            Bound(u"Select Count ( *) FROM TS_UserRole , TS_RoleUserRight WHERE ( "
                  u"TS_UserRole.RoleID =TS_RoleUserRight.RoleID ) and ( "
                  u"TS_RoleUserRight.ContentID =0 ) and ( TS_UserRole.UserID =0 ) and ( mod ( "
                  u"TS_RoleUserRight.RightCode , 2 ) =0 and TS_RoleUserRight.RelaID is Null ) "));
  EXPECT_EQ(kFactor5RightQuery,
            Bound(u"Select Count ( *) FROM TS_UserRole , TS_RoleUserRight WHERE ( "
                  u"TS_UserRole.RoleID =TS_RoleUserRight.RoleID ) and ( "
                  u"TS_RoleUserRight.ContentID =0 ) and ( TS_UserRole.UserID =0 ) and ( mod ( "
                  u"TS_RoleUserRight.RightCode , 5 ) =0 ) "));
}

class RightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlca.Connect(":memory:"), 0);
    Run(u"CREATE TABLE TS_UserRole (RoleID INTEGER, UserID INTEGER)");
    Run(u"CREATE TABLE TS_RoleUserRight (RoleID INTEGER, ContentID INTEGER, RelaID INTEGER, "
        u"RightCode INTEGER)");
    // User 1: roles 10 and 11. User 2: role 20 with RightCode 0. User 3: role 30.
    // User 9: no role at all.
    Run(u"INSERT INTO TS_UserRole VALUES (10, 1), (11, 1), (20, 2), (30, 3)");
    Run(u"INSERT INTO TS_RoleUserRight VALUES "
        // Item 200 (menu row 100): role 10 only factor 3, role 11 factor 2 and 5 (10).
        u"(10, 100, 200, 3), (11, 100, 200, 10), "
        // Item 201: two roles each grant factor 2.
        u"(10, 101, 201, 2), (11, 101, 201, 4), "
        // Item 300 (isshow 1): a content row without RelaID grants it.
        u"(10, 300, NULL, 2), "
        // Item 301 (isshow 1): the content row has a RelaID, which does not count.
        u"(10, 301, 999, 2), "
        // Item 400: content row 400 with factor 15 (5 only) and 4 (2 only) for user 3.
        u"(30, 400, 400, 15), (30, 401, 401, 4), "
        // Role 20: RightCode 0 grants every factor.
        u"(20, 500, 500, 0)");
    ASSERT_EQ(sqlca.Commit(), 0);
    sqlite3_trace_v2(pb::SqliteHandleOf(sqlca.backend()), SQLITE_TRACE_STMT, &CountStatement,
                     &statements);
  }

  void Run(std::u16string_view sql) { ASSERT_EQ(sqlca.Execute(sql), 0); }

  // Counts the rights statements the database runs (the transaction's own BEGIN aside).
  static int CountStatement(unsigned, void* ctx, void*, void* sql) {
    if (std::string_view(static_cast<const char*>(sql)).starts_with("Select Count")) {
      ++*static_cast<int*>(ctx);
    }
    return 0;
  }

  pb::Transaction sqlca;
  int statements = 0;
};

TEST_F(RightsTest, CountsAddUpOverRoles) {
  EXPECT_EQ(RightsCount(sqlca, kRelationRightQuery, 200, 1), 1);
  EXPECT_EQ(RightsCount(sqlca, kRelationRightQuery, 201, 1), 2);
  EXPECT_EQ(RightsCount(sqlca, kFactor5RightQuery, 100, 1), 1);
}

TEST_F(RightsTest, OpeningRight) {
  struct Case {
    std::int32_t item;
    std::optional<std::int32_t> isshow;
    std::int32_t user;
    bool may_open;
    int statements;
  };
  const Case cases[] = {
      {200, 0, 1, true, 1},              // one of two roles grants factor 2
      {200, 1, 1, true, 1},              // already allowed: no second statement
      {300, 1, 1, true, 2},              // second chance through the content row
      {300, 0, 1, false, 1},             // isshow 0: the relation query alone decides
      {300, std::nullopt, 1, false, 1},  // an empty isshow is not 1
      {301, 1, 1, false, 2},             // content row with a RelaID does not count
      {500, 0, 2, true, 1},              // RightCode 0 grants factor 2
      {200, 1, 9, false, 2},             // no role: refused
      {400, 0, 3, false, 1},             // 15 does not grant factor 2
      {401, 0, 3, true, 1},              // 4 does
  };
  for (const Case& c : cases) {
    statements = 0;
    EXPECT_EQ(MayOpenItem(sqlca, c.item, c.isshow, c.user), c.may_open) << "item " << c.item;
    EXPECT_EQ(statements, c.statements) << "item " << c.item;
  }
}

TEST_F(RightsTest, ValuesOfTheItemRow) {
  EXPECT_EQ(ItemId(Value::Number(300.9)), 300);
  EXPECT_EQ(ItemId(Value::Null(pb::Kind::Number)), 0);
  EXPECT_EQ(IsShow(Value::Null(pb::Kind::Long)), std::nullopt);
  EXPECT_EQ(IsShow(Value::Long(1)), 1);
  EXPECT_TRUE(MayOpenItem(sqlca, ItemId(Value::Number(300)), IsShow(Value::Long(1)), 1));
  EXPECT_FALSE(MayOpenItem(sqlca, ItemId(Value::Number(300)), IsShow(Value::Null(pb::Kind::Long)), 1));
}

TEST_F(RightsTest, Factor5) {
  EXPECT_TRUE(HoldsFactor5(sqlca, 100, 1));   // 10 grants 5 (and 2)
  EXPECT_TRUE(HoldsFactor5(sqlca, 400, 3));   // 15 grants 5
  EXPECT_FALSE(HoldsFactor5(sqlca, 401, 3));  // 4 does not
  EXPECT_TRUE(HoldsFactor5(sqlca, 500, 2));   // 0 grants every factor
  EXPECT_FALSE(HoldsFactor5(sqlca, 100, 9));  // no role
}

TEST_F(RightsTest, NothingIsCached) {
  EXPECT_FALSE(MayOpenItem(sqlca, 600, 0, 1));
  Run(u"INSERT INTO TS_RoleUserRight VALUES (10, 100, 600, 2)");
  EXPECT_TRUE(MayOpenItem(sqlca, 600, 0, 1));
  statements = 0;
  EXPECT_TRUE(MayOpenItem(sqlca, 600, 0, 1));
  EXPECT_EQ(statements, 1);
}

TEST_F(RightsTest, FailingStatementCountsZero) {
  Run(u"DROP TABLE TS_RoleUserRight");
  EXPECT_EQ(RightsCount(sqlca, kRelationRightQuery, 200, 1), 0);
  EXPECT_FALSE(MayOpenItem(sqlca, 300, 1, 1));
  EXPECT_EQ(DrillDownToolbarStatus(sqlca, Value::Text(u"0000000000000"), 100, 1),
            Value::Text(u"0011100100000"));
  pb::Transaction unconnected;
  EXPECT_EQ(RightsCount(unconnected, kFactor5RightQuery, 100, 1), 0);
}

TEST_F(RightsTest, DrillDownToolbarStatus) {
  const Value zeros = Value::Text(u"0000000000000");
  // No right factor 5: position 4 turns on as well.
  EXPECT_EQ(DrillDownToolbarStatus(sqlca, zeros, 100, 9), Value::Text(u"0011100100000"));
  // The right through any role keeps position 4.
  EXPECT_EQ(DrillDownToolbarStatus(sqlca, zeros, 100, 1), Value::Text(u"0010100100000"));
  // A "1" at position 4 stays whatever the count.
  EXPECT_EQ(DrillDownToolbarStatus(sqlca, Value::Text(u"1111000011111"), 100, 9),
            Value::Text(u"1111100111111"));
  EXPECT_EQ(DrillDownToolbarStatus(sqlca, Value::Text(u"1111000011111"), 100, 1),
            Value::Text(u"1111100111111"));
}

TEST(AdjustToolbarStatus, ShortAndNullTexts) {
  struct Case {
    Value status;
    bool holds;
    Value want;
  };
  const Case cases[] = {
      {Value::Text(u"00000000"), false, Value::Text(u"00111001")},
      {Value::Text(u"00000000"), true, Value::Text(u"00101001")},
      // Positions beyond the end are left alone: the text never grows.
      {Value::Text(u"0000000"), false, Value::Text(u"0011100")},
      {Value::Text(u"0000"), false, Value::Text(u"0011")},
      {Value::Text(u"000"), false, Value::Text(u"001")},
      {Value::Text(u"00"), false, Value::Text(u"00")},
      {Value::Text(u""), false, Value::Text(u"")},
      // Position 4 holding something else than "0" is not touched.
      {Value::Text(u"000x0000"), false, Value::Text(u"001x1001")},
      {Value::Null(), false, Value::Null()},
  };
  for (const Case& c : cases) EXPECT_EQ(AdjustToolbarStatus(c.status, c.holds), c.want);
}

}  // namespace
}  // namespace quality
