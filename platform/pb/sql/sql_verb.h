// What a statement does to the open transaction and to SQLCode, told by its first keywords.
// Shared by the two database backends of the transaction object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pb {

enum class Verb {
  kOther,      // runs inside the transaction, opening it first
  kChange,     // INSERT/UPDATE/DELETE: "no row changed" is SQLCode 100
  kCommit,     // routed to Commit()
  kRollback,   // routed to Rollback()
  kBegin,      // opens the transaction if none is open
  kSavepoint,  // SAVEPOINT, RELEASE, ROLLBACK TO: run as written
};

Verb VerbOf(std::u16string_view sql);

// The first `count` keywords of a statement, ASCII lower-cased, skipping blanks, comments and
// opening parentheses in front of each; "" for each that is not there.
std::vector<std::string> Keywords(std::u16string_view s, int count);

}  // namespace pb
