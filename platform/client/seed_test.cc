// The demo community generator: deterministic output, safe file handling, and the faults, states
// and due affairs that the check and the reminder are meant to find.
#include "platform/client/seed.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/client/record_types.h"
#include "platform/client/schema.h"
#include "platform/client/test_community.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace client {
namespace {

namespace fs = std::filesystem;
using testing::Count;
using testing::Scratch;
using testing::TempDir;

std::string U8(std::u16string_view s) { return pb::Utf16ToUtf8(s); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CommunityOptions Small(std::uint64_t seed = 3) {
  CommunityOptions o;
  o.persons = 400;
  o.seed = seed;
  o.today = testing::Day();
  return o;
}

// Files in `dir` other than the ones named (temporary files left behind show up here).
int OtherFiles(const std::string& dir, std::initializer_list<std::string> known) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    bool seen = false;
    for (const std::string& k : known) seen = seen || entry.path().filename() == k;
    n += !seen;
  }
  return n;
}

std::string FreshDir(const std::string& name) {
  const std::string dir = TempDir() + "/" + name;
  fs::remove_all(dir);
  fs::create_directory(dir);
  return dir;
}

TEST(Seed, SameArgumentsGiveTheSameFile) {
  const std::string dir = FreshDir("same");
  ASSERT_EQ(SeedDatabase(dir + "/a.db", Small()).error, "");
  ASSERT_EQ(SeedDatabase(dir + "/b.db", Small()).error, "");
  ASSERT_EQ(SeedDatabase(dir + "/c.db", Small(4)).error, "");
  EXPECT_EQ(Slurp(dir + "/a.db"), Slurp(dir + "/b.db"));
  EXPECT_NE(Slurp(dir + "/a.db"), Slurp(dir + "/c.db"));
  EXPECT_EQ(OtherFiles(dir, {"a.db", "b.db", "c.db"}), 0);
}

TEST(Seed, ReplacesOnlyItsOwnDatabases) {
  const std::string dir = FreshDir("replace");
  const std::string ours = dir + "/ours.db";
  ASSERT_EQ(SeedDatabase(ours, Small(1)).error, "");
  const SeedReport again = SeedDatabase(ours, Small(2));
  EXPECT_EQ(again.error, "");
  EXPECT_TRUE(again.replaced);

  struct Foreign {
    const char* name;
    std::string content;
  };
  std::string foreign_db;
  {
    // A SQLite database of someone else: valid header, no application id of ours.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/foreign.db").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t (a); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    foreign_db = Slurp(dir + "/foreign.db");
  }
  const Foreign files[] = {
      {"notes.txt", "not a database\n"}, {"empty.db", ""}, {"foreign.db", foreign_db}};
  for (const Foreign& f : files) {
    const std::string path = dir + "/" + f.name;
    if (f.content != foreign_db) std::ofstream(path, std::ios::binary) << f.content;
    const SeedReport r = SeedDatabase(path, Small());
    EXPECT_NE(r.error.find("refusing to overwrite"), std::string::npos)
        << f.name << ": " << r.error;
    EXPECT_EQ(Slurp(path), f.content) << f.name;
  }
  if (::geteuid() != 0) {  // root may write anything
    fs::permissions(ours, fs::perms::owner_read);
    EXPECT_NE(SeedDatabase(ours, Small(1)).error.find("cannot write"), std::string::npos);
    fs::permissions(ours, fs::perms::owner_read | fs::perms::owner_write);
  }
  fs::create_directory(dir + "/adir");
  EXPECT_NE(SeedDatabase(dir + "/adir", Small()).error, "");
  EXPECT_EQ(OtherFiles(dir, {"ours.db", "notes.txt", "empty.db", "foreign.db", "adir"}), 0);
}

