// What a job could not save. The check run and the pending scan write record states, marks and
// the quality score as they go and, like the client's scripts, carry on when the database
// refuses a write; the command must still say so and fail. SaveWatch listens on a transaction
// for the refused writes; WhyNotWritable tells beforehand that none will succeed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace dorvex_cli {

// "" when --db names a database this process can open for reading: a PostgreSQL connection
// text (the server answers for itself) or a readable file; else UnreadableFile's message.
std::string UnreadableDatabase(const std::string& db);

// "" when the database file and its folder can be written by this process; otherwise why not,
// in a clerk's words ("FILE is read-only"). A file that does not exist, and a PostgreSQL
// database, are left to the opening and to the writes themselves.
std::string WhyNotWritable(const std::string& db);

// Counts the writes `t` refuses while it lives. Not copyable; REQUIRES `t` to outlive it.
class SaveWatch {
 public:
  explicit SaveWatch(pb::Transaction& t);
  ~SaveWatch();
  SaveWatch(const SaveWatch&) = delete;
  SaveWatch& operator=(const SaveWatch&) = delete;

  bool any() const { return !refused_.empty(); }
  // What was not saved, by table: "3 changes to tc_ge_personrelation, 1 change to
  // ts_dataquality, 1 commit"; "" when nothing was refused.
  std::string Summary() const;
  // The job's failure in a clerk's words, naming each of the database's reasons once: "the
  // database refused writes (database is locked); not saved: ..."; "" when nothing was
  // refused. `read_only` is what WhyNotWritable said at the start.
  std::string Failure(const std::string& read_only) const;

 private:
  pb::Transaction& t_;
  std::map<std::string, int> refused_;  // table name (or "" for a commit) -> count
  std::vector<std::string> reasons_;    // the database's reasons, each once, in order
  bool lost_ = false;                   // a reason for a lost connection is among them
};

// One failure per item of `w`'s last run that could not be counted: "could not count ITEM:
// REASON".
template <typename Window>
std::vector<std::string> UncountedItems(const Window& w) {
  std::vector<std::string> out;
  for (const auto& item : w.uncounted) {
    std::string line = "could not count " + pb::Utf16ToUtf8(item.ename);
    if (!item.reason.empty()) line += ": " + pb::Utf16ToUtf8(item.reason);
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace dorvex_cli
