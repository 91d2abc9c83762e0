// dorvex seed: creates the demo community database of the client stand-in.
//
// The same arguments give the same file. --today fixes the day that ages and due dates are
// relative to; without it that is the current date, so that the reminder finds affairs due.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/commands.h"
#include "platform/client/seed.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/sql/sql_factory.h"

namespace dorvex_cli {
namespace {

// AddSeed binds the flags to a shared SeedOptions, and its callback passes them to RunSeed.
// RunSeed fills a CommunityOptions from them, calls client::SeedDatabase once, and turns the
// returned report into either a failed exit or a one-line summary. The database text is the one
// value without a default, so it is checked before anything else happens.
struct SeedOptions {
  std::string db;
  std::uint64_t persons = 3000;
  std::uint64_t seed = 1;
  std::optional<pb::Date> today;
};

int RunSeed(const SeedOptions& o) {
  if (o.db.empty()) return UsageError("seed", "--db DB is required");
  client::CommunityOptions options;
  options.persons = static_cast<std::int64_t>(o.persons);
  options.seed = o.seed;
  options.today = o.today ? *o.today : pb::Today();

  const auto start = std::chrono::steady_clock::now();
  const client::SeedReport report = client::SeedDatabase(o.db, options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!report.error.empty()) return Failed("seed", report.error);
  std::printf("dorvex seed: %s %s: %lld persons, %lld rows in %.2f s\n",
              report.replaced ? "replaced" : "created", pb::DisplayName(o.db).c_str(),
              static_cast<long long>(options.persons), static_cast<long long>(report.rows),
              seconds);
  return kExitOk;
}

}  // namespace

Command AddSeed(CLI::App& app) {
  auto o = std::make_shared<SeedOptions>();
  CLI::App* cmd = AddCommand(
      app, "seed", "create a demo community database to try the other commands on",
      "Fills a new database with the persons, households and affairs of an invented "
      "community, with the faults a real office's records have, so that check, remind and "
      "pending have something to find. The same options give the same database.",
      "  dorvex seed --db community.db --persons 3000 --today 2026-12-21\n");
  AddText(*cmd, "--db", o->db, "DB",
          "the database to create (required): a SQLite file or a PostgreSQL connection text "
          "(postgresql://... or host=... dbname=...); an earlier demo database there is "
          "replaced, any other file or server database is left alone");
  AddWhole(*cmd, "--persons", 0, 10'000'000, o->persons, "N",
           "how many persons live in the community (default 3000)");
  // The upper bound ~0ull is the largest 64-bit value, so the whole range of the field is
  // accepted, zero included.
  AddWhole(*cmd, "--seed", 0, ~0ull, o->seed, "S",
           "a number that picks the random data; the same number gives the same community "
           "(default 1)");
  AddDay(*cmd, "--today", o->today,
         "the day that ages and due dates are counted from (default: today)");
  return {cmd, [o] { return RunSeed(*o); }};
}

}  // namespace dorvex_cli
