// The check window with the real check run on the seeded demo community, driven as a user
// would: open the window through the module menu, answer the batch picker, click the check
// button, then read the controls and replay a finding.
#include <gtest/gtest.h>

#include "platform/client/access.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/strings.h"
#include "platform/pb/ui_app.h"
#include "quality/checkrun/check_run.h"
#include "quality/checkwindow/test_checkwindow_db.h"
#include "quality/checkwindow/w_selectpc.h"

namespace quality {
namespace {

using pb::Value;

class CheckRunWindowTest : public ::testing::Test {
 protected:
  w_dorvex* Open(std::int32_t user = client::kUserAll) {
    const std::string error = testing::OpenDemoCommunity(300, user);
    EXPECT_EQ(error, "");
    if (!error.empty()) return nullptr;
    InstallCheckWindow();
    frame = pb::ui::Open<client::w_main>();
    if (!frame.IsValid() || frame->wf_open(u"902") != 1) return nullptr;
    rt->message_boxes().Clear();
    return frame->last_opened().As<w_dorvex>().get();
  }
  pb::ui::ScopedRuntime rt;
  pb::ui::Ref<client::w_main> frame;
};

TEST_F(CheckRunWindowTest, ARunFillsTheWindowAndOpensTheFirstItem) {
  w_dorvex* w = Open();
  ASSERT_NE(w, nullptr);
  QueueBatchChoice(0);
  EXPECT_EQ(w->cb_check->Click(), 1);
  rt->RunPostedUntilIdle();
  ASSERT_FALSE(w->sle_degree->Text().empty());
  const auto& boxes = rt->message_boxes().records();
  ASSERT_FALSE(boxes.empty());
  bool rate_shown = false;
  for (const auto& b : boxes) {
    if (b.title == u"提示信息" && b.text.rfind(u"数据合格率为", 0) == 0) rate_shown = true;
  }
  EXPECT_TRUE(rate_shown);
  EXPECT_GT(w->il_pc, 0);
  EXPECT_EQ(w->hpb_1->MaxPosition(), w->hpb_1->Position());

  // The run ends on the first listed item: its page is open and shared into the record list.
  ASSERT_GE(w->dw_head->engine().RowCount(), 1);
  EXPECT_EQ(w->dw_head->engine().GetRow(), 1);
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(w->dw_content->DataObject(), page->dw_1->DataObject());
  EXPECT_EQ(w->dw_content->engine().RowCount(), page->dw_1->engine().RowCount());
  EXPECT_EQ(w->gb_3->Text().rfind(u"【", 0), 0u);

  // Replaying the first finding of the item (every item has one, if only "没有数据").
  ASSERT_GE(w->dw_detail->engine().RowCount(), 1);
  const Value item = w->dw_head->engine().GetItemNumber(1, u"nameorder");
  for (long r = 1; r <= w->dw_detail->engine().RowCount(); ++r) {
    EXPECT_EQ(w->dw_detail->engine().GetItemNumber(r, u"nameorder"), item);
  }
  {
    EXPECT_EQ(w->dw_detail->Click(1), 0);
    // The record list still shares its rows with the page, which acts on the same records.
    EXPECT_EQ(page->dw_1->engine().RowCount(), w->dw_content->engine().RowCount());
    EXPECT_NE(w->gb_3->Text().find(u"不合格记录：共"), std::u16string::npos);
  }
}

TEST_F(CheckRunWindowTest, CancellingThePickerChangesNothing) {
  w_dorvex* w = Open();
  ASSERT_NE(w, nullptr);
  QueueBatchCancel();
  w->cb_check->Click();
  EXPECT_TRUE(w->sle_degree->Text().empty());
  EXPECT_EQ(w->dw_detail->engine().RowCount(), 0);
  EXPECT_EQ(w->il_pc, 0);
  EXPECT_TRUE(rt->message_boxes().records().empty());
}

}  // namespace
}  // namespace quality
