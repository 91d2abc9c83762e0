#include "app/dorvex/client_options.h"

#include "app/dorvex/cli_util.h"
#include "app/dorvex/saves.h"
#include "platform/pb/text/utf.h"
#include "quality/pending/lookahead.h"

namespace dorvex_cli {

void AddClientOptions(CLI::App& cmd, ClientArgs& args, const std::string& db_help,
                      const std::string& days_off) {
  AddText(cmd, "--db", args.db, "DB",
          db_help + ". A SQLite file or a PostgreSQL connection text (postgresql://... or "
                    "host=... dbname=...)");
  cmd.add_option("--days", args.days,
                 Wrap("days to look ahead: an affair whose review or promised date falls "
                      "within this many days counts as due. Without --days " +
                      days_off +
                      "; a value that is not a number of 1 to 5 digits leaves out the deadline "
                      "conditions"))
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  AddDay(cmd, "--today", args.today, "the day to count due dates from (default: today)");
}

std::optional<int> OpenClient(std::string_view cmd, const ClientArgs& args) {
  if (args.db.empty()) return UsageError(cmd, "--db DB is required");
  quality::ClientSessionOptions options;
  options.db = args.db;
  options.views = args.views;
  options.today = args.today;
  options.user = args.user;
  options.community_default = args.community_default;
  options.all_views = args.all_views;
  options.notice = [cmd](const std::string& text) { Notice(cmd, text); };
  if (!args.community.empty()) {
    options.community = pb::Utf8ToUtf16Strict(args.community);
    if (!options.community) return UsageError(cmd, "--community is not valid UTF-8");
  }
  if (args.days) {
    const std::optional<std::u16string> days = pb::Utf8ToUtf16Strict(*args.days);
    if (!days) return UsageError(cmd, "--days is not valid UTF-8");
    options.days = pb::Value::Text(*days);
    if (quality::LookAhead::Read(options.days).state() ==
        quality::LookAhead::State::kNotANumber) {
      Notice(cmd, "--days '" + *args.days +
                      "' is not a number of 1 to 5 digits: the deadline conditions are left out");
    }
  }
  if (const std::string problem = UnreadableDatabase(args.db); !problem.empty()) {
    return Failed(cmd, problem);
  }
  if (const std::string error = quality::OpenClientSession(options); !error.empty()) {
    return Failed(cmd, error);
  }
  return std::nullopt;
}

}  // namespace dorvex_cli
