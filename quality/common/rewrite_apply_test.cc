// Tests of the rewrite adapters over the DataWindow engine: the Modify text reads back as the
// spliced statement, quotes and tildes included, and a refusal is reported, not swallowed.
#include "quality/common/rewrite_apply.h"

#include <gtest/gtest.h>

#include "quality/common/query_rewrite.h"

namespace quality {
namespace {

pb::DwDefinition View(std::u16string select) {
  pb::DwDefinition d;
  d.name = u"d_t_f";
  d.source = pb::DwSource::Select;
  d.select = std::move(select);
  d.update_table = u"t";
  pb::DwColumn a;
  a.name = u"a";
  a.type_text = u"char(10)";
  d.columns.push_back(a);
  return d;
}

TEST(ModifySelect, ReadsBackAsTheSplicedStatement) {
  const std::u16string selects[] = {
      u"SELECT t.a FROM t WHERE ( t.b = 'x' ) ORDER BY t.a ASC",
      // A tilde right before a closing quote: escaping "'" alone would let the Modify value
      // lose the tilde.
      u"SELECT t.a FROM t WHERE t.b = 'a~' OR t.b = '~~~'",
      u"SELECT t.a FROM t",
  };
  const std::u16string cond = u"(( t.issave=4 or t.issave=3) ";
  for (const std::u16string& s : selects) {
    for (EscapedCopy copy : {EscapedCopy::kStandard, EscapedCopy::kDrillDown}) {
      pb::DwEngine dw;
      ASSERT_EQ(dw.SetDefinition(View(s)), 1);
      EXPECT_EQ(ModifySelect(dw, copy, cond), u"");
      EXPECT_EQ(dw.GetSQLSelect(), SpliceCondition(s, cond));
    }
  }
}

TEST(ModifySelect, PendingSelectionReadsBack) {
  pb::DwEngine dw;
  ASSERT_EQ(dw.SetDefinition(View(u"SELECT t.a FROM t WHERE t.b = 'q~' ORDER BY t.a")), 1);
  EXPECT_EQ(ModifySelect(dw, EscapedCopy::kPendingSelection, u"( t.issave in ( 1,2,3 ) "), u"");
  EXPECT_EQ(dw.GetSQLSelect(),
            u"SELECT t.a FROM t WHERE ( t.issave in ( 1,2,3 )  ) and ( t.b = 'q~' ) ORDER BY t.a");
}

TEST(ModifySelect, RefusalIsReported) {
  pb::DwEngine none;
  EXPECT_NE(ModifySelect(none, EscapedCopy::kStandard, u"( x=1 "), u"");
}

TEST(SetPlainSelect, SetsTheRebuiltStatement) {
  pb::DwEngine dw;
  ASSERT_EQ(dw.SetDefinition(View(u"SELECT t.a FROM t WHERE t.x = 'A' ORDER BY t.a")), 1);
  std::u16string stmt;
  EXPECT_EQ(SetPlainSelect(dw, PlainCopy::kCheckRun, u"(t.issave=1)", &stmt), 1);
  EXPECT_EQ(stmt, u"SELECT t.a FROM t WHERE (  t.x = 'a' ) and (t.issave=1) ORDER BY t.a");
  EXPECT_EQ(dw.GetSQLSelect(), stmt);

  pb::DwDefinition external = View(u"");
  external.source = pb::DwSource::External;
  pb::DwEngine ext;
  ASSERT_EQ(ext.SetDefinition(external), 1);
  EXPECT_EQ(SetPlainSelect(ext, PlainCopy::kStandard, u"(t.issave=1)", &stmt), -1);
}

}  // namespace
}  // namespace quality
