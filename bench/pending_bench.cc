// The pending scan of `dorvex pending` on a seeded community against the floor of its own SQL.
//
// The system's run is what the command does: the client session on the database (record views
// loaded, main frame opened), w_waitdeal opened, its check button clicked (relation reset, every
// item's pending selection, the state-8 marks and their saves, the categories, the first item's
// drill-down page) and everything closed. The floor is every statement that run sent to SQLite,
// captured with their bound values by a trace of one run, replayed back to back through the raw
// C API on a fresh connection, as the command opens one: prepared, stepped to the end reading
// every column, finalized.
//
// A first scan marks the due affairs; the timed runs come after it, so that both sides see the
// same data. Each time is the best of five interleaved runs, as wall time and as the process's
// CPU time. Run by hand: bench_pending [persons] [file] (default 100000 persons; the file is
// seeded when it does not exist).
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
#include "platform/pb/sql.h"
#include "platform/pb/ui_app.h"
#include "platform/pb/ui_window.h"
#include "quality/pending/client_session.h"
#include "quality/pending/w_waitdeal.h"

namespace {

const pb::Date kDay = pb::Date::FromYmd(2026, 6, 15);

using bench::Measure;
using bench::Refused;
using bench::Time;

// One run of the command's work; `trace` (when given) receives every statement sent.
long long RunPending(const std::string& file, std::vector<std::string>* trace) {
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
  bench::StartTrace(client::sqlca.handle(), trace);
  pb::ui::Ref<quality::w_waitdeal> w =
      pb::ui::OpenSheet<quality::w_waitdeal>(*client::MainWindow());
  w->cb_check->Click();
  const long long total = std::stoll(std::string(w->sle_degree->Text().begin(),
                                                 w->sle_degree->Text().end()));
  bench::StopTrace(client::sqlca.handle(), trace != nullptr);
  quality::CloseClientSession();
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const long long persons = argc > 1 ? std::atoll(argv[1]) : 100000;
  const std::string file =
      argc > 2 ? argv[2]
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

  // The first scan marks the due affairs; the traced one is then the steady run.
  RunPending(file, nullptr);
  std::vector<std::string> statements;
  const long long total = RunPending(file, &statements);

  Time system, floor;
  for (int i = 0; i < 5; ++i) {
    Measure(system, [&] { RunPending(file, nullptr); });
    Measure(floor, [&] {
      pb::Transaction floor_db;  // registers today() and relativedate for the replay
      if (floor_db.Connect(file) != 0) std::exit(1);
      floor_db.Rollback();
      bench::RunFloor(floor_db.handle(), statements, Refused::kExit);
      floor_db.Disconnect();
    });
  }

  std::printf("pending scan, %lld persons, %zu statements, %lld pending records\n", persons,
              statements.size(), total);
  std::printf("  dorvex pending work  wall %8.2f ms  cpu %8.2f ms\n", system.wall * 1e3,
              system.cpu * 1e3);
  std::printf("  raw SQL floor        wall %8.2f ms  cpu %8.2f ms\n", floor.wall * 1e3,
              floor.cpu * 1e3);
  std::printf("  ratio                wall %8.2f     cpu %8.2f     (goal <= 1.5)\n",
              system.wall / floor.wall, system.cpu / floor.cpu);
  return 0;
}
