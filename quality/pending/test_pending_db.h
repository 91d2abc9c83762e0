// Test fixture of the pending-items tests: a private copy of the seeded demo community on
// client::sqlca, with the record views and fixture views in the global registry, the clock
// pinned to the demo day and the main frame w_main open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/ui/ui_app.h"

namespace quality::testing {

class PendingDb {
 public:
  // Resets the client's globals, connects sqlca to a fresh copy, sets gl_userid and element 5
  // of gs_workparm (`days`; a null text leaves it null) and opens w_main.
  explicit PendingDb(std::int32_t user = 1, pb::Value days = pb::Value::Text(u"7"));
  ~PendingDb();
  PendingDb(const PendingDb&) = delete;
  PendingDb& operator=(const PendingDb&) = delete;

  pb::ui::Runtime& runtime() { return *runtime_; }
  // A count through raw SQL on sqlca (-1 on failure).
  long long Count(const std::u16string& sql);
  // Empties the tables of the six affair record types and runs `inserts` on sqlca, committed:
  // a small fixture of due and not-due affairs dated from the pinned demo day.
  void PlantAffairs(const std::vector<const char16_t*>& inserts);

 private:
  pb::ui::ScopedRuntime runtime_;
  std::string path_;
};

}  // namespace quality::testing
