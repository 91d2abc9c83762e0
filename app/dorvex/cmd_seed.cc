// dorvex seed: creates the demo community database of the client stand-in.
//
// The same arguments give the same file. --today fixes the day that ages and due dates are
// relative to; without it that is the current date, so that the reminder finds affairs due.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/commands.h"
#include "platform/client/seed.h"
#include "platform/pb/pg_session.h"
#include "platform/pb/clock.h"

namespace dorvex_cli {
namespace {

constexpr char kUsage[] =
    "usage: dorvex seed --db FILE [--persons N] [--seed S] [--today YYYY-MM-DD]\n"
    "  --db FILE      the database to create: a SQLite file or a PostgreSQL connection text\n"
    "                 (postgresql://... or host=... dbname=...); an earlier demo database\n"
    "                 there is replaced, any other file or server database is left alone\n"
    "  --persons N    persons of the community (default 3000, at most 10000000)\n"
    "  --seed S       seed of the random data (default 1)\n"
    "  --today DATE   the day ages and due dates are relative to (default: today)\n";

int Usage(const char* problem) { return dorvex_cli::Usage("seed", kUsage, problem ? problem : ""); }

}  // namespace

int CmdSeed(Args args) {
  std::string db;
  client::CommunityOptions options;
  options.today = pb::Today();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h") return Usage(nullptr);
    if (i + 1 >= args.size()) return Usage(("missing value after " + std::string(a)).c_str());
    const std::string_view v = args[++i];
    std::uint64_t n = 0;
    if (a == "--db") {
      db = std::string(v);
    } else if (a == "--persons") {
      if (!ParseWhole(v, 10'000'000, n))
        return Usage("--persons takes a whole number up to 10000000");
      options.persons = static_cast<std::int64_t>(n);
    } else if (a == "--seed") {
      if (!ParseWhole(v, ~0ull, n)) return Usage("--seed takes a whole number");
      options.seed = n;
    } else if (a == "--today") {
      if (!ParseDay(v, options.today)) return Usage("--today takes a date YYYY-MM-DD");
    } else {
      return Usage(("unknown option " + std::string(a)).c_str());
    }
  }
  if (db.empty()) return Usage("--db FILE is required");

  const auto start = std::chrono::steady_clock::now();
  const client::SeedReport report = client::SeedDatabase(db, options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!report.error.empty()) {
    std::fprintf(stderr, "dorvex seed: %s\n", report.error.c_str());
    return 1;
  }
  std::printf("dorvex seed: %s %s: %lld persons, %lld rows in %.2f s\n",
              report.replaced ? "replaced" : "created", pb::MaskPassword(db).c_str(),
              static_cast<long long>(options.persons), static_cast<long long>(report.rows),
              seconds);
  return 0;
}

}  // namespace dorvex_cli
