// w_selectpc (see w_selectpc.h).
#include "quality/checkwindow/w_selectpc.h"

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/views/library_views.h"

namespace quality {
namespace {

using pb::Value;
using pb::ui::EventContext;

// Sets weight and charset only; the other font properties keep the defaults of pb::ui::Font.
pb::ui::Font Song(int weight, int charset) {
  pb::ui::Font f;
  f.weight = weight;
  f.charset = charset;
  return f;
}

}  // namespace

w_selectpc::w_selectpc() : pb::ui::Window(u"w_selectpc", pb::ui::WindowType::Response) {
  // The static's initializer runs once per process, at the first picker's construction, and the
  // comma expression turns the call into a value to store. It stands ahead of the controls so that
  // the views are registered before dw_1 names its data object.
  static const bool registered = (RegisterLibraryViews(), true);
  (void)registered;
  SetWidth(1591);
  SetHeight(720);
  SetTitle(u"选择数据质量模板批次");
  SetProperty(u"titlebar", Value::Bool(true));
  SetProperty(u"controlmenu", Value::Bool(true));
  SetProperty(u"center", Value::Bool(true));
  SetProperty(u"icon", Value::Text(u"AppIcon!"));
  SetProperty(u"backcolor", Value::Long(67108864));

  auto& c = controls();
  st_1 = &c.Add<pb::ui::StaticText>(u"st_1");
  st_1->SetGeometry(315, 280, 274, 48);
  st_1->SetText(u"选择批次：");
  st_1->SetFont(Song(400, 134));
  st_1->SetTextColor(33554432);
  st_1->SetBackColor(67108864);
  st_1->SetProperty(u"focusrectangle", Value::Bool(false));

  dw_1 = &c.Add<pb::ui::DataWindowControl>(u"dw_1");
  dw_1->SetGeometry(590, 252, 558, 116);
  dw_1->SetDataObject(u"d_selectquerypc_list");
  dw_1->SetProperty(u"border", Value::Bool(false));
  dw_1->SetTabOrder(10);

  st_msg = &c.Add<pb::ui::StaticText>(u"st_msg");
  st_msg->SetGeometry(105, 36, 1285, 60);
  st_msg->SetText(u"选择数据质量模板批次");
  st_msg->SetFont(Song(700, 0));
  st_msg->SetTextColor(33554432);
  st_msg->SetBackColor(16777215);
  st_msg->SetProperty(u"focusrectangle", Value::Bool(false));

  cb_cancel = &c.Add<client::uo_button>(u"cb_cancel");
  cb_cancel->SetGeometry(850, 504, 279, 96);
  cb_cancel->SetPicture(u"bmp\\cb_cancel.bmp");
  cb_cancel->SetToolTip(u"取消");

  cb_ok = &c.Add<client::uo_button>(u"cb_ok");
  cb_ok->SetGeometry(384, 504, 279, 96);
  cb_ok->SetPicture(u"bmp\\cb_ok.bmp");
  cb_ok->SetToolTip(u"确定");

  // The rectangle spans 0 to 128 from the top and so encloses st_msg, which spans 36 to 96; ln_2
  // crosses it at 124, near its lower edge.
  r_1 = &c.Add<pb::ui::RectangleControl>(u"r_1");
  r_1->SetGeometry(0, 0, 1614, 128);
  r_1->SetProperty(u"fillcolor", Value::Long(1073741824));
  r_1->SetProperty(u"linethickness", Value::Long(4));
  r_1->SetProperty(u"linecolor", Value::Long(134217737));

  ln_1 = &c.Add<pb::ui::LineControl>(u"ln_1");
  ln_1->SetEnds(-46, 468, 1641, 468);
  ln_1->SetProperty(u"linethickness", Value::Long(4));
  ln_1->SetProperty(u"linecolor", Value::Long(134217741));

  ln_2 = &c.Add<pb::ui::LineControl>(u"ln_2");
  ln_2->SetEnds(0, 124, 1623, 124);
  ln_2->SetProperty(u"linethickness", Value::Long(4));
  ln_2->SetProperty(u"linecolor", Value::Long(134217741));

  On(u"open", [this](EventContext&) -> long {
    pb::DwEngine& form = dw_1->engine();
    // The transaction must be set before the insert, which needs it to fill the list.
    form.SetTransObject(&client::sqlca);
    const long row = form.InsertRow(0);  // the first row fills the drop-down list
    pb::DwEngine* list = nullptr;
    if (row > 0 && form.GetChild(u"pc", list) == 1 && list->RowCount() >= 1) {
      // Preselects the batch in the list's last row: for rows 3, 4 and 7 it is 7. With an empty
      // list this is skipped, and pc stays as the insert left it.
      form.SetItem(row, u"pc",
                   Value::Long(pb::LongOf(list->GetItemNumber(list->RowCount(), u"isshow"))));
    }
    return 0;
  });

  cb_ok->On(u"clicked", [this](EventContext&) -> long {
    const long row = dw_1->engine().GetRow();
    if (row < 1) return 0;
    const Value pc = dw_1->engine().GetItemNumber(row, u"pc");
    // Without a batch the message is shown and the picker stays open, so the user can still choose
    // or cancel.
    if (pc.is_null()) {
      pb::ui::MessageBox(u"提示", u"请选择数据质量模板的批次！");
      return 0;
    }
    // The batch goes back as text, passing through a long first, so that 7 is returned as "7"
    // without decimals.
    pb::ui::CloseWithReturn(*this, pb::ui::Parm(pb::StringOf(Value::Long(pb::LongOf(pc)))));
    return 0;
  });

  // Cancel does not look at dw_1, so it closes the picker whatever is selected there.
  cb_cancel->On(u"clicked", [this](EventContext&) -> long {
    pb::ui::CloseWithReturn(*this, pb::ui::Parm(u""));
    return 0;
  });
}

// Selects a batch as a user would, so only one that the drop-down list holds is accepted: with
// rows 3, 4 and 7, Choose(4) sets pc and returns 1, while Choose(5) returns -1 and leaves pc
// alone. A missing form row or list also gives -1.
int w_selectpc::Choose(std::int32_t batch) {
  pb::DwEngine& form = dw_1->engine();
  const long row = form.GetRow();
  pb::DwEngine* list = nullptr;
  if (row < 1 || form.GetChild(u"pc", list) != 1) return -1;
  for (long r = 1; r <= list->RowCount(); ++r) {
    const Value v = list->GetItemNumber(r, u"isshow");
    // The null test comes first so that a row without a number cannot match a batch.
    if (!v.is_null() && pb::LongOf(v) == batch) {
      return form.SetItem(row, u"pc", Value::Long(batch)) == 1 ? 1 : -1;
    }
  }
  return -1;
}

// Queues the answer for a picker that opens later, so the lambda holds the batch by value. Batch 0
// keeps the open script's preselection, and so does a batch that Choose does not find; OK is
// clicked in either case.
void QueueBatchChoice(std::int32_t batch) {
  pb::ui::Runtime::Current().QueueResponse(u"w_selectpc", [batch](pb::ui::Window& w) {
    auto* picker = dynamic_cast<w_selectpc*>(&w);
    if (picker == nullptr) return;
    if (batch != 0) picker->Choose(batch);
    picker->cb_ok->Click();
  });
}

void QueueBatchCancel() {
  pb::ui::Runtime::Current().QueueResponse(u"w_selectpc", [](pb::ui::Window& w) {
    if (auto* picker = dynamic_cast<w_selectpc*>(&w)) picker->cb_cancel->Click();
  });
}

}  // namespace quality
