// The client schema against the statements the library sends: every text is run unchanged on a
// seeded database and must prepare and run. Texts built by the library at run time (the count
// statements, the rewritten record-view SELECTs) are built here the way the library builds
// them, from the record views' own SELECTs.
#include "platform/client/schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/client/record_types.h"
#include "platform/client/test_community.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace client {
namespace {

using testing::Count;
using testing::Scratch;

std::string U8(std::u16string_view s) { return pb::Utf16ToUtf8(s); }

// Statements that run as they stand: the person age marks, the statistics counts, the
// relation reset and the rights statements with their literal zeros.
const char16_t* const kFixedStatements[] = {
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
    u"update tc_ge_personinfo set issave =4 where issave =0 and Polity ='03' and ( f_getpersonage "
    u"( today ( ) , birthdate ) < 14 or f_getpersonage ( today ( ) , birthdate ) >= 28 ) ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and ( Polity ='01' or Polity ='02' or "
    u"( Polity >= '04' and Polity <= '11' ) ) and f_getpersonage ( today ( ) , birthdate ) < 18 ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and militarytype ='4' and ( "
    u"f_getpersonage ( today ( ) , birthdate ) < 12 or f_getpersonage ( today ( ) , birthdate ) > "
    u"65 ) ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and militarytype ='2' and ( "
    u"f_getpersonage ( today ( ) , birthdate ) < 18 or f_getpersonage ( today ( ) , birthdate ) > "
    u"35 ) ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and militarytype ='3' and ( "
    u"f_getpersonage ( today ( ) , birthdate ) < 18 or f_getpersonage ( today ( ) , birthdate ) > "
    u"55 ) ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and militarytype ='1' and "
    u"f_getpersonage ( today ( ) , birthdate ) < 12 ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and personkind ='37' and "
    u"f_getpersonage ( today ( ) , birthdate ) < 18 ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and personkind < '27' and "
    u"f_getpersonage ( today ( ) , birthdate ) < 16 ",
    u"update tc_ge_personinfo set issave =4 where issave =0 and personkind ='80' and ( ( "
    u"f_getpersonage ( today ( ) , birthdate ) < 45 and sex ='2' ) or ( f_getpersonage ( today ( ) "
    u", birthdate ) < 50 and sex ='1' ) ) ",
    u"update tc_ge_personrelation set issave =0 where issave <> 0",
};

const char16_t* const kCounts[] = {
    u"select count ( *) from tc_ge_rpr where hostname is null or trim ( hostname ) =''",
    u"select count ( *) from tc_ge_personinfo where idcardtype ='01' and idcard like '%*%'",
    u"select count ( *) from tc_ge_personinfo where idcardtype ='01' and ( idcard is null or trim "
    u"( idcard ) ='' )",
    u"select count ( *) from tc_ge_personinfo where personname is null or trim ( personname ) =''",
    u"select count ( *) from tc_ge_personinfo where sex is null or trim ( sex ) =''",
    u"select count ( *) from tc_ds_voterecord where falldue ='06'",
    u"Select Count ( *) FROM TS_UserRole , TS_RoleUserRight WHERE ( TS_UserRole.RoleID "
    u"=TS_RoleUserRight.RoleID ) and ( TS_RoleUserRight.RelaID =0 ) and ( TS_UserRole.UserID =0 ) "
    u"and ( mod ( TS_RoleUserRight.RightCode , 2 ) =0 ) ",
    u"Select Count ( *) FROM TS_UserRole , TS_RoleUserRight WHERE ( TS_UserRole.RoleID "
    u"=TS_RoleUserRight.RoleID ) and ( TS_RoleUserRight.ContentID =0 ) and ( TS_UserRole.UserID =0 "
    u") and ( mod ( TS_RoleUserRight.RightCode , 2 ) =0 and TS_RoleUserRight.RelaID is Null ) ",
    u"Select Count ( *) FROM TS_UserRole , TS_RoleUserRight WHERE ( TS_UserRole.RoleID "
    u"=TS_RoleUserRight.RoleID ) and ( TS_RoleUserRight.ContentID =0 ) and ( TS_UserRole.UserID =0 "
    u") and ( mod ( TS_RoleUserRight.RightCode , 5 ) =0 ) ",
};

TEST(SchemaStatements, FixedTextsRunUnchanged) {
  Scratch db;
  for (const char16_t* sql : kFixedStatements) {
    const int rc = db.t().Execute(sql);
    EXPECT_TRUE(rc == 0 || rc == 100) << U8(sql) << ": " << U8(db.t().SQLErrText);
  }
  for (const char16_t* sql : kCounts)
    EXPECT_GE(Count(db.t(), sql), 0) << U8(sql) << ": " << U8(db.t().SQLErrText);
  EXPECT_EQ(db.t().Commit(), 0);
}

TEST(SchemaStatements, StatisticsCountsFindTheSeededFaults) {
  Scratch db;
  for (int i = 0; i < 5; ++i) EXPECT_GT(Count(db.t(), kCounts[i]), 0) << U8(kCounts[i]);
  EXPECT_GT(Count(db.t(), kCounts[5]), 0) << "the sixth term's election is present";
}

TEST(SchemaStatements, QualityScoreWithHostVariables) {
  Scratch db;
  pb::Transaction& t = db.t();
  const pb::Value comm = pb::Value::Text(std::u16string(kCommNo));
  pb::Value n = pb::Value::Null(pb::Kind::Long);
  pb::Value* into[] = {&n};
  const pb::Value by_comm[] = {comm};
  ASSERT_EQ(t.SelectInto(u"Select count ( *) From TS_DataQuality Where CommNo = :gs_commno",
                         by_comm, into),
            0)
      << U8(t.SQLErrText);
  EXPECT_EQ(n.long_value(), 0);
  const pb::Value insert[] = {comm, pb::Value::Long(1), pb::Value::Long(3)};
  ASSERT_EQ(t.Execute(u"Insert Into TS_DataQuality ( CommNo , GainScore ) Values ( :gs_commno , "
                      u"Round ( 100 - :ll_error *100 / :ll_all , 2 ) )",
                      insert),
            0)
      << U8(t.SQLErrText);
  const pb::Value update[] = {pb::Value::Long(1), pb::Value::Long(32), comm};
  ASSERT_EQ(t.Execute(u"update TS_DataQuality Set GainScore = Round ( 100 - :ll_error *100 / "
                      u":ll_all , 2 ) Where CommNo = :gs_commno",
                      update),
            0)
      << U8(t.SQLErrText);
  EXPECT_EQ(t.Commit(), 0);
}

TEST(SchemaStatements, RightsStatementsWithBoundValues) {
  Scratch db;
  std::u16string sql(kCounts[6]);
  // The zeros after "RelaID =" and "UserID =" are where the item and the user are bound.
  sql.replace(sql.find(u"RelaID =0"), 9, u"RelaID =?");
  sql.replace(sql.find(u"UserID =0"), 9, u"UserID =?");
  pb::Value n = pb::Value::Null(pb::Kind::Long);
  pb::Value* into[] = {&n};
  const pb::Value args[] = {pb::Value::Long(101), pb::Value::Long(1)};
  ASSERT_EQ(db.t().SelectInto(sql, args, into), 0) << U8(db.t().SQLErrText);
  EXPECT_EQ(n.long_value(), 1);
}

TEST(SchemaStatements, TemplateAndBatchQueries) {
  Scratch db;
  EXPECT_EQ(Count(db.t(),
                  u"SELECT count(*) FROM (SELECT DISTINCT ts_changelessquery.isshow FROM "
                  u"ts_changelessquery WHERE isshow is not null and isshow >0)"),
            2);
  const pb::Value args[] = {pb::Value::Long(1), pb::Value::Text(u"d_ge_personinfo")};
  auto q = db.t().OpenQuery(
      u"SELECT ts_changelessquery.orderno, ts_changelessquery.queryname, "
      u"ts_changelessquery.querycomment, ts_changelessquery.tablename, "
      u"ts_changelessquery.querycondition, ts_changelessquery.isshow, ts_changelessquery.commno "
      u"FROM ts_changelessquery WHERE ts_changelessquery.isshow = :al_pc AND "
      u"ts_changelessquery.tablename = :as_tablename",
      args);
  ASSERT_TRUE(q) << U8(db.t().SQLErrText);
  int rows = 0;
  while (q->Step() == pb::StepResult::Row) ++rows;
  EXPECT_EQ(rows, 2);
}

// The SELECT of a record view with `condition` spliced in the escaped way (" where " before the
// first " group by " / " order by ", else at the end, and the closing parenthesis).
std::u16string Spliced(std::u16string sql, const std::u16string& condition) {
  std::u16string lower = pb::Utf8ToUtf16(U8(sql));
  for (auto& c : lower) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
  std::size_t w = lower.rfind(u"where ");
  if (w != std::u16string::npos) {
    sql.insert(w + 6, condition + u" ) and ( ");
  } else {
    std::size_t p = lower.find(u" group by ");
    if (p == std::u16string::npos) p = lower.find(u" order by ");
    if (p == std::u16string::npos)
      sql += u" where " + condition;
    else
      sql.insert(p, u" where " + condition);
  }
  lower = sql;
  for (auto& c : lower) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
  std::size_t q = lower.find(u" group by ");
  if (q == std::u16string::npos) q = lower.find(u" order by ");
  if (q == std::u16string::npos)
    sql += u" ) ";
  else
    sql.insert(q + 1, u") ");
  return sql;
}

// Rows a SELECT gives, -1 when it does not run.
long Rows(pb::Transaction& t, const std::u16string& sql) {
  auto q = t.OpenQuery(sql);
  if (!q) return -1;
  long n = 0;
  for (;;) {
    pb::StepResult r = q->Step();
    if (r == pb::StepResult::Error) return -1;
    if (r == pb::StepResult::Done) return n;
    ++n;
  }
}

TEST(SchemaStatements, RecordViewSelectsTakeEveryCondition) {
  Scratch db;
  pb::DwEngine e(&testing::Views());
  for (const RecordType& type : RecordTypes()) {
    for (const std::u16string& view : {ListViewOf(type), FormViewOf(type)}) {
      ASSERT_EQ(e.SetDataObject(view), 1) << U8(view);
      const std::u16string select = e.GetSQLSelect();
      const std::u16string table = e.Describe(u"DataWindow.Table.UpdateTable");
      std::u16string lower = select;
      for (auto& c : lower) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
      // The record count: "SELECT count(*) " and the statement from its last "from ".
      const std::u16string count = u"SELECT count(*) " + select.substr(lower.rfind(u"from "));
      EXPECT_EQ(Count(db.t(), count), Count(db.t(), u"SELECT count(*) FROM " + table)) << U8(count);
      const std::u16string f = table + u".issave";
      const std::u16string conditions[] = {
          u"(( " + f + u"=4 or " + f + u"=3) ",                // marked and migrated
          u"( " + f + u" in ( 1,2,3 ) ",                       // pending
          u" ( " + f + u" in ( 0,8 ) and  transactinfo = 2 ",  // reminder
      };
      for (const std::u16string& c : conditions) {
        if (c.find(u"transactinfo") != std::u16string::npos &&
            e.Describe(u"transactinfo.id") == u"!")
          continue;
        const std::u16string sql = Spliced(select, c);
        EXPECT_GE(Rows(db.t(), sql), 0) << U8(sql) << ": " << U8(db.t().SQLErrText);
      }
      // The temporarily saved count, plain form: " WHERE (t.issave=1)" before any ORDER BY.
      std::u16string plain = select;
      const std::size_t o = lower.find(u" order by");
      const std::u16string clause = u" WHERE (" + f + u"=1)";
      if (o == std::u16string::npos)
        plain += clause;
      else
        plain.insert(o, clause);
      EXPECT_GT(Rows(db.t(), plain), 0) << U8(plain);
    }
  }
}

TEST(SchemaStatements, DeadlineConditionsOfTheReminderAndTheScan) {
  Scratch db;
  struct Case {
    const char16_t* table;
    std::u16string condition;
  };
  const std::u16string n = u"7";
  const Case cases[] = {
      {u"tc_sv_mlprecheck",
       u" nextcensordate  <= relativedate(today() , " + n + u")  and nextcensordate > today() "},
      {u"tc_og_pubaffairrecord",
       u" transactinfo = 2 and acceptdate + promisedatelimit  - today() <=  " + n},
      {u"tc_sv_mlprecheck",
       u" nextcensordate - today()  <= " + n + u"  and nextcensordate - today()  >0 "},
      {u"tc_og_comaffairrecord", u" transactinfo = 2 "},
      {u"tc_ds_suggestionrecord", u" transactinfo = 2 "},
      {u"tc_ds_receptrecord", u" transactinfo = 2 "},
      {u"tc_og_rightrecord", u" transactinfo = 2 "},
  };
  for (const Case& c : cases) {
    const std::u16string sql = u"SELECT count(*) FROM " + std::u16string(c.table) + u" WHERE ( " +
                               c.table + u".issave in ( 0,8 ) and " + c.condition + u" )";
    EXPECT_GT(Count(db.t(), sql), 0) << U8(sql) << ": " << U8(db.t().SQLErrText);
  }
}

// transactinfo and issave are numbers to SQL and one-character texts to the views.
TEST(SchemaTypes, StatesAreNumbersInSqlAndTextsInViews) {
  Scratch db;
  pb::Transaction& t = db.t();
  const long long open =
      Count(t, u"SELECT count(*) FROM tc_og_comaffairrecord WHERE transactinfo = 2");
  EXPECT_GT(open, 0);
  EXPECT_EQ(Count(t,
                  u"SELECT count(*) FROM tc_og_comaffairrecord WHERE typeof(transactinfo) <> "
                  u"'integer' OR typeof(issave) <> 'integer'"),
            0);
  pb::DwEngine e(&testing::Views());
  ASSERT_EQ(e.SetDataObject(u"d_og_comaffairrecord"), 1);
  ASSERT_EQ(e.SetTransObject(&t), 1);
  ASSERT_GT(e.Retrieve(), 0) << U8(t.SQLErrText);
  ASSERT_EQ(e.SetFilter(u"transactinfo = '2'"), 1);
  ASSERT_EQ(e.Filter(), 1);
  EXPECT_EQ(e.RowCount(), open);
  // A mark written as the text "4" is stored as the number 4.
  ASSERT_EQ(e.SetItem(1, u"issave", pb::Value::Text(u"4")), 1);
  const pb::Value key = e.GetItem(1, u"affairid");
  ASSERT_EQ(e.Update(), 1) << U8(t.SQLErrText);
  EXPECT_EQ(Count(t,
                  u"SELECT count(*) FROM tc_og_comaffairrecord WHERE issave = 4 AND typeof(issave) "
                  u"= 'integer' AND affairid = " +
                      pb::Utf8ToUtf16(std::to_string(key.long_value()))),
            1);
}

TEST(SchemaTypes, CodesCompareAsTexts) {
  Scratch db;
  pb::Transaction& t = db.t();
  EXPECT_EQ(Count(t,
                  u"SELECT count(*) FROM tc_ge_personinfo WHERE typeof(edulevel) = 'integer' OR "
                  u"typeof(Polity) = 'integer'"),
            0);
  EXPECT_EQ(Count(t, u"SELECT 'A0' > '80'"), 1);
  EXPECT_EQ(Count(t, u"SELECT count(*) FROM tc_ge_personinfo WHERE Polity = '04' AND Polity = 4"),
            0);
}

}  // namespace
}  // namespace client
