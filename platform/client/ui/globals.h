// The client's global variables that the data-quality library reads and writes: the connection
// `sqlca`, the logged-in user `gl_userid`, the community number `gs_commno`, the work
// parameters `gs_workparm` and the current record page `guo_tabpg_now`.
//
// They are process-wide, as the client's globals are. Tests that need a clean client call
// ResetGlobals() (it disconnects sqlca). guo_tabpg_now is a weak reference: a page that closes
// makes it invalid, so every reader tests IsValid before using it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/pb/core/value.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/ui/ui_object.h"

namespace client {

class uo_tabpg_datawindow;

// The client's string array of work parameters, counted from 1. An element never written (or
// outside the array) reads as a null text; an element may also hold a null on purpose.
class StringArray {
 public:
  pb::Value operator[](int index) const;
  void Set(int index, pb::Value value);
  void Clear() { items_.clear(); }

 private:
  std::map<int, pb::Value> items_;
};

extern pb::Transaction sqlca;
extern std::int32_t gl_userid;
extern std::u16string gs_commno;
extern StringArray gs_workparm;
extern pb::ui::Ref<uo_tabpg_datawindow> guo_tabpg_now;

// Disconnects sqlca and gives every other global its starting value (0, "", no parameters,
// no current page).
void ResetGlobals();

}  // namespace client
