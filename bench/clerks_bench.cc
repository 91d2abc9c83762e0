// Eight clerks on one database: four `dorvex check` runs and four `dorvex pending` scans started
// together, against the same eight one after the other (the floor: the same work without any
// clerk waiting for another). Both start from a copy of the same database, made outside the
// timing, after the community's first check. Each time is the best of five interleaved rounds,
// wall time; a round in which any run fails is reported and not counted.
//
// Run by hand: clerks_bench [persons] [server] (default 100000 persons). Without a server the
// database is a SQLite file, seeded under the temp directory when it does not exist; with a
// PostgreSQL connection text (to a database from which the benchmark may create others, as
// DORVEX_TEST_PG gives) it seeds the database bench_clerks_PERSONS there when missing and
// copies it as a template for each round. psql must be on the PATH.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char kToday[] = "2026-06-15";

// Starts `dorvex args...` with its output thrown away; the child's pid, or -1.
pid_t Start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string command = DORVEX_COMMAND;
  argv.push_back(command.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, command.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// True when the child ended with exit 0.
bool Finished(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Run(const std::vector<std::string>& args) { return Finished(Start(args)); }

// psql -Atqc `sql` on `server`; true when it succeeded.
bool Psql(const std::string& server, const std::string& sql) {
  std::vector<std::string> args = {"psql", server, "-v", "ON_ERROR_STOP=1", "-Atqc", sql};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "psql", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 && Finished(pid);
}

// Where the rounds run: a file copied afresh, or a server database made from a template.
class Databases {
 public:
  Databases(long long persons, std::string server) : server_(std::move(server)) {
    const std::string name = "bench_clerks_" + std::to_string(persons);
    if (server_.empty()) {
      const fs::path dir = fs::temp_directory_path();
      seeded_ = (dir / (name + ".db")).string();
      work_ = (dir / (name + "_work.db")).string();
    } else {
      seeded_ = name;
      work_ = name + "_work";
    }
  }
  ~Databases() {
    if (server_.empty()) {
      for (const char* tail : {"", "-wal", "-shm"}) fs::remove(work_ + tail);
    } else {
      Psql(server_, "drop database if exists " + work_);
    }
  }
  const char* backend() const { return server_.empty() ? "SQLite" : "PostgreSQL"; }
  std::string seeded_db() const { return server_.empty() ? seeded_ : server_ + " dbname=" + seeded_; }
  std::string work_db() const { return server_.empty() ? work_ : server_ + " dbname=" + work_; }

  // Seeds the community and runs its first check, when that has not been done before.
  bool Prepare(long long persons) {
    const std::vector<std::string> seed = {"seed", "--persons", std::to_string(persons), "--seed",
                                           "1", "--today", kToday};
    if (server_.empty()) {
      if (fs::exists(seeded_)) return true;
      const std::string tmp = seeded_ + ".new";
      std::vector<std::string> args = seed;
      args.insert(args.end(), {"--db", tmp});
      if (!Run(args) || !Run({"check", "--db", tmp, "--today", kToday})) return false;
      fs::rename(tmp, seeded_);
      return true;
    }
    if (Psql(server_ + " dbname=" + seeded_, "select 1")) return true;
    std::vector<std::string> args = seed;
    args.insert(args.end(), {"--db", seeded_db()});
    return Psql(server_, "create database " + seeded_) && Run(args) &&
           Run({"check", "--db", seeded_db(), "--today", kToday});
  }

  // A fresh work database, equal to the seeded one.
  bool Renew() {
    if (server_.empty()) {
      for (const char* tail : {"-wal", "-shm"}) fs::remove(work_ + tail);
      fs::copy_file(seeded_, work_, fs::copy_options::overwrite_existing);
      return true;
    }
    // The server copies a database only once the sessions of the last runs are gone.
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (Psql(server_, "drop database if exists " + work_) &&
          Psql(server_, "create database " + work_ + " template " + seeded_))
        return true;
      usleep(100000);
    }
    return false;
  }

 private:
  std::string server_, seeded_, work_;
};

std::vector<std::string> Clerk(int n, const std::string& db) {
  if (n % 2 == 0) return {"check", "--db", db, "--today", kToday};
  return {"pending", "--db", db, "--days", "30", "--today", kToday};
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long long persons = argc > 1 ? std::atoll(argv[1]) : 100000;
  Databases dbs(persons, argc > 2 ? argv[2] : "");
  if (!dbs.Prepare(persons)) {
    std::fprintf(stderr, "clerks_bench: cannot seed %s\n", dbs.seeded_db().c_str());
    return 1;
  }

  constexpr int kClerks = 8;
  const std::string work = dbs.work_db();
  double together = 1e30, serial = 1e30;
  int failed_rounds = 0;
  for (int round = 0; round < 5; ++round) {
    if (!dbs.Renew()) return 1;
    auto t0 = std::chrono::steady_clock::now();
    bool ok = true;
    for (int n = 0; n < kClerks; ++n) ok = Run(Clerk(n, work)) && ok;
    if (ok) serial = std::min(serial, Seconds(t0));
    else ++failed_rounds;

    if (!dbs.Renew()) return 1;
    t0 = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int n = 0; n < kClerks; ++n) pids.push_back(Start(Clerk(n, work)));
    ok = true;
    for (pid_t pid : pids) ok = Finished(pid) && ok;
    if (ok) together = std::min(together, Seconds(t0));
    else ++failed_rounds;
  }

  std::printf("eight clerks (4 check runs, 4 pending scans), %s, %lld persons\n", dbs.backend(),
              persons);
  if (failed_rounds > 0) std::printf("  rounds with a failed run: %d\n", failed_rounds);
  std::printf("  one after the other  wall %8.1f ms\n", serial * 1e3);
  std::printf("  all eight together   wall %8.1f ms\n", together * 1e3);
  std::printf("  ratio together / one after the other  %.2f\n", together / serial);
  return failed_rounds > 0 ? 1 : 0;
}
