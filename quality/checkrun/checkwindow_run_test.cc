// The check window with the real check run on the seeded demo community, driven as a user
// would: open the window through the module menu, answer the batch picker, click the check
// button, then read the controls and replay a finding.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/client/access.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_compiled.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "quality/checkrun/check_run.h"
#include "quality/checkwindow/test_checkwindow_db.h"
#include "quality/checkwindow/w_selectpc.h"
#include "quality/common/finding.h"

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

// Records every column and computed field an expression reads, through the computed fields'
// own expressions.
class ReadNames : public pb::ExprSchema {
 public:
  explicit ReadNames(const pb::DwDefinition& def) : def_(def), compiled_(def) {}
  int FindColumn(std::u16string_view name) const override {
    const int index = compiled_.FindColumn(name);
    if (index >= 0 && names_.insert(pb::LowerName(name)).second) {
      const int c = def_.FindCompute(name);
      if (c >= 0) pb::Expression::Compile(def_.computes[c].expression, *this);
    }
    return index;
  }
  pb::Kind ColumnKind(int index) const override { return compiled_.ColumnKind(index); }
  const std::set<std::u16string>& names() const { return names_; }

 private:
  const pb::DwDefinition& def_;
  pb::DwCompiled compiled_;
  mutable std::set<std::u16string> names_;
};

// A column or computed field `name` means the same in both views: a column of the same kind, or
// a computed field with the same expression.
::testing::AssertionResult SameField(const pb::DwDefinition& made_on,
                                     const pb::DwDefinition& shown, const std::u16string& name) {
  const int ca = made_on.FindColumn(name), cb = shown.FindColumn(name);
  if (ca >= 0 && cb >= 0 && made_on.columns[ca].kind == shown.columns[cb].kind) {
    return ::testing::AssertionSuccess();
  }
  const int fa = made_on.FindCompute(name), fb = shown.FindCompute(name);
  if (ca < 0 && cb < 0 && fa >= 0 && fb >= 0 &&
      made_on.computes[fa].expression == shown.computes[fb].expression) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << pb::Utf16ToUtf8(name) << " of " << pb::Utf16ToUtf8(made_on.name) << " is not in "
         << pb::Utf16ToUtf8(shown.name) << " as it is there";
}

// The values of column `name` of the shown rows of `dw`, in order.
std::vector<std::u16string> FirstColumn(const pb::DwEngine& dw, const std::u16string& name) {
  std::vector<std::u16string> values;
  for (long r = 1; r <= dw.RowCount(); ++r) values.push_back(pb::StringOf(dw.GetItem(r, name)));
  return values;
}

// The records `finding` selects on the view it was made on: its SELECT retrieved there and its
// condition applied, as the run applied it.
std::vector<std::u16string> Selected(const pb::DwDefinition& made_on, const Finding& finding) {
  if (!finding.tablesql) return {};
  pb::DwEngine dw;
  dw.SetDataObject(made_on.name);
  dw.SetTransObject(&client::sqlca);
  EXPECT_EQ(dw.SetSQLSelect(*finding.tablesql), 1);
  EXPECT_GE(dw.Retrieve(), 0);
  const std::u16string condition = finding.condition.value_or(u"");
  EXPECT_EQ(dw.SetFilter(pb::Len(condition) > 1 ? std::u16string_view(condition) : u""), 1);
  dw.Filter();
  return FirstColumn(dw, made_on.columns[0].name);
}

// Every finding of a run over the demo community, replayed from the item it belongs to as the
// clerk does it (select the item, click the finding), shows the records it counted. A finding
// is made on the item's form view and replayed on the record list, which holds the view of the
// item's page: every column and computed field its filter reads must mean the same there.
TEST_F(CheckRunWindowTest, EveryFindingReplaysTheRecordsItCounted) {
  w_dorvex* w = Open();
  ASSERT_NE(w, nullptr);
  QueueBatchChoice(0);
  w->cb_check->Click();
  rt->RunPostedUntilIdle();
  ASSERT_FALSE(w->sle_degree->Text().empty());
  pb::DwEngine& head = w->dw_head->engine();
  head.SetFilter(u"");
  head.Filter();
  pb::DwEngine& detail = w->dw_detail->engine();
  std::set<std::u16string> kinds;
  long replayed = 0;
  for (long item = 1; item <= head.RowCount(); ++item) {
    const std::u16string key = pb::Trim(head.GetItemString(item, u"ename").text());
    SCOPED_TRACE(pb::Utf16ToUtf8(key));
    ASSERT_EQ(w->dw_head->Click(item), 0);
    const pb::DwDefinition* form = pb::DwRegistry::Global().Find(u"d_" + key + u"_f");
    ASSERT_NE(form, nullptr);
    for (long f = 1; f <= detail.RowCount(); ++f) {
      const Finding finding = ReadFinding(detail, f);
      SCOPED_TRACE(pb::Utf16ToUtf8(finding.content));
      kinds.insert(finding.content);
      ASSERT_EQ(w->dw_detail->Click(f), 0);
      const pb::DwDefinition* shown = w->dw_content->engine().definition();
      ASSERT_NE(shown, nullptr);
      const std::u16string condition = finding.condition.value_or(u"");
      if (pb::Len(condition) > 1) {
        ReadNames reads(*form);
        ASSERT_TRUE(pb::Expression::Compile(condition, reads).has_value());
        for (const std::u16string& name : reads.names()) {
          EXPECT_TRUE(SameField(*form, *shown, name));
        }
      }
      EXPECT_EQ(FirstColumn(w->dw_content->engine(), form->columns[0].name),
                Selected(*form, finding));
      ++replayed;
    }
  }
  // The run found faults of the person rules among others.
  EXPECT_GT(replayed, 40);
  EXPECT_EQ(kinds.count(u"年龄与婚姻状况不符"), 1u);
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
