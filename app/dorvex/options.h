// Declaring a subcommand's options on CLI11, strictly and alike in every subcommand.
//
// Each Add* declares one option in one line: its name, what the value is called in the help
// (FILE, N, DATE) and the help text in a clerk's words. Values are checked while the command line
// is read, so that a wrong value is a usage error naming the option and what it wants. An option
// given twice keeps its last value. None is marked required to CLI11: a missing --db is reported
// by the job, after an unknown option has had the chance to be named as such.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pb/core/value.h"

namespace dorvex_cli {

// The job of a subcommand, run after the whole command line was read; returns the exit code.
using Job = std::function<int()>;

// A subcommand as the front holds it: the CLI11 subcommand and its job. `literals`, when set,
// receives the arguments after "--" (texts that may look like options); without it they are
// unexpected.
struct Command {
  CLI::App* cmd = nullptr;
  Job job;
  std::vector<std::string>* literals = nullptr;
};

// A new subcommand of `parent`: `summary` (one short line) is its line in 'dorvex --help' and
// the head of its own help; `about` says more below its options, then `example` (one or more
// command lines, each ending with a line end).
CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& summary,
                     const std::string& about, const std::string& example);

// Any text (a file, a folder, a connection).
CLI::Option* AddText(CLI::App& cmd, const std::string& name, std::string& out,
                     const std::string& type, const std::string& help);
// A whole number from `min` to `max` (decimal digits only).
CLI::Option* AddWhole(CLI::App& cmd, const std::string& name, std::uint64_t min,
                      std::uint64_t max, std::uint64_t& out, const std::string& type,
                      const std::string& help);
CLI::Option* AddInt32(CLI::App& cmd, const std::string& name, std::int32_t min,
                      std::int32_t& out, const std::string& type, const std::string& help);
// A day YYYY-MM-DD.
CLI::Option* AddDay(CLI::App& cmd, const std::string& name, std::optional<pb::Date>& out,
                    const std::string& help);
// A flag without a value.
CLI::Option* AddFlag(CLI::App& cmd, const std::string& name, bool& out, const std::string& help);

// `text` broken into lines that fit the help's description column, on a terminal of the
// width the help is shown on (80 columns when it is not a terminal).
std::string Wrap(const std::string& text);

// Reads argv against `app` and its subcommands and runs the job of the subcommand named. Help and version go to stdout (0); every usage
// problem is reported once, as "dorvex CMD: problem" on stderr, with exit 2.
int Run(CLI::App& app, const std::vector<Command>& commands, int argc, char** argv);

}  // namespace dorvex_cli
