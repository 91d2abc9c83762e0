// The record sheet (see w_records.h).
#include "platform/client/ui/w_records.h"

#include <algorithm>

#include "platform/client/ui/globals.h"
#include "platform/pb/ui/ui_app.h"

namespace client {

w_records::w_records(const RecordType& type) : pb::ui::Window(u"w_records"), key_(type.key) {
  SetTitle(type.title);
  SetWidth(3465);
  SetHeight(2060);
  SetProperty(u"titlebar", pb::Value::Bool(false));
  SetProperty(u"border", pb::Value::Bool(false));
  SetProperty(u"backcolor", pb::Value::Long(67108864));
  SetState(pb::ui::WindowState::Maximized);
  tab_1 = &controls().Add<uo_tab>(u"tab_1");

  On(u"open", [this, single = type.issingle == 1](pb::ui::EventContext&) -> long {
    const std::u16string view = u"d_" + key_ + (single ? u"_f" : u"");
    if (single) {
      pb::ui::Ref<uo_tabpg_form> form;
      tab_1->OpenTabWithParm(form, pb::ui::Parm(view), 0);
      page = form;
    } else {
      pb::ui::Ref<uo_tabpg_grid> grid;
      tab_1->OpenTabWithParm(grid, pb::ui::Parm(view), 0);
      page = grid;
    }
    if (!page.IsValid() || !page->opened()) return 0;
    page->SetText(Title());
    page->is_stringpara = key_;
    page->ii_issingle = single ? 1 : 0;
    pb::ui::DataWindowControl& dw = *page->dw_1;
    dw.SetProperty(u"vscrollbar", pb::Value::Bool(true));
    dw.SetProperty(u"hscrollbar", pb::Value::Bool(true));
    dw.engine().Retrieve();
    // The read ends its transaction, so that the page holds no lock on the database.
    sqlca.Commit();
    tab_1->SelectTab(1);
    Fit();
    return 0;
  });
  On(u"resize", [this](pb::ui::EventContext&) -> long {
    Fit();
    return 0;
  });
}

// The tab fills the sheet and the page's list fills the tab's body.
void w_records::Fit() {
  tab_1->SetGeometry(0, 0, std::max(Width() - 20, 0), std::max(Height() - 20, 0));
  if (page.IsValid())
    page->dw_1->SetGeometry(0, 0, std::max(Width() - 40, 0), std::max(Height() - 140, 0));
}

}  // namespace client
