// The whole `dorvex check` run on a community seeded on a PostgreSQL server against the floor of
// its own SQL through libpq.
//
// The system's run is what the command does (as bench_check on SQLite). The floor is every
// statement that run had the server execute, captured with its parameters by the session's
// trace, sent back to back through libpq (each distinct text prepared once, as the session
// prepares it, then executed with its parameters; every cell of every row read once).
//
// Both sides start from a fresh copy of the seeded database, made outside the timing as a new
// database from the seeded one as its template, so both do the run's writes; both connect and
// disconnect inside their timing. Five rounds, every other one with the floor first, as wall time
// and as this process's CPU time (the server's work is in the wall time only), each ratio taken run
// by run and given as median (range). Run by hand:
//   bench_check_pg CONNINFO [persons]
// CONNINFO names a maintenance database of a server where the user may create databases (for
// example the text scripts/pg-cluster start prints); default 100000 persons. The databases
// dorvex_bench_seeded and dorvex_bench_work are made there and dropped at the end.
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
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
#include "platform/pb/sql/postgres/pg_backend.h"
#include "platform/pb/sql/postgres/pg_session.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/checkrun/check_run.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/checkwindow/w_selectpc.h"

namespace {

const pb::Date kDay = pb::Date::FromYmd(2026, 6, 15);
constexpr const char* kSeeded = "dorvex_bench_seeded";
constexpr const char* kWork = "dorvex_bench_work";

using bench::Measure;
using bench::Time;

struct Statement {
  std::string sql;
  std::vector<pb::PgParam> params;
};

std::string On(const std::string& server, const char* db) {
  return server + " dbname=" + db;
}

void Admin(PGconn* admin, const std::string& sql) {
  PGresult* r = PQexec(admin, sql.c_str());
  if (PQresultStatus(r) != PGRES_COMMAND_OK) {
    std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(admin));
    std::exit(1);
  }
  PQclear(r);
}

// A fresh work database copied from the seeded one.
void Fresh(PGconn* admin) {
  Admin(admin, std::string("DROP DATABASE IF EXISTS ") + kWork);
  Admin(admin, std::string("CREATE DATABASE ") + kWork + " TEMPLATE " + kSeeded);
}

std::u16string RunCheck(const std::string& db, std::vector<Statement>* trace) {
  pb::ui::ScopedRuntime rt;
  client::LoadRecordViews(pb::DwRegistry::Global());
  // Without its views the run checks nothing and would time an empty check as the real one.
  if (!client::MissingRecordViews(pb::DwRegistry::Global()).empty()) {
    std::fprintf(stderr, "the record views were not found (run the bench from its build tree)\n");
    std::exit(1);
  }
  client::ResetGlobals();
  if (const std::string e = client::OpenClientDatabase(client::sqlca, db); !e.empty()) {
    std::fprintf(stderr, "%s\n", e.c_str());
    std::exit(1);
  }
  client::gl_userid = 1;
  client::gs_commno = u"320102001001";
  if (trace) {
    pb::PgSessionOf(client::sqlca.backend())
        ->SetTrace([trace](const std::string& sql, const std::vector<pb::PgParam>& params) {
          trace->push_back({sql, params});
        });
  }
  quality::InstallCheckWindow();
  client::w_main* frame = pb::ui::Open<client::w_main>().get();
  quality::w_dorvex* w = pb::ui::OpenSheet<quality::w_dorvex>(*frame).get();
  quality::QueueBatchChoice(1);
  w->cb_check->Click();
  const std::u16string rate = w->sle_degree->Text();
  pb::ui::Close(*frame);
  pb::ui::RunPostedUntilIdle();
  client::sqlca.Disconnect();
  return rate;
}

