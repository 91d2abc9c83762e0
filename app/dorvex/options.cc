#include "app/dorvex/options.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "app/dorvex/cli_util.h"

namespace dorvex_cli {
namespace {

// An option whose value is checked by `accept`, which returns false to refuse it; the refusal
// reads "--name takes `wants`".
CLI::Option* AddChecked(CLI::App& cmd, const std::string& name, const std::string& type,
                        const std::string& help, const std::string& wants,
                        std::function<bool(const std::string&)> accept) {
  // The callback runs during the parse. ValidationError is a CLI11 ParseError, so a refusal ends
  // up in Run's last catch and becomes a usage error.
  CLI::Option* opt = cmd.add_option_function<std::string>(
      name,
      [name, wants, accept = std::move(accept)](const std::string& v) {
        if (!accept(v)) throw CLI::ValidationError(name + " takes " + wants + ", not '" + v + "'");
      },
      Wrap(help));
  return opt->type_name(type)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// The first word of a CLI11 message ("--db: 1 required FILE missing" -> "--db").
std::string OptionOf(const std::string& message) {
  // Without a colon, find gives npos and the whole message is returned.
  return message.substr(0, message.find(':'));
}

// The subcommand named on the command line, or null.
CLI::App* Chosen(CLI::App& app) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  return chosen.empty() ? nullptr : chosen.front();
}

// What is left over after reading: an option no subcommand has, or a word no one takes.
std::string Leftover(const std::vector<std::string>& rest) {
  const std::string& first = rest.front();
  // A lone "-" is taken as a word, not as an option. The caller must pass a list that is not
  // empty.
  if (first.size() > 1 && first[0] == '-') return "unknown option " + first;
  return "unexpected argument '" + first + "'";
}

// The help's description column starts at 30. Lines fit the terminal the help is shown on, 80
// columns when it goes to a file or a pipe; wider than 100 they are hard to read.
constexpr std::size_t kHelpColumn = 30;

std::size_t HelpWidth() {
  static const std::size_t width = [] {
    winsize ws{};
    if (::isatty(STDOUT_FILENO) != 1 || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 ||
        ws.ws_col == 0) {
      return std::size_t{80};
    }
    return std::clamp<std::size_t>(ws.ws_col, kHelpColumn + 30, 100);
  }();
  return width;
}

// Greedy wrapping at single blanks: with width 5, "aa bb cc" gives "aa bb" and "cc", since 2 + 1 +
// 2 just fits and 5 + 1 + 2 does not. A word longer than the width gets a line of its own and is
// not cut. The last line has no line end.
std::string WrapAt(const std::string& text, std::size_t width) {
  std::string out, line;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line;
}

}  // namespace

std::string Wrap(const std::string& text) { return WrapAt(text, HelpWidth() - kHelpColumn); }

CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& summary,
                     const std::string& about, const std::string& example) {
  CLI::App* cmd = parent.add_subcommand(name, Wrap(summary));
  // Leftovers are reported by Run, in the words every subcommand uses.
  cmd->allow_extras();
  cmd->footer(WrapAt(about, HelpWidth()) + "\n\nExample:\n" + example);
  return cmd;
}

CLI::Option* AddText(CLI::App& cmd, const std::string& name, std::string& out,
                     const std::string& type, const std::string& help) {
  return cmd.add_option(name, out, Wrap(help))
      ->type_name(type)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* AddWhole(CLI::App& cmd, const std::string& name, std::uint64_t min,
                      std::uint64_t max, std::uint64_t& out, const std::string& type,
                      const std::string& help) {
  const std::string wants = "a whole number from " + std::to_string(min) + " to " +
                            std::to_string(max);
  return AddChecked(cmd, name, type, help, wants, [&out, min, max](const std::string& v) {
    std::uint64_t n = 0;
    // The variable is set only after both checks, so a refused value leaves the default in place.
    if (!ParseWhole(v, max, n) || n < min) return false;
    out = n;
    return true;
  });
}

CLI::Option* AddInt32(CLI::App& cmd, const std::string& name, std::int32_t min,
                      std::int32_t& out, const std::string& type, const std::string& help) {
  const std::string wants = "a whole number from " + std::to_string(min) + " to 2147483647";
  return AddChecked(cmd, name, type, help, wants, [&out, min](const std::string& v) {
    std::int32_t n = 0;
    if (!ParseInt32(v, n) || n < min) return false;
    out = n;
    return true;
  });
}

// Without the option on the command line `out` is not touched, so an empty optional tells the job
// that no day was given.
CLI::Option* AddDay(CLI::App& cmd, const std::string& name, std::optional<pb::Date>& out,
                    const std::string& help) {
  return AddChecked(cmd, name, "DATE", help, "a date YYYY-MM-DD", [&out](const std::string& v) {
    pb::Date d;
    if (!ParseDay(v, d)) return false;
    out = d;
    return true;
  });
}

CLI::Option* AddFlag(CLI::App& cmd, const std::string& name, bool& out, const std::string& help) {
  return cmd.add_flag(name, out, Wrap(help));
}

int Run(CLI::App& app, const std::vector<Command>& commands, int argc, char** argv) {
  app.allow_extras();
  // The arguments after "--" are taken apart here: CLI11 mixes them up with the ones before.
  std::vector<std::string> args(argv + 1, argv + argc), literals;
  if (auto dashes = std::find(args.begin(), args.end(), "--"); dashes != args.end()) {
    literals.assign(dashes + 1, args.end());
    args.erase(dashes, args.end());
  }
  std::reverse(args.begin(), args.end());  // CLI11 takes them last first
  try {
    app.parse(args);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    CLI::App* cmd = Chosen(app);
    std::string problem = e.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
      problem = OptionOf(problem) + " needs a value";
    }
    return UsageError(cmd ? cmd->get_name() : "", problem);
  }
  CLI::App* cmd = Chosen(app);
  // Every option belongs to a subcommand: one given before the subcommand's name would
  // otherwise be dropped, and a scheduled job run without it.
  if (const std::vector<std::string> before = app.remaining(false);
      cmd != nullptr && !before.empty()) {
    const std::string& word = before.front();
    const bool option = word.size() > 1 && word[0] == '-';
    return UsageError(cmd->get_name(),
                      option ? word +
                                   " comes before the command: options go after it, as in "
                                   "'dorvex " +
                                   cmd->get_name() + " " + word + " ...'"
                             : "unexpected argument '" + word + "' before the command");
  }
  if (cmd == nullptr) {
    std::vector<std::string> rest = app.remaining();
    rest.insert(rest.end(), literals.begin(), literals.end());
    if (rest.empty()) {
      std::fputs(app.help().c_str(), stdout);
      return kExitOk;
    }
    const bool option = rest.front().size() > 1 && rest.front()[0] == '-';
    return UsageError("", option ? Leftover(rest) : "unknown command '" + rest.front() + "'");
  }
  if (const std::vector<std::string> rest = cmd->remaining(); !rest.empty()) {
    return UsageError(cmd->get_name(), Leftover(rest));
  }
  for (const Command& c : commands) {
    if (c.cmd != cmd) continue;
    if (!literals.empty()) {
      if (c.literals == nullptr) {
        return UsageError(cmd->get_name(), "unexpected argument '" + literals.front() + "'");
      }
      c.literals->insert(c.literals->end(), literals.begin(), literals.end());
    }
    return c.job();
  }
  return kExitUsage;
}

}  // namespace dorvex_cli
