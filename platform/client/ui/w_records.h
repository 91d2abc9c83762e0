// w_records: a record type's page as the module menu opens it: a sheet of the frame, maximised,
// holding the client's tab control with one record page (the list view, or the form view for a
// type shown one record at a time) retrieved from sqlca.
#pragma once

#include <string>
#include <string_view>

#include "platform/client/record_types.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/ui/ui_window.h"

namespace client {

class w_records : public pb::ui::Window {
 public:
  explicit w_records(const RecordType& type);

  // The record type's key (its menu entry's stringpara).
  const std::u16string& key() const { return key_; }

  uo_tab* tab_1 = nullptr;  // owned by the control list
  // The record page, once open (invalid when its view did not load).
  pb::ui::Ref<uo_tabpg_datawindow> page;

 private:
  void Fit();

  std::u16string key_;
};

}  // namespace client
