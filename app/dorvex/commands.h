// Subcommands of the `dorvex` front. Each takes the arguments after its name and returns the
// process exit code: 0 success, 1 the job ran and reported a failure, 2 a usage error.
#pragma once

#include <span>
#include <string_view>

namespace dorvex_cli {

using Args = std::span<const std::string_view>;

int CmdSeed(Args args);
int CmdCheck(Args args);
int CmdRemind(Args args);
int CmdPending(Args args);
int CmdValidate(Args args);
int CmdProbe(Args args);

// Prints "dorvex CMD: not available in this build" on stderr and returns 2; the body of a
// subcommand that is not there yet.
int NotYet(std::string_view cmd);

}  // namespace dorvex_cli
