// What a statement does to the open transaction and to SQLCode, told by its first keywords.
// Shared by the two database backends of the transaction object.
#pragma once

#include <string_view>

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

}  // namespace pb
