// dorvex: the command-line front of the community client stand-in and of the workstation probe.
// Each job of the system is one subcommand; this file only lists them.
#include <vector>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/commands.h"

int main(int argc, char** argv) {
  using namespace dorvex_cli;
  WriteWholeLines();
  CLI::App app("dorvex - the data-quality jobs of the community office and the workstation probe",
               "dorvex");
  app.set_version_flag("--version", "dorvex 0.1.0");
  app.footer(
      "Example:\n"
      "  dorvex seed --db community.db --today 2026-12-21\n"
      "  dorvex check --db community.db --today 2026-12-21\n"
      "'dorvex COMMAND --help' describes one command.");
  const std::vector<Command> commands = {AddSeed(app),    AddCheck(app),    AddRemind(app),
                                         AddPending(app), AddValidate(app), AddProbe(app),
                                         AddUi(app)};
  return Run(app, commands, argc, argv);
}
