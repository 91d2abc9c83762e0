// The whole `dorvex check` run on a seeded community against the floor of its own SQL.
//
// The system's run is what the command does: the record views loaded, sqlca connected, the
// client's frame and w_dorvex opened, the batch picker answered with the first batch, the check
// button clicked (relation reset, every item's count, marked and migrated records, person age
// marks, template and state counts, fixed rules, required columns and their saves, report,
// score, narrowing, the first item's drill-down page) and everything closed. The floor is every
// statement that run sent to SQLite, captured with their bound values by a trace of one run,
//
// replayed back to back through the raw C API: prepared where the run prepared them, kept and
// run again where the run's statement cache kept them, stepped to the end reading every column.
//
// Every side starts from a fresh copy of the seeded file (copied outside the timing), so each
// does the run's writes. A second floor replays the same statements with SQLite's default page
// cache and no map of the file, to show what those settings are worth. BENCH_RUNS (default 5)
// rounds, each starting with another side, as wall time and as the process's CPU time, each
// ratio taken run by run and given as median (range). Run by hand: bench_check [persons]
// [file] (default 100000 persons; the file is seeded when it does not exist); BENCH_CHECK_DUMP=FILE
// also writes the traced statements, and BENCH_FLOOR_PRAGMA="PRAGMA ..." runs on the floor's
// connection first, to try a setting there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/sql_floor.h"
#include "platform/client/schema.h"
#include "platform/client/seed.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/w_main.h"
#include "platform/client/views.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/checkrun/check_run.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/checkwindow/w_selectpc.h"

namespace {

const pb::Date kDay = pb::Date::FromYmd(2026, 6, 15);

using bench::Measure;
using bench::Refused;
using bench::Time;

// A copy with no log beside it: a -wal file left by an earlier connection would be read into
// the copy as if its changes were the file's.
void Fresh(const std::string& from, const std::string& to) {
  for (const char* log : {"-wal", "-shm", "-journal"}) std::filesystem::remove(to + log);
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// One run of the command's work on `file`; `trace` (when given) receives every statement sent.
// Returns the pass rate's text.
std::u16string RunCheck(const std::string& file, std::vector<bench::Statement>* trace) {
  pb::ui::ScopedRuntime rt;
  client::LoadRecordViews(pb::DwRegistry::Global());
  // Without its views the run checks nothing and would time an empty check as the real one.
  if (!client::MissingRecordViews(pb::DwRegistry::Global()).empty()) {
    std::fprintf(stderr, "the record views were not found (run the bench from its build tree)\n");
    std::exit(1);
  }
  client::ResetGlobals();
  if (!client::OpenClientDatabase(client::sqlca, file).empty()) std::exit(1);
  client::gl_userid = 1;
  client::gs_commno = u"320102001001";
  bench::StartTrace(pb::SqliteHandleOf(client::sqlca.backend()), trace);
  quality::InstallCheckWindow();
  client::w_main* frame = pb::ui::Open<client::w_main>().get();
  quality::w_dorvex* w = pb::ui::OpenSheet<quality::w_dorvex>(*frame).get();
  quality::QueueBatchChoice(1);
  w->cb_check->Click();
  const std::u16string rate = w->sle_degree->Text();
  pb::ui::Close(*frame);
  pb::ui::RunPostedUntilIdle();
  bench::StopTrace(pb::SqliteHandleOf(client::sqlca.backend()), trace != nullptr);
  client::sqlca.Disconnect();
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  const long long persons = argc > 1 ? std::atoll(argv[1]) : 100000;
  const std::string file = argc > 2 ? argv[2]
                                    : (std::filesystem::temp_directory_path() /
                                       ("bench_check_" + std::to_string(persons) + ".db"))
                                          .string();
  pb::SetToday(kDay);
  if (!std::filesystem::exists(file)) {
    client::CommunityOptions o;
    o.persons = persons;
    o.seed = 1;
    o.today = kDay;
    const client::SeedReport r = client::SeedDatabase(file, o);
    if (!r.error.empty()) {
      std::fprintf(stderr, "seed: %s\n", r.error.c_str());
      return 1;
    }
  }
  const std::string work = file + ".work";

  std::vector<bench::Statement> statements;
  Fresh(file, work);
  const std::u16string rate = RunCheck(work, &statements);
  // BENCH_CHECK_DUMP=FILE writes the traced statements, one a line, to see what the floor is.
  if (const char* dump = std::getenv("BENCH_CHECK_DUMP")) {
    if (std::FILE* f = std::fopen(dump, "w")) {
      for (const bench::Statement& s : statements)
        std::fprintf(f, "%s\n", bench::Describe(s).c_str());
      std::fclose(f);
    }
  }

  // The floor runs on a connection opened as the system opens its own (the page cache sized to
  // the file, the file read through a map); the default floor keeps SQLite's own settings (about
  // 2 MB of pages, no map): the two floors' ratio is what those settings are worth on this
  // machine, not an overhead of the system's.
  auto floor_run = [&](bool sqlite_defaults) {
    pb::Transaction floor_db;  // registers today(), f_getpersonage and round for the replay
    if (floor_db.Connect(work) != 0) std::exit(1);
    floor_db.Rollback();
    if (sqlite_defaults)
      sqlite3_exec(pb::SqliteHandleOf(floor_db.backend()),
                   "PRAGMA cache_size = -2000; PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
    else if (const char* pragma = std::getenv("BENCH_FLOOR_PRAGMA"))
      sqlite3_exec(pb::SqliteHandleOf(floor_db.backend()), pragma, nullptr, nullptr, nullptr);
    bench::RunFloor(pb::SqliteHandleOf(floor_db.backend()), statements, Refused::kSkip);
    floor_db.Disconnect();
  };
  const int runs = bench::Runs();
  Time system, floor, defaults;
  // Each round starts with another side, so that none always finds the machine's caches as the
  // same other side left them.
  for (int i = 0; i < runs; ++i) {
    for (int k = 0; k < 3; ++k) {
      Fresh(file, work);
      switch ((i + k) % 3) {
        case 0: Measure(system, [&] { RunCheck(work, nullptr); }); break;
        case 1: Measure(floor, [&] { floor_run(false); }); break;
        default: Measure(defaults, [&] { floor_run(true); }); break;
      }
    }
  }
  for (const char* end : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(work + end);

  std::printf("check run, %lld persons (%.1f MB), %s, pass rate %s, %d runs\n", persons,
              double(std::filesystem::file_size(file)) / 1e6, bench::Summary(statements).c_str(),
              std::string(rate.begin(), rate.end()).c_str(), runs);
  bench::PrintTimes("dorvex check work", system);
  bench::PrintTimes("raw SQL floor", floor);
  bench::PrintTimes("floor, SQLite defaults", defaults);
  bench::PrintRatio("work / floor", system, floor, "<= 1.1");
  std::printf("the settings' gain (the floor with SQLite's defaults / the floor), no goal:\n");
  bench::PrintRatio("default floor / floor", defaults, floor, "none");
  return 0;
}
