// Subcommands of the `dorvex` front. Each Add* declares its subcommand with its options on the
// front's CLI11 application and returns it with the job that runs it once the command line is read. A
// job returns the process exit code: 0 success, 1 the job failed, 2 a usage error.
#pragma once

#include "app/dorvex/options.h"

namespace dorvex_cli {

Command AddSeed(CLI::App& app);
Command AddCheck(CLI::App& app);
Command AddRemind(CLI::App& app);
Command AddPending(CLI::App& app);
Command AddValidate(CLI::App& app);
Command AddProbe(CLI::App& app);
Command AddUi(CLI::App& app);

}  // namespace dorvex_cli
