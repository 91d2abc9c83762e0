// The pending scan of `dorvex pending` on a seeded community against the floor of its own SQL.
//
// The system's run is what the command does: the client session on the database (record views
// loaded, main frame opened), w_waitdeal opened, its check button clicked (relation reset, every
// item's pending selection, the state-8 marks and their saves, the categories, the first item's
// drill-down page) and everything closed. The floor is every statement that run sent to SQLite,
// captured with their bound values by a trace of one run, replayed back to back through the raw
// C API on a fresh connection, as the command opens one: prepared where the run prepared them,
// kept and run again where the run's statement cache kept them, stepped to the end reading every
// column.
//
// Each run is the first scan on a fresh copy of the seeded file, which writes the marks of the
// due affairs. BENCH_RUNS (default 5) rounds, every other one with the floor first, as wall time
// and as the process's CPU time, each ratio taken run by run and given as median (range). Run by
// hand: bench_pending [persons] [file] (default 100000 persons; the file is seeded when it does not
// exist).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/sql_floor.h"
#include "platform/client/seed.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/library/client_session.h"
#include "quality/pending/w_waitdeal.h"

namespace {

const pb::Date kDay = pb::Date::FromYmd(2026, 6, 15);

using bench::Measure;
using bench::Refused;
using bench::Time;

// One run of the command's work; `trace` (when given) receives every statement sent.
long long RunPending(const std::string& file, std::vector<bench::Statement>* trace) {
  pb::ui::ScopedRuntime rt;
  quality::ClientSessionOptions o;
  o.db = file;
  o.today = kDay;
  o.days = pb::Value::Text(u"7");
  const std::string error = quality::OpenClientSession(o);
  if (!error.empty()) {
    std::fprintf(stderr, "bench_pending: %s\n", error.c_str());
    std::exit(1);
  }
  bench::StartTrace(pb::SqliteHandleOf(client::sqlca.backend()), trace);
  pb::ui::Ref<quality::w_waitdeal> w =
      pb::ui::OpenSheet<quality::w_waitdeal>(*client::MainWindow());
  w->cb_check->Click();
  const long long total =
      std::stoll(std::string(w->sle_degree->Text().begin(), w->sle_degree->Text().end()));
  bench::StopTrace(pb::SqliteHandleOf(client::sqlca.backend()), trace != nullptr);
  quality::CloseClientSession();
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const long long persons = argc > 1 ? std::atoll(argv[1]) : 100000;
  const std::string file = argc > 2 ? argv[2]
                                    : (std::filesystem::temp_directory_path() /
                                       ("bench_pending_" + std::to_string(persons) + ".db"))
                                          .string();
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

  // Every run is the first on a fresh copy of the seeded file (copied outside the timing), which
  // writes the marks of the due affairs; the floor replays the traced first run's statements,
  // writes included, on a fresh copy as well.
  const std::string work = file + ".work";
  auto fresh = [&] {
    // No log beside the copy: an old -wal file would be read into it as the file's changes.
    for (const char* log : {"-wal", "-shm", "-journal"}) std::filesystem::remove(work + log);
    std::filesystem::copy_file(file, work, std::filesystem::copy_options::overwrite_existing);
  };
  std::vector<bench::Statement> statements;
  fresh();
  const long long total = RunPending(work, &statements);

  const int runs = bench::Runs();
  Time system, floor;
  auto floor_run = [&] {
    pb::Transaction floor_db;  // registers today() and relativedate for the replay
    if (floor_db.Connect(work) != 0) std::exit(1);
    floor_db.Rollback();
    bench::RunFloor(pb::SqliteHandleOf(floor_db.backend()), statements, Refused::kExit);
    floor_db.Disconnect();
  };
  // Every other round the floor goes first, so that neither side always finds the machine's
  // caches as the other left them.
  for (int i = 0; i < runs; ++i) {
    for (int k = 0; k < 2; ++k) {
      fresh();
      if ((i + k) % 2 == 0) Measure(system, [&] { RunPending(work, nullptr); });
      else Measure(floor, floor_run);
    }
  }
  for (const char* end : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(work + end);

  std::printf("pending scan, %lld persons, %s, %lld pending records, %d runs\n", persons,
              bench::Summary(statements).c_str(), total, runs);
  bench::PrintTimes("dorvex pending work", system);
  bench::PrintTimes("raw SQL floor", floor);
  bench::PrintRatio("work / floor", system, floor, "<= 1.15");
  return 0;
}
