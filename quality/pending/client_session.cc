// The command's client (see client_session.h).
#include "quality/pending/client_session.h"

#include "platform/client/schema.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/w_main.h"
#include "platform/client/views.h"
#include "platform/pb/clock.h"
#include "platform/pb/dw_registry.h"
#include "platform/pb/ui_app.h"
#include "platform/pb/ui_window.h"
#include "platform/pb/utf.h"
#include "quality/pending/w_waitdeal.h"
#include "quality/views/library_views.h"

namespace quality {

// Puts the global client state in place for one run and takes it down again. The reset comes
// first, ahead of the user and the days set on those globals, and the frame opens last, once
// database, views, day and window registration are ready. A view error disconnects sqlca again
// before returning.
std::string OpenClientSession(const ClientSessionOptions& options) {
  client::ResetGlobals();
  std::string error = client::OpenClientDatabase(client::sqlca, options.db);
  if (!error.empty()) return error;
  std::vector<std::u16string> errors;
  client::LoadRecordViews(pb::DwRegistry::Global(), &errors);
  RegisterLibraryViews(pb::DwRegistry::Global(), &errors);
  if (!errors.empty()) {
    client::sqlca.Disconnect();
    return "record view: " + pb::Utf16ToUtf8(errors.front());
  }
  pb::SetToday(options.today);
  client::gl_userid = options.user;
  client::gs_workparm.Set(5, options.days);
  RegisterPendingWindow();
  pb::ui::Open<client::w_main>();
  return "";
}

void CloseClientSession() {
  for (pb::ui::Window* w : pb::ui::Runtime::Current().windows()) {
    if (w->IsOpen()) pb::ui::Close(*w);
  }
  // Work posted by the closing windows runs while sqlca is still connected.
  pb::ui::RunPostedUntilIdle();
  client::sqlca.Rollback();
  client::sqlca.Disconnect();
}

}  // namespace quality