// A clerk's program that died with the database open leaves its write-ahead log beside the file.
// The new file must not be read through that log: it belongs to the file it replaces.
TEST(Seed, ReplacingIgnoresTheOldFilesLeftoverLog) {
  const std::string dir = FreshDir("leftover");
  const std::string path = dir + "/ours.db";
  ASSERT_EQ(SeedDatabase(path, Small(1)).error, "");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                           "UPDATE tc_ge_personinfo SET personname = 'from the old log';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // What the log holds while the program runs, kept as it would stay after a crash.
    fs::copy_file(path + "-wal", dir + "/saved-wal");
    sqlite3_close(db);
    fs::rename(dir + "/saved-wal", path + "-wal");
  }
  ASSERT_EQ(SeedDatabase(path, Small(2)).error, "");
  pb::Transaction t;
  ASSERT_EQ(OpenClientDatabase(t, path), "");
  pb::Value check = pb::Value::Null(pb::Kind::Text);
  pb::Value* targets[] = {&check};
  ASSERT_EQ(t.SelectInto(u"PRAGMA quick_check", {}, targets), 0) << U8(t.SQLErrText);
  EXPECT_EQ(check, pb::Value::Text(u"ok"));
  EXPECT_EQ(Count(t, u"SELECT count(*) FROM tc_ge_personinfo WHERE personname = 'from the old log'"),
            0);
}

