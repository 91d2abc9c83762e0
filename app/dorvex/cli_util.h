// What every dorvex subcommand needs besides its own job: strict option values, the one shape of
// its error messages and exit codes, and JSON writing.
//
// Option values are digits or a YYYY-MM-DD day, nothing looser: a clerk's typo must be refused,
// never read as some other number. Exit codes: 0 the job ran and succeeded, 1 the job ran (or
// could not start on its input) and failed, 2 the command line was wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/pb/core/value.h"

namespace dorvex_cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Decimal digits only (no sign, no blanks), at most `max`; false for anything else.
bool ParseWhole(std::string_view text, std::uint64_t max, std::uint64_t& out);
// A whole number from 0 to 2147483647.
bool ParseInt32(std::string_view text, std::int32_t& out);
// A day written YYYY-MM-DD of the proleptic Gregorian calendar.
bool ParseDay(std::string_view text, pb::Date& out);

// Makes standard output reach its file in whole lines, each as soon as it is complete, as the
// notices on standard error do: a job's log (">>log 2>&1", shared by the jobs of a night) then
// holds every line whole and in the order it happened. Called once, before anything is written.
void WriteWholeLines();

// "dorvex CMD: problem" and a pointer to the command's help on stderr; returns kExitUsage.
int UsageError(std::string_view cmd, std::string_view problem);
// "dorvex CMD: problem" on stderr; returns kExitFailed.
int Failed(std::string_view cmd, std::string_view problem);
// A line "dorvex CMD: text" on stderr, for notices that do not end the job.
void Notice(std::string_view cmd, std::string_view text);

// "" when `path` names a file this process can read; else the problem in the one wording every
// subcommand uses: "cannot read FILE: <reason>".
std::string UnreadableFile(const std::string& path);

// The failures of a job that ran to its end. Each part of the job adds what went wrong in the
// user's words; the command's exit code is decided here, once, from everything added.
class Outcome {
 public:
  explicit Outcome(std::string_view cmd) : cmd_(cmd) {}
  void Fail(std::string what) { failures_.push_back(std::move(what)); }
  bool failed() const { return !failures_.empty(); }
  // Each failure as "dorvex CMD: what" on stderr; kExitFailed when there was one, else kExitOk.
  int Finish() const;

 private:
  std::string cmd_;
  std::vector<std::string> failures_;
};

// JSON documents keep their keys in the order they were written.
using Json = nlohmann::ordered_json;

// A value as JSON: null, a number, anything else as the text String() writes.
Json JsonOf(const pb::Value& v);
Json JsonOf(std::u16string_view text);
// The document on stdout on one line, ending with a line end. Text that is not valid UTF-8 is
// written with U+FFFD in its place rather than failing the command.
void WriteJson(const Json& doc);
// The document as that one line, without the line end.
std::string JsonLine(const Json& doc);

}  // namespace dorvex_cli
