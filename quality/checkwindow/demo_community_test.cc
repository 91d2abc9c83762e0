// The check window on the seeded demo community: opened through the client's module menu, its
// item list holds the menu's check items, and every item's drill-down page opens on the item's
// real record view with a narrowed SELECT that the database accepts.
#include <gtest/gtest.h>

#include "platform/client/access.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkwindow/test_checkwindow_db.h"

namespace quality {
namespace {

using pb::Value;

constexpr int kWindowEntry = 902;  // the menu entry of w_dorvex

class DemoCommunityTest : public ::testing::Test {
 protected:
  w_dorvex* Open(std::int32_t user) {
    const std::string error = testing::OpenDemoCommunity(300, user);
    EXPECT_EQ(error, "");
    if (!error.empty()) return nullptr;
    RegisterCheckWindow();
    frame = pb::ui::Open<client::w_main>();
    if (!frame.IsValid() || frame->wf_open(pb::StringOf(Value::Long(kWindowEntry))) != 1) {
      return nullptr;
    }
    return frame->last_opened().As<w_dorvex>().get();
  }
  pb::ui::ScopedRuntime rt;
  pb::ui::Ref<client::w_main> frame;
};

TEST_F(DemoCommunityTest, EveryItemOpensItsRecordView) {
  w_dorvex* w = Open(client::kUserAll);
  ASSERT_NE(w, nullptr);
  const long items = w->dw_head->engine().RowCount();
  EXPECT_GT(items, 20);
  EXPECT_EQ(w->hpb_1->MaxPosition(), items);
  for (long r = 1; r <= items; ++r) {
    const std::u16string key = w->dw_head->engine().GetItemString(r, u"ename").text();
    SCOPED_TRACE(std::string(key.begin(), key.end()));
    EXPECT_NE(key, u"w_waitdeal");
    EXPECT_NE(key, u"w_dorvex");
    w->wf_open(static_cast<int>(r));
    client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
    ASSERT_NE(page, nullptr);
    EXPECT_GE(page->ii_rowcount, 0) << pb::Utf16ToUtf8(client::sqlca.SQLErrText);
    EXPECT_EQ(w->tab_1->PageCount(), 1);
  }
}

// A finding's SELECT comes from the item's form view while the record list holds the list view
// of the item's page, and the replay reads its rows by position: every item's two views must
// have the same columns in the same order.
TEST_F(DemoCommunityTest, EveryItemsListAndFormViewsHaveTheSameColumns) {
  w_dorvex* w = Open(client::kUserAll);
  ASSERT_NE(w, nullptr);
  const pb::DwRegistry& r = pb::DwRegistry::Global();
  for (long row = 1; row <= w->dw_head->engine().RowCount(); ++row) {
    const std::u16string key = pb::Trim(w->dw_head->engine().GetItemString(row, u"ename").text());
    SCOPED_TRACE(pb::Utf16ToUtf8(key));
    const pb::DwDefinition* list = r.Find(u"d_" + key);
    const pb::DwDefinition* form = r.Find(u"d_" + key + u"_f");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(list->columns.size(), form->columns.size());
    for (std::size_t c = 0; c < list->columns.size(); ++c) {
      EXPECT_EQ(list->columns[c].name, form->columns[c].name);
      EXPECT_EQ(list->columns[c].kind, form->columns[c].kind);
    }
  }
}

TEST_F(DemoCommunityTest, AUserWithoutRolesIsRefusedAndNothingOpens) {
  w_dorvex* w = Open(client::kUserNoRole);
  ASSERT_NE(w, nullptr);
  w->sle_degree->SetText(u"90.00");
  rt->message_boxes().Clear();
  EXPECT_EQ(w->dw_head->Click(2), 1);
  EXPECT_EQ(rt->message_boxes().records().size(), 1u);
  EXPECT_EQ(w->tab_1->PageCount(), 0);
}

}  // namespace
}  // namespace quality