TEST(Seed, MissingOrUnwritableDirectoryLeavesNothing) {
  const std::string dir = FreshDir("nowhere");
  const SeedReport r = SeedDatabase(dir + "/no/such/dir/demo.db", Small());
  EXPECT_NE(r.error.find("No such file or directory"), std::string::npos) << r.error;
  EXPECT_FALSE(fs::exists(dir + "/no"));
  if (::geteuid() != 0) {  // root writes anywhere
    fs::create_directory(dir + "/locked");
    fs::permissions(dir + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NE(SeedDatabase(dir + "/locked/demo.db", Small()).error, "");
    fs::permissions(dir + "/locked", fs::perms::owner_all);
    EXPECT_EQ(OtherFiles(dir + "/locked", {}), 0);
  }
}

TEST(ClientDatabase, OpensOnlyItsOwnReadableDatabases) {
  const std::string dir = FreshDir("open");
  pb::Transaction t;
  EXPECT_NE(OpenClientDatabase(t, dir + "/missing.db").find("no such file"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir + "/missing.db"));
  std::ofstream(dir + "/text.db") << "hello";
  EXPECT_NE(OpenClientDatabase(t, dir + "/text.db").find("not a SQLite database"),
            std::string::npos);
  EXPECT_NE(OpenClientDatabase(t, dir).find("not a regular file"), std::string::npos);
  EXPECT_FALSE(t.IsConnected());

  // Our header in front of a damaged body: refused once the schema does not answer.
  std::string good = Slurp(testing::SeededPath());
  std::ofstream(dir + "/damaged.db", std::ios::binary)
      << good.substr(0, 4096) + std::string(8192, '\x5a');
  EXPECT_NE(OpenClientDatabase(t, dir + "/damaged.db"), "");
  EXPECT_FALSE(t.IsConnected());

  EXPECT_EQ(OpenClientDatabase(t, testing::SeededPath()), "");
  EXPECT_TRUE(t.IsConnected());
  EXPECT_FALSE(t.InTransaction());
}

// The fixed rules of the check, as the check applies them to the form views.
struct Rule {
  const char16_t* key;
  const char16_t* filter;
};
constexpr Rule kRules[] = {
    {u"ge_houseinfo", u"(isrent = '1') and isnull(personname)"},
    {u"ge_houseinfo", u"(isrent = '1') and isnull(contactphone)"},
    {u"ge_personinfo",
     u"(marriagetype = '2' or marriagetype = '3' or marriagetype = '4') and (age<18)"},
    {u"ge_personinfo",
     u"((edulevel < '80') and (age<=6)) or ((edulevel = 'A0') and (age>6)) or ((edulevel < '20') "
     u"and (age<=10))"},
    {u"ge_personinfo", u"(not isnull(suit)) and (suit <>'99') and (age<=14)"},
    {u"ge_personinfo",
     u"((Polity = '03') and (age<14 or age>=28)) or ((Polity = '01' or Polity = '02' or ( Polity "
     u">= '04' and Polity <= '11' )) and age<18)"},
    {u"ge_personinfo",
     u"((militarytype = '4') and (age<12 or age >65)) or ((militarytype = '2') and (age<18 or age "
     u">35)) or ((militarytype = '3') and (age<18 or age >55)) or ((militarytype = '1') and "
     u"(age<12))"},
    {u"ge_personinfo",
     u"((personkind='37') and (age<18)) or ((personkind<'27') and (age<16)) or ((personkind='80') "
     u"and ((age<45 and sex ='2') or (age<50 and sex ='1')))"},
    {u"og_company", u"(ispartyorg = '1') and isnull(partycontactman)"},
    {u"og_companyequip", u"(usearea = 0)"},
    {u"ds_suggestionpath", u"(principalcount = 0)"},
    {u"ds_candidater", u"(formeridentity = '01') and isnull(havevisadate)"},
    {u"pe_twonewpartyorg", u"(orgmembernum = 0)"},
    {u"pe_twonewpartyorg", u"(partymembernum = 0)"},
    {u"sv_mlpfamilyinfo", u"(ministermoney = 0)"},
    {u"sv_mlpfamilyinfo", u"(ministerdate = 0)"},
    {u"sv_mlpfamilymember", u"(isprotect = '1') and (standardpropo=0)"},
    {u"sv_mlpfamilymember", u"(isprotect = '1') and (ministermoney=0)"},
    {u"sv_mlpfamilymember", u"(isprotect = '1') and (ministerdate=0)"},
    {u"sv_hchelprecord", u"(givehelpmoney=0) and isnull(givehelpthing) and isnull(servicecontent)"},
    {u"sv_societytreatment", u"(treatmentmoney=0) and isnull(treatmentthing)"},
    {u"sv_eldtroubleelder", u"(ministermoney=0) and isnull(ministerthing)"},
};

class SeededViews : public ::testing::Test {
 protected:
  // Rows of the form view of `key` that meet `filter`, over all rows and over those in state 4
  // or 3 (the records the check tests).
  std::pair<long, long> Matches(std::u16string_view key, std::u16string_view filter_text) {
    const std::u16string filter(filter_text);
    pb::DwEngine e(&testing::Views());
    EXPECT_EQ(e.SetDataObject(u"d_" + std::u16string(key) + u"_f"), 1);
    e.SetTransObject(&db_.t());
    const long all = e.Retrieve();
    EXPECT_GT(all, 0) << U8(db_.t().SQLErrText);
    EXPECT_EQ(e.SetFilter(filter), 1) << U8(filter);
    e.Filter();
    const long everywhere = e.RowCount();
    e.SetFilter(u"(issave = '4' or issave = '3') and (" + filter + u")");
    e.Filter();
    return {everywhere, e.RowCount()};
  }
  Scratch db_;
};

TEST_F(SeededViews, EveryFixedRuleHasFaultsAmongTheCheckedRecords) {
  for (const Rule& r : kRules) {
    const auto [all, checked] = Matches(r.key, r.filter);
    EXPECT_GT(checked, 0) << U8(r.key) << ": " << U8(r.filter);
    // Faulty, not broken: most records keep to the rule.
    EXPECT_LT(all * 4, Count(db_.t(), u"SELECT count(*) FROM tc_" + std::u16string(r.key)))
        << U8(r.filter);
  }
}

TEST_F(SeededViews, EveryRequiredColumnIsLeftEmptySomewhere) {
  pb::DwEngine e(&testing::Views());
  int required = 0;
  for (const RecordType& type : RecordTypes()) {
    ASSERT_EQ(e.SetDataObject(FormViewOf(type)), 1);
    const int columns = std::stoi(U8(e.Describe(u"Datawindow.Column.Count")));
    for (int i = 1; i <= columns; ++i) {
      const std::u16string n = pb::Utf8ToUtf16(std::to_string(i));
      const std::u16string tag = e.Describe(u"#" + n + u".tag");
      if (tag != u"1" && tag != u"9") continue;
      ++required;
      const std::u16string name = e.Describe(u"#" + n + u".name");
      std::u16string type_text = e.Describe(u"#" + n + u".ColType");
      const bool text = type_text.substr(0, 4) == u"char";
      const std::u16string filter =
          text ? u"isnull(" + name + u") or trim(" + name + u")=''" : u"isnull(" + name + u")";
      EXPECT_GT(Matches(type.key, filter).second, 0) << U8(type.key) << "." << U8(name);
    }
  }
  EXPECT_GE(required, int(RecordTypes().size()));
}

TEST_F(SeededViews, EveryRecordStateOccurs) {
  for (const RecordType& type : RecordTypes()) {
    const std::u16string table = TableOf(type);
    const bool affairs =
        Count(db_.t(), u"SELECT count(*) FROM pragma_table_info('" + table +
                           u"') WHERE name = 'transactinfo' OR name = 'nextcensordate'") > 0;
    for (int state : {0, 1, 2, 3, 4, 8}) {
      if (state == 8 && !affairs) continue;
      EXPECT_GT(Count(db_.t(), u"SELECT count(*) FROM " + table + u" WHERE issave = " +
                                   pb::Utf8ToUtf16(std::to_string(state))),
                0)
          << U8(table) << " state " << state;
    }
    // Most records are formally saved.
    EXPECT_GT(Count(db_.t(), u"SELECT count(*) * 2 > (SELECT count(*) FROM " + table + u") FROM " +
                                 table + u" WHERE issave = 0"),
              0)
        << U8(table);
  }
}

TEST_F(SeededViews, EveryTemplateConditionMeetsRecords) {
  auto q = db_.t().OpenQuery(
      u"SELECT tablename, querycondition FROM ts_changelessquery WHERE isshow > 0 AND "
      u"querycondition <> ''");
  ASSERT_TRUE(q);
  std::vector<std::pair<std::u16string, std::u16string>> templates;
  while (q->Step() == pb::StepResult::Row)
    templates.emplace_back(q->Column(0, pb::Kind::Text)->text(),
                           q->Column(1, pb::Kind::Text)->text());
  q.reset();
  ASSERT_GE(templates.size(), 8u);
  for (const auto& [view, condition] : templates) {
    const std::u16string table = u"tc_" + view.substr(2);
    EXPECT_GT(Count(db_.t(), u"SELECT count(*) FROM " + table + u" WHERE " + condition), 0)
        << U8(condition);
  }
}

TEST_F(SeededViews, PersonAgeIsTheDatabaseAge) {
  pb::DwEngine e(&testing::Views());
  ASSERT_EQ(e.SetDataObject(u"d_ge_personinfo_f"), 1);
  e.SetTransObject(&db_.t());
  ASSERT_EQ(e.Retrieve(), testing::kPersons);
  std::map<long, int> db_age;
  auto q = db_.t().OpenQuery(
      u"SELECT personid, f_getpersonage ( today ( ) , birthdate ) FROM tc_ge_personinfo");
  ASSERT_TRUE(q);
  while (q->Step() == pb::StepResult::Row) {
    auto age = q->Column(1, pb::Kind::Long);
    db_age[q->Column(0, pb::Kind::Long)->long_value()] = age->is_null() ? -1 : age->long_value();
  }
  int nulls = 0;
  for (long row = 1; row <= e.RowCount(); ++row) {
    const pb::Value age = e.GetItemNumber(row, u"age");
    const long id = e.GetItemLong(row, u"personid").long_value();
    if (age.is_null()) {
      ++nulls;
      EXPECT_EQ(db_age[id], -1);
    } else {
      EXPECT_EQ(int(age.number()), db_age[id]) << "person " << id;
    }
  }
  EXPECT_GT(nulls, 0) << "some persons have no date of birth";
}

TEST_F(SeededViews, AgeMarksFindFormallySavedPersons) {
  const long long before =
      Count(db_.t(), u"SELECT count(*) FROM tc_ge_personinfo WHERE issave = 4");
  ASSERT_EQ(db_.t().Execute(u"update tc_ge_personinfo set issave =4 where issave =0 and "
                            u"f_getpersonage ( today ( ) , birthdate ) > 6 and edulevel ='A0' "),
            0);
  const long long after = Count(db_.t(), u"SELECT count(*) FROM tc_ge_personinfo WHERE issave = 4");
  EXPECT_GT(after, before);
  EXPECT_LT(after - before, testing::kPersons / 20);
}

TEST_F(SeededViews, AffairsFallDueAroundToday) {
  pb::Transaction& t = db_.t();
  // Due for review within a week, counted as the reminder counts (states 0 and 8).
  EXPECT_GT(Count(t,
                  u"SELECT count(*) FROM tc_sv_mlprecheck WHERE issave in ( 0,8 ) and "
                  u"nextcensordate <= relativedate(today(), 7) and nextcensordate > today()"),
            0);
  EXPECT_GT(Count(t,
                  u"SELECT count(*) FROM tc_sv_mlprecheck WHERE issave in ( 0,8 ) and "
                  u"nextcensordate = today()"),
            0);
  EXPECT_GT(Count(t,
                  u"SELECT count(*) FROM tc_sv_mlprecheck WHERE issave in ( 0,8 ) and "
                  u"nextcensordate = relativedate(today(), 7)"),
            0);
  // Open residents' affairs past and near their promised date.
  EXPECT_GT(Count(t,
                  u"SELECT count(*) FROM tc_og_pubaffairrecord WHERE issave in ( 0,8 ) and "
                  u"transactinfo = 2 and acceptdate + promisedatelimit - today() < 0"),
            0);
  EXPECT_GT(Count(t,
                  u"SELECT count(*) FROM tc_og_pubaffairrecord WHERE issave in ( 0,8 ) and "
                  u"transactinfo = 2 and acceptdate + promisedatelimit - today() between 0 and 7"),
            0);
  // And affairs that are not due: handled, or far ahead.
  EXPECT_GT(Count(t, u"SELECT count(*) FROM tc_og_pubaffairrecord WHERE transactinfo <> 2"), 0);
  EXPECT_GT(Count(t,
                  u"SELECT count(*) FROM tc_og_pubaffairrecord WHERE transactinfo = 2 and "
                  u"acceptdate + promisedatelimit - today() > 7"),
            0);
}

TEST_F(SeededViews, HouseholdsRelationsAndElectionsFollowThePersons) {
  pb::Transaction& t = db_.t();
  EXPECT_EQ(Count(t,
                  u"SELECT count(*) FROM tc_ge_personinfo WHERE rprid NOT IN (SELECT rprid FROM "
                  u"tc_ge_rpr)"),
            0);
  EXPECT_EQ(Count(t, u"SELECT count(*) FROM tc_ge_personrelation"), testing::kPersons);
  EXPECT_GT(Count(t, u"SELECT count(*) FROM tc_ge_personrelation WHERE issave <> 0"), 0);
  EXPECT_EQ(Count(t,
                  u"SELECT count(*) FROM tc_ds_voterecord v JOIN tc_ge_personinfo p ON p.personid "
                  u"= v.personid WHERE f_getpersonage(today(), p.birthdate) < 18"),
            0);
  const long long households = Count(t, u"SELECT count(*) FROM tc_ge_rpr");
  EXPECT_GT(households, testing::kPersons / 5);
  EXPECT_LT(households, testing::kPersons / 2);
}

}  // namespace
}  // namespace client
