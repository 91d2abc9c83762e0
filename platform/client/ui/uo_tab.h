// uo_tab: the client's tab control, the class of the windows' invisible page holders.
//
// Its own selectionchanged handling (it logs the new index on the property recorder as
// "<name>.selectionchanged") runs before the window's script for the instance; which page is
// the client's current one is the window's business (it sets guo_tabpg_now).
#pragma once

#include "platform/pb/ui/ui_tab.h"

namespace client {

class uo_tab : public pb::ui::Tab {
 public:
  uo_tab();
};

}  // namespace client