// The floor: the statements through libpq, every cell read, each distinct text prepared once on
// the server as the session prepares it (transaction control sent as plain commands, as the
// session sends it). Returns the non-empty cells.
long long RunFloor(PGconn* conn, const std::vector<Statement>& statements) {
  long long cells = 0;
  std::unordered_map<std::string, std::string> names;
  std::vector<pb::PgOid> types;
  std::vector<const char*> values;
  for (const Statement& s : statements) {
    types.clear();
    values.clear();
    for (const pb::PgParam& p : s.params) {
      types.push_back(p.type);
      values.push_back(p.null ? nullptr : p.text.c_str());
    }
    PGresult* r = nullptr;
    if (s.sql == "BEGIN" || s.sql == "COMMIT" || s.sql == "ROLLBACK") {
      r = PQexec(conn, s.sql.c_str());
    } else {
      auto [it, fresh] = names.try_emplace(s.sql, "floor_" + std::to_string(names.size()));
      if (fresh) {
        PGresult* prepared =
            PQprepare(conn, it->second.c_str(), s.sql.c_str(), int(types.size()), types.data());
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
          std::fprintf(stderr, "floor: %s: %s", s.sql.c_str(), PQresultErrorMessage(prepared));
          std::exit(1);
        }
        PQclear(prepared);
      }
      r = PQexecPrepared(conn, it->second.c_str(), int(values.size()), values.data(), nullptr,
                         nullptr, 0);
    }
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
      std::fprintf(stderr, "floor: %s: %s", s.sql.c_str(), PQresultErrorMessage(r));
      std::exit(1);
    }
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
      for (int c = 0; c < cols; ++c) cells += PQgetlength(r, i, c) > 0;
    PQclear(r);
  }
  return cells;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bench_check_pg CONNINFO [persons]\n", stderr);
    return 2;
  }
  const std::string server = argv[1];
  const long long persons = argc > 2 ? std::atoll(argv[2]) : 100000;
  PGconn* admin = PQconnectdb(server.c_str());
  if (PQstatus(admin) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(admin));
    return 1;
  }
  PQsetNoticeProcessor(admin, [](void*, const char*) {}, nullptr);
  pb::SetToday(kDay);
  Admin(admin, std::string("DROP DATABASE IF EXISTS ") + kWork);
  Admin(admin, std::string("DROP DATABASE IF EXISTS ") + kSeeded);
  Admin(admin, std::string("CREATE DATABASE ") + kSeeded);
  client::CommunityOptions o;
  o.persons = persons;
  o.seed = 1;
  o.today = kDay;
  const client::SeedReport seeded = client::SeedDatabase(On(server, kSeeded), o);
  if (!seeded.error.empty()) {
    std::fprintf(stderr, "seed: %s\n", seeded.error.c_str());
    return 1;
  }
  {
    // Statistics for the planner, as an office's server keeps them; the copies inherit them.
    PGconn* c = PQconnectdb(On(server, kSeeded).c_str());
    PQclear(PQexec(c, "ANALYZE"));
    PQfinish(c);
  }

  std::vector<Statement> statements;
  Fresh(admin);
  const std::u16string rate = RunCheck(On(server, kWork), &statements);

  // The floor connects, sets the session up and the day as the session does, and disconnects,
  // inside its timing as the system's run does; every other round it goes first.
  auto floor_run = [&] {
    PGconn* conn = PQconnectdb(On(server, kWork).c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
      std::fprintf(stderr, "floor: %s", PQerrorMessage(conn));
      std::exit(1);
    }
    PQclear(PQexec(conn,
                   "SET DateStyle = ISO, YMD; SET extra_float_digits = 3; "
                   "SET standard_conforming_strings = on"));
    PQclear(PQexec(conn, "SELECT set_config('dorvex.today', '2026-06-15', false)"));
    RunFloor(conn, statements);
    PQfinish(conn);
  };
  Time system, floor;
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 2; ++k) {
      Fresh(admin);
      if ((i + k) % 2 == 0) Measure(system, [&] { RunCheck(On(server, kWork), nullptr); });
      else Measure(floor, floor_run);
    }
  }
  Admin(admin, std::string("DROP DATABASE IF EXISTS ") + kWork);
  Admin(admin, std::string("DROP DATABASE IF EXISTS ") + kSeeded);
  PQfinish(admin);

  std::printf("check run on PostgreSQL, %lld persons, %zu statements, pass rate %s\n", persons,
              statements.size(), std::string(rate.begin(), rate.end()).c_str());
  bench::PrintTimes("dorvex check work", system);
  bench::PrintTimes("libpq floor", floor);
  bench::PrintRatio("work / floor", system, floor, "<= 1.5");
  return 0;
}
