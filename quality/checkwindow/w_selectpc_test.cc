// Tests of the batch picker: the offered batches, the preselection, the answers of confirm,
// cancel and the title-bar close, and the empty list.
#include "quality/checkwindow/w_selectpc.h"

#include <gtest/gtest.h>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkwindow/test_checkwindow_db.h"

namespace quality {
namespace {

using pb::Value;

// gtest builds a fresh fixture for each test, so scripted responses and recorded message boxes do
// not carry over from one test to the next.
class PickerTest : public ::testing::Test {
 protected:
  // An empty text means the database opened; a fatal failure here makes gtest skip the test body.
  void SetUp() override { ASSERT_EQ(testing::OpenFixtureDatabase(), ""); }
  // Opens the picker as the check run does; the answer read afterwards.
  std::u16string Pick() {
    // The open is modal, so a response must be queued before Pick() is called.
    pb::ui::OpenWithParm<w_selectpc>(pb::ui::Parm(u""));
    const Value& v = pb::ui::Message().StringParm;
    // A null answer becomes a visible marker, so it cannot pass for the empty text of a cancel.
    return v.is_null() ? u"<null>" : v.text();
  }
  pb::ui::ScopedRuntime rt;
};

TEST_F(PickerTest, OffersTheDistinctPositiveBatchesAscendingAndPreselectsTheLast) {
  std::vector<double> offered;
  Value preselected;
  // The script runs while Pick() is opening the window, and its captured locals are read only
  // after that. An ASSERT inside it leaves the lambda, not the test.
  rt->QueueResponse(u"w_selectpc", [&](pb::ui::Window& win) {
    auto& p = dynamic_cast<w_selectpc&>(win);
    pb::DwEngine* list = nullptr;
    ASSERT_EQ(p.dw_1->engine().GetChild(u"pc", list), 1);
    for (long r = 1; r <= list->RowCount(); ++r) {
      offered.push_back(list->GetItemNumber(r, u"isshow").AsDouble());
    }
    EXPECT_EQ(list->GetItemString(1, u"pc"), Value::Text(u"第1批"));
    preselected = p.dw_1->engine().GetItemNumber(1, u"pc");
    p.cb_ok->Click();
  });
  // Batches 1, 2 and 5 are offered, so confirming without a choice answers the highest as text.
  EXPECT_EQ(Pick(), u"5");
  EXPECT_EQ(offered, (std::vector<double>{1, 2, 5}));
  EXPECT_EQ(preselected.AsDouble(), 5);
}

TEST_F(PickerTest, Answers) {
  QueueBatchChoice(2);
  EXPECT_EQ(Pick(), u"2");
  QueueBatchCancel();
  EXPECT_EQ(Pick(), u"");
  // Closed from the title bar: the opening parameter stays.
  rt->QueueResponse(u"w_selectpc", [](pb::ui::Window& win) { win.CloseFromTitleBar(); });
  // Pick() opens with an empty parameter, which replaces this text; the title-bar close then
  // leaves that empty parameter as the answer.
  pb::ui::Message().StringParm = Value::Text(u"stale");
  EXPECT_EQ(Pick(), u"");
  EXPECT_TRUE(rt->message_boxes().records().empty());
}

TEST_F(PickerTest, AnEmptyListAsksForABatchAndStaysOpen) {
  ASSERT_EQ(client::sqlca.Execute(u"DELETE FROM ts_changelessquery"), 0);
  bool open_after_ok = false;
  rt->QueueResponse(u"w_selectpc", [&](pb::ui::Window& win) {
    auto& p = dynamic_cast<w_selectpc&>(win);
    EXPECT_TRUE(p.dw_1->engine().GetItemNumber(1, u"pc").is_null());
    p.cb_ok->Click();
    // Read between the two clicks: confirming without a batch must leave the window open, and the
    // cancel then ends it.
    open_after_ok = p.IsOpen();
    p.cb_cancel->Click();
  });
  EXPECT_EQ(Pick(), u"");
  EXPECT_TRUE(open_after_ok);
  // Fatal, because the next lines index the first record.
  ASSERT_EQ(rt->message_boxes().records().size(), 1u);
  EXPECT_EQ(rt->message_boxes().records()[0].title, u"提示");
  EXPECT_EQ(rt->message_boxes().records()[0].text, u"请选择数据质量模板的批次！");
}

TEST_F(PickerTest, OnlyPositiveBatchesAreOffered) {
  // In SQL a null isshow does not satisfy "> 0", so rows with null survive this delete along with
  // those at 0.
  ASSERT_EQ(client::sqlca.Execute(u"DELETE FROM ts_changelessquery WHERE isshow > 0"), 0);
  ASSERT_EQ(client::sqlca.Execute(u"INSERT INTO ts_changelessquery VALUES (9, 'q', 'c', "
                                  u"'d_thing', 'name = ''v''', -3, '1')"),
            0);
  client::sqlca.Commit();
  // Starts at -1 so that a script that never reached the count cannot pass for an empty list.
  long offered = -1;
  rt->QueueResponse(u"w_selectpc", [&](pb::ui::Window& win) {
    auto& p = dynamic_cast<w_selectpc&>(win);
    pb::DwEngine* list = nullptr;
    ASSERT_EQ(p.dw_1->engine().GetChild(u"pc", list), 1);
    offered = list->RowCount();
    EXPECT_TRUE(p.dw_1->engine().GetItemNumber(1, u"pc").is_null());
    p.cb_cancel->Click();
  });
  EXPECT_EQ(Pick(), u"");
  EXPECT_EQ(offered, 0);  // null, 0 and -3 make no batch
}

TEST_F(PickerTest, DesignValues) {
  // Constructed but never opened, so only values set by construction are checked.
  w_selectpc p;
  EXPECT_EQ(p.Type(), pb::ui::WindowType::Response);
  EXPECT_EQ(p.Width(), 1591);
  EXPECT_EQ(p.Height(), 720);
  EXPECT_EQ(p.Title(), u"选择数据质量模板批次");
  const std::u16string_view names[] = {u"st_1",   u"dw_1", u"st_msg", u"cb_cancel",
                                       u"cb_ok", u"r_1",  u"ln_1",   u"ln_2"};
  ASSERT_EQ(p.controls().size(), 8);
  // The control list counts from 1 and the array from 0; the order compared is creation order.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.controls().At(i + 1)->name(), names[i]);
  EXPECT_EQ(p.dw_1->DataObject(), u"d_selectquerypc_list");
  EXPECT_EQ(p.cb_ok->X(), 384);
  EXPECT_EQ(p.cb_cancel->X(), 850);
  EXPECT_EQ(p.cb_ok->GetProperty(u"powertiptext"), Value::Text(u"确定"));
  EXPECT_EQ(p.st_msg->font().weight, 700);
}

}  // namespace
}  // namespace quality
