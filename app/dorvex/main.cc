// dorvex: the command-line front of the community client stand-in and of the workstation probe.
// Each job of the system is one subcommand; this file only dispatches.
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/dorvex/commands.h"

namespace dorvex_cli {
namespace {

constexpr std::string_view kVersion = "0.1.0";

struct Command {
  std::string_view name;
  int (*run)(Args);
  std::string_view summary;
};

constexpr Command kCommands[] = {
    {"seed", CmdSeed, "create the demo community database"},
    {"check", CmdCheck, "run the data-quality check window on a database"},
    {"remind", CmdRemind, "show the pending-items reminder"},
    {"pending", CmdPending, "run the pending-items window on a database"},
    {"validate", CmdValidate, "run a field validator over texts"},
    {"probe", CmdProbe, "call the workstation probe against a local web-service double"},
};

void PrintHelp(std::FILE* out) {
  std::fprintf(out,
               "dorvex %.*s - data-quality library and workstation probe of Dorvex\n\n"
               "usage: dorvex COMMAND [ARGS...]\n"
               "       dorvex --help | --version\n\n"
               "commands:\n",
               static_cast<int>(kVersion.size()), kVersion.data());
  for (const Command& c : kCommands) {
    std::fprintf(out, "  %-10.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(c.summary.size()), c.summary.data());
  }
  std::fprintf(out, "\n'dorvex COMMAND --help' describes one command.\n");
}

}  // namespace

int NotYet(std::string_view cmd) {
  std::fprintf(stderr, "dorvex %.*s: not available in this build\n",
               static_cast<int>(cmd.size()), cmd.data());
  return 2;
}

}  // namespace dorvex_cli

int main(int argc, char** argv) {
  using namespace dorvex_cli;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::printf("dorvex %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
    return 0;
  }
  for (const Command& c : kCommands) {
    if (args[0] == c.name) {
      return c.run(Args(args).subspan(1));
    }
  }
  std::fprintf(stderr, "dorvex: unknown command '%.*s' (see dorvex --help)\n",
               static_cast<int>(args[0].size()), args[0].data());
  return 2;
}
