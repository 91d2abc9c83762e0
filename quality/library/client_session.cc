// The jobs' client session (see client_session.h).
#include "quality/library/client_session.h"

#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "platform/client/record_types.h"
#include "platform/client/schema.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/w_main.h"
#include "platform/client/views.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/library/install.h"
#include "quality/views/library_views.h"

namespace quality {
namespace {

// The record views and the library's own views into the global registry: "" when they loaded,
// else what is wrong. The views are read before the database is opened, so that a job refused
// for them has made no connection.
std::string LoadViews(const ClientSessionOptions& o) {
  if (!o.views.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(o.views, ec)) {
      return "cannot read the record views folder " + o.views + ": no such folder";
    }
  }
  const std::string dir = o.views.empty() ? client::RecordViewsDirectory() : o.views;
  pb::DwRegistry& registry = pb::DwRegistry::Global();
  std::vector<std::u16string> errors;
  const int loaded = client::LoadRecordViews(registry, dir, &errors);
  if (!errors.empty()) {
    // The check names the folder: it may be one the clerk gave with --views.
    return o.all_views ? "a record view in " + dir + " does not load: " + pb::Utf16ToUtf8(errors[0])
                       : "record view: " + pb::Utf16ToUtf8(errors[0]);
  }
  RegisterLibraryViews(registry, &errors);
  if (!errors.empty()) return "record view: " + pb::Utf16ToUtf8(errors[0]);
  if (!o.all_views) return "";

  if (loaded <= 0) {
    // Named from the record types, not from the registry, which may hold views read before.
    const std::span<const client::RecordType> types = client::RecordTypes();
    return dir + " holds no record views: the check needs the client's " +
           std::to_string(2 * types.size()) + " files d_<record type>.dwo and " +
           "d_<record type>_f.dwo, such as " + pb::Utf16ToUtf8(client::ListViewOf(types[0])) +
           ".dwo";
  }
  const std::vector<std::u16string> missing = client::MissingRecordViews(registry);
  if (!missing.empty() && o.notice) {
    // Some views: the job goes on, and each item without its view fails as the window shows.
    std::string names;
    for (std::size_t i = 0; i < missing.size() && i < 3; ++i) {
      names += (i ? ", " : "") + pb::Utf16ToUtf8(missing[i]) + ".dwo";
    }
    o.notice(dir + " lacks " + std::to_string(missing.size()) +
             " of the client's record views: " + names + (missing.size() > 3 ? ", ..." : ""));
  }
  return "";
}

// gs_commno from the options or from the database's persons: "" or why the session cannot have
// the community it needs.
std::string SetCommunity(const ClientSessionOptions& o) {
  if (o.community) {
    client::gs_commno = *o.community;
    return "";
  }
  if (o.community_default == CommunityDefault::kNone) return "";
  pb::Value v;
  pb::Value* targets[] = {&v};
  const bool read =
      client::sqlca.SelectInto(u"select min ( commno ) from tc_ge_personinfo", {}, targets) != -1;
  const std::string trouble = DatabaseTrouble(client::sqlca);
  const std::string why = trouble.empty() ? "cannot read the community of the persons: " +
                                                pb::Utf16ToUtf8(client::sqlca.SQLErrText)
                                          : trouble;
  client::sqlca.Commit();
  if (o.community_default == CommunityDefault::kIfAny) {
    client::gs_commno = v.is_null() ? u"" : pb::StringOf(v);
    return "";
  }
  if (!read || v.is_null()) return read ? "no community in the database" : why;
  client::gs_commno = pb::StringOf(v);
  return "";
}

}  // namespace

std::string OpenClientSession(const ClientSessionOptions& options) {
  client::ResetGlobals();
  pb::SetToday(options.today);
  InstallLibrary();
  if (std::string error = LoadViews(options); !error.empty()) return error;
  if (std::string error = client::OpenClientDatabase(client::sqlca, options.db); !error.empty()) {
    return error;
  }
  client::gl_userid = options.user;
  client::gs_workparm.Set(5, options.days);
  if (std::string error = SetCommunity(options); !error.empty()) {
    client::sqlca.Disconnect();
    return error;
  }
  pb::ui::Open<client::w_main>();
  return "";
}

void CloseClientSession() {
  for (pb::ui::Window* w : pb::ui::Runtime::Current().windows()) {
    if (w->IsOpen()) pb::ui::Close(*w);
  }
  pb::ui::RunPostedUntilIdle();
  client::sqlca.Rollback();
  client::sqlca.Disconnect();
}

std::string DatabaseTrouble(const pb::Transaction& t) {
  if (t.ConnectionLost()) return "the connection to the database was lost";
  if (t.Damaged()) {
    return "the database is damaged (" + pb::Utf16ToUtf8(*t.Damaged()) +
           "): nothing more was stored in it";
  }
  return "";
}

}  // namespace quality
