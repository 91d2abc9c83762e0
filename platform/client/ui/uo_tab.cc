// uo_tab (see uo_tab.h).
#include "platform/client/ui/uo_tab.h"

namespace client {

// Records the event's second argument, the new page index, as a long on every selection change.
uo_tab::uo_tab() : pb::ui::Tab(u"uo_tab") {
  On(u"selectionchanged", [](pb::ui::EventContext& e) -> long {
    pb::ui::RecordWrite(e.self, u"selectionchanged", pb::Value::Long(e.long_arg(1)));
    return 0;
  });
}

}  // namespace client
