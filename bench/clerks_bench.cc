// Eight clerks on one database: four `dorvex check` runs and four `dorvex pending` scans started
// together, against the same eight one after the other (the floor: the same work without any
// clerk waiting for another). Both start from a copy of the same database, made outside the
// timing, after the community's first check. Each time is the best of five interleaved rounds,
// wall time; a round in which any run fails is reported and not counted.
//
// Run by hand: clerks_bench [persons] (default 100000; the database is seeded under the temp
// directory when it does not exist).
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

std::vector<std::string> Clerk(int n, const std::string& db) {
  if (n % 2 == 0) return {"check", "--db", db, "--today", kToday};
  return {"pending", "--db", db, "--days", "30", "--today", kToday};
}

void Copy(const std::string& from, const std::string& to) {
  for (const char* tail : {"-wal", "-shm"}) fs::remove(to + tail);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long long persons = argc > 1 ? std::atoll(argv[1]) : 100000;
  const fs::path dir = fs::temp_directory_path();
  const std::string seeded = (dir / ("bench_clerks_" + std::to_string(persons) + ".db")).string();
  const std::string work = (dir / ("bench_clerks_" + std::to_string(persons) + "_work.db")).string();
  if (!fs::exists(seeded)) {
    const std::string tmp = seeded + ".new";
    if (!Run({"seed", "--db", tmp, "--persons", std::to_string(persons), "--seed", "1",
              "--today", kToday}) ||
        !Run({"check", "--db", tmp, "--today", kToday})) {
      std::fprintf(stderr, "clerks_bench: cannot seed %s\n", tmp.c_str());
      return 1;
    }
    fs::rename(tmp, seeded);
  }

  constexpr int kClerks = 8;
  double together = 1e30, serial = 1e30;
  int failed_rounds = 0;
  for (int round = 0; round < 5; ++round) {
    Copy(seeded, work);
    auto t0 = std::chrono::steady_clock::now();
    bool ok = true;
    for (int n = 0; n < kClerks; ++n) ok = Run(Clerk(n, work)) && ok;
    if (ok) serial = std::min(serial, Seconds(t0));
    else ++failed_rounds;

    Copy(seeded, work);
    t0 = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int n = 0; n < kClerks; ++n) pids.push_back(Start(Clerk(n, work)));
    ok = true;
    for (pid_t pid : pids) ok = Finished(pid) && ok;
    if (ok) together = std::min(together, Seconds(t0));
    else ++failed_rounds;
  }
  for (const char* tail : {"", "-wal", "-shm"}) fs::remove(work + tail);

  std::printf("eight clerks (4 check runs, 4 pending scans), SQLite, %lld persons\n", persons);
  if (failed_rounds > 0) std::printf("  rounds with a failed run: %d\n", failed_rounds);
  std::printf("  one after the other  wall %8.1f ms\n", serial * 1e3);
  std::printf("  all eight together   wall %8.1f ms\n", together * 1e3);
  std::printf("  ratio together / one after the other  %.2f\n", together / serial);
  return failed_rounds > 0 ? 1 : 0;
}
