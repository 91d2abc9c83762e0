// The client around the library when a job runs it headless: sqlca on a client database, the
// record views and the library's views registered, the library installed, the day pinned, the
// user, the look-ahead days and the community set, and the client's main frame open. Every job
// of the dorvex command opens its session here, from values alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/pb/core/value.h"
#include "platform/pb/sql/sql.h"

namespace quality {

// Where gs_commno comes from when the options name no community.
enum class CommunityDefault {
  kNone,      // left empty: the job reads no community (the reminder, the pending-items window)
  kRequired,  // the smallest community number of the database's persons; the session is refused
              // without one, since a quality score stored under no community belongs to no one
  kIfAny,     // the same, or empty when the persons name none or cannot be read
};

struct ClientSessionOptions {
  std::string db;                 // a client database file or a PostgreSQL connection text
  std::string views;              // the record views' folder; "": client::RecordViewsDirectory()
  std::optional<pb::Date> today;  // pins today(); none: the system date
  std::int32_t user = 1;          // gl_userid
  pb::Value days = pb::Value::Null();       // element 5 of gs_workparm (a text, or null)
  std::optional<std::u16string> community;  // gs_commno; none: `community_default`
  CommunityDefault community_default = CommunityDefault::kNone;
  // The job needs the record view of every record type (the check): a folder that holds none is
  // refused, one that lacks some is told through `notice` and kept.
  bool all_views = false;
  // Receives what the session tells without failing; none: it is not told.
  std::function<void(const std::string&)> notice;
};

// Sets the client up on the current runtime. "" or the error for the user (the views' folder
// does not exist or a record view does not load, the database is refused, the community cannot
// be read); after an error sqlca is disconnected and no window is open. Nothing is written to the
// database.
std::string OpenClientSession(const ClientSessionOptions& options);

// Closes every window and disconnects sqlca (committing nothing that is pending).
void CloseClientSession();

// What makes everything a job read or would write suspect: "the connection to the database was
// lost", "the database is damaged (...)"; "" when neither. Ask before disconnecting.
std::string DatabaseTrouble(const pb::Transaction& t);

}  // namespace quality
