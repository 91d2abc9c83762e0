// The scripted user's ready-made actions in a batch-picker-like response window.
#include "platform/pb/ui/ui_user.h"

#include <gtest/gtest.h>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "platform/pb/ui/ui_tab.h"

namespace pb::ui {
namespace {

constexpr const char* kChoice = R"X(datawindow d_choice_ui
source external
column pc
  type number
)X";

class Chooser : public Window {
 public:
  explicit Chooser(const DwRegistry* registry) : Window(u"w_chooser", WindowType::Response) {
    dw = &controls().Add<DataWindowControl>(u"dw_1", u"datawindow", registry);
    auto& ok = controls().Add<PictureButton>(u"cb_ok");
    auto& cancel = controls().Add<PictureButton>(u"cb_cancel");
    auto& tab = controls().Add<Tab>(u"tab_1");
    Ref<TabPage> page;
    tab.OpenTab(page, 0);
    page->set_name(u"tabpage_1");
    page->controls().Add<SingleLineEdit>(u"sle_note");
    dw->SetDataObject(u"d_choice_ui");
    On(u"open", [this](EventContext&) {
      dw->engine().InsertRow(0);
      return 0L;
    });
    ok.On(u"clicked", [this](EventContext&) {
      const long row = dw->engine().GetRow();
      if (row < 1) return 0L;
      const Value pc = dw->engine().GetItemNumber(row, u"pc");
      if (pc.is_null()) {
        MessageBox(u"提示", u"请选择！");
        return 0L;
      }
      CloseWithReturn(*this, pb::StringOf(Value::Long(static_cast<int>(pc.number()))));
      return 0L;
    });
    cancel.On(u"clicked", [this](EventContext&) {
      CloseWithReturn(*this, u"");
      return 0L;
    });
  }
  DataWindowControl* dw;
};

struct UiUserTest : ::testing::Test {
  UiUserTest() { EXPECT_EQ(Utf16ToUtf8(registry.RegisterText(kChoice)), ""); }
  std::u16string Run(ResponseAction act) {
    rt->QueueResponse(u"w_chooser", std::move(act));
    OpenWithParm<Chooser>(u"", &registry);
    return Message().StringParm.text();
  }
  DwRegistry registry;
  ScopedRuntime rt;
};

TEST_F(UiUserTest, ChooseThenConfirm) {
  EXPECT_EQ(Run(user::Steps({user::Choose(u"dw_1", 1, u"pc", u"2"), user::Click(u"cb_ok")})),
            u"2");
  EXPECT_EQ(rt->user_log(), (std::vector<std::u16string>{u"choose dw_1 row 1 pc 2",
                                                         u"click cb_ok"}));
}

TEST_F(UiUserTest, ConfirmWithoutChoiceThenGiveUp) {
  EXPECT_EQ(Run(user::Click(u"cb_ok")), u"");
  ASSERT_EQ(rt->message_boxes().records().size(), 1u);
  EXPECT_EQ(rt->message_boxes().records()[0].text, u"请选择！");
  EXPECT_EQ(rt->user_log(), (std::vector<std::u16string>{
                                u"click cb_ok", u"left w_chooser open: closed from its title bar"}));
}

TEST_F(UiUserTest, StepsStopOnceTheWindowHasClosed) {
  EXPECT_EQ(Run(user::Steps({user::Click(u"cb_cancel"), user::Choose(u"dw_1", 1, u"pc", u"5"),
                             user::Click(u"cb_ok")})),
            u"");
  EXPECT_EQ(rt->user_log(), (std::vector<std::u16string>{u"click cb_cancel"}));
}

TEST_F(UiUserTest, MissingControlsAreNotedAndControlsAreFoundInPages) {
  Message().StringParm = Value::Text(u"kept");
  rt->QueueResponse(u"w_chooser",
                    user::Steps({user::Click(u"cb_none"), user::Type(u"SLE_NOTE", u"备注"),
                                 user::CloseFromTitleBar()}));
  Ref<Chooser> w = Open<Chooser>(&registry);
  EXPECT_EQ(Message().StringParm, Value::Text(u"kept"));
  EXPECT_EQ(rt->user_log(),
            (std::vector<std::u16string>{u"no button cb_none", u"type SLE_NOTE 备注",
                                         u"close w_chooser from its title bar"}));
}

}  // namespace
}  // namespace pb::ui
