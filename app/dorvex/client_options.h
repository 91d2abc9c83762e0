// The options of the jobs that open the client (check, pending, remind, ui), and the opening of
// the client session around them: the database, the record views, the user, the community, the
// look-ahead days and the day today() answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/dorvex/options.h"
#include "quality/library/client_session.h"

namespace dorvex_cli {

struct ClientArgs {
  std::string db;
  std::optional<std::string> days;  // as typed; absent: the client holds a null
  std::optional<pb::Date> today;
  std::int32_t user = 1;
  std::string views;      // as typed; "": the installed record views
  std::string community;  // as typed; "": the job's default
  // What the job needs of the session beyond the options (see quality::ClientSessionOptions).
  quality::CommunityDefault community_default = quality::CommunityDefault::kNone;
  bool all_views = false;
};

// --db FILE, --days N and --today DATE on `cmd`; `db_help` says what the job does to the file.
void AddClientOptions(CLI::App& cmd, ClientArgs& args, const std::string& db_help,
                      const std::string& days_off);

// Opens the client session for `args` (quality::OpenClientSession), after the checks every
// subcommand makes alike: --db given (else usage error), --community and --days valid UTF-8,
// the file readable. Says on stderr when --days is no number of 1 to 5 digits, and what the
// session tells. nullopt when the session is open, else the exit code.
std::optional<int> OpenClient(std::string_view cmd, const ClientArgs& args);

}  // namespace dorvex_cli
