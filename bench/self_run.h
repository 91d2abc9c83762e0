// Running the benchmark program again in a process of its own, for what a fresh process pays:
// the benches that measure a first parse or a first Retrieve start themselves with their own
// arguments and read the figures the child prints.
//
// Header-only: the benchmark programs are its only users and link nothing else in common.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// Runs this program again with `args` after its name; what it wrote to its standard output, or
// nullopt when it could not start or did not exit with 0.
inline std::optional<std::string> RunSelf(std::vector<std::string> args) {
  const char* self = "/proc/self/exe";
  std::vector<char*> argv{const_cast<char*>(self)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; spawned == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, std::size_t(n));
  close(fds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace bench
