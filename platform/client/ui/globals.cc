// The client's globals (see globals.h).
#include "platform/client/ui/globals.h"

#include "platform/client/ui/uo_tabpg.h"

namespace client {

// Holds the client's shared state in one place; a reset drops the connection first and then
// empties the rest.
pb::Transaction sqlca;
std::int32_t gl_userid = 0;
std::u16string gs_commno;
StringArray gs_workparm;
pb::ui::Ref<uo_tabpg_datawindow> guo_tabpg_now;

// Uses find because the map's own operator[] would insert an element and could not run in a const
// method.
pb::Value StringArray::operator[](int index) const {
  const auto it = items_.find(index);
  return it == items_.end() ? pb::Value::Null(pb::Kind::Text) : it->second;
}

void StringArray::Set(int index, pb::Value value) { items_[index] = std::move(value); }

void ResetGlobals() {
  sqlca.Disconnect();
  gl_userid = 0;
  gs_commno.clear();
  gs_workparm.Clear();
  guo_tabpg_now = {};
}

}  // namespace client
