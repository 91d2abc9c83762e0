// m_check_pop: the bulk-correction popup menu that the client's windows pop up over a sheet of
// records. One top item, m_dorvex ("数据质量检查"), holds eight items: two corrections that are
// handed to the frame's active sheet as posted events (ue_xm_blank, ue_sfzh_x), a separator, and
// five batch changes of award data that have no action of their own here.
//
// The menu does none of the correction work: the sheet's own handlers do, after the click has
// returned. Every item but the separator starts disabled; the client enables what it offers.
//
// Ownership: the client creates the menu (std::make_unique<m_check_pop>()), attaches it to one
// of its windows with SetParentWindow, pops it up and destroys it; the items live exactly as
// long as the menu.
#pragma once

#include "platform/pb/ui/ui_menu.h"

namespace quality {

class m_check_pop : public pb::ui::Menu {
 public:
  m_check_pop();

  // The top item; valid for the menu's lifetime.
  pb::ui::Menu& m_dorvex() const { return *m_dorvex_; }

 private:
  pb::ui::Menu* m_dorvex_ = nullptr;  // owned by this menu's Item list
};

// Makes this menu the one the client pops up on a right-click in a record page, with
// f_replace_blank as the client's blank removal for names.
void InstallCheckPop();

}  // namespace quality
