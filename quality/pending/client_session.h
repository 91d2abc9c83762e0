// The client around the pending-items objects when the dorvex command runs them: sqlca on a
// client database, the record views and the library's views registered, the day pinned, the
// user and the look-ahead days set, the pending-items window registered and the main frame open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/pb/value.h"

namespace quality {

struct ClientSessionOptions {
  std::string db;                    // the client database file
  std::optional<pb::Date> today;     // pins today(); none: the system date
  std::int32_t user = 1;             // gl_userid
  pb::Value days = pb::Value::Null();  // element 5 of gs_workparm (a text, or null)
};

// Sets the client up on the current runtime. "" or the error for the user (the database is
// refused, a record view does not load); nothing is written to the database.
std::string OpenClientSession(const ClientSessionOptions& options);

// Closes every window and disconnects sqlca (committing nothing that is pending).
void CloseClientSession();

}  // namespace quality
