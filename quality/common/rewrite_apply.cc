// Thin adapters of the query rewrite over the DataWindow engine (see rewrite_apply.h).
#include "quality/common/rewrite_apply.h"

#include "quality/common/query_rewrite.h"

namespace quality {

// Rewrites whatever SELECT the engine holds now, so a second call narrows the already narrowed
// statement again.
std::u16string ModifySelect(pb::DwEngine& dw, EscapedCopy copy, std::u16string_view condition) {
  const std::u16string select = dw.GetSQLSelect();
  std::u16string modify;
  switch (copy) {
    case EscapedCopy::kStandard: modify = EscapedRewrite(select, condition); break;
    case EscapedCopy::kDrillDown: modify = DrillDownRewrite(select, condition); break;
    case EscapedCopy::kPendingSelection:
      modify = PendingSelectionRewrite(select, condition);
      break;
  }
  // The rewrites return a complete Modify expression with the SELECT escaped inside it, not bare
  // SQL, so it cannot go to SetSQLSelect.
  return dw.Modify(modify);
}

int SetPlainSelect(pb::DwEngine& dw, PlainCopy copy, std::u16string_view condition,
                   std::u16string* statement) {
  const std::u16string select = dw.GetSQLSelect();
  // The check-run copy can change literals: t.x = 'A' comes back as t.x = 'a'.
  std::u16string rebuilt = copy == PlainCopy::kCheckRun ? CheckRunPlainRewrite(select, condition)
                                                        : PlainRewrite(select, condition);
  const int rc = dw.SetSQLSelect(rebuilt);
  // Moving empties the local text, so this must follow SetSQLSelect.
  if (statement) *statement = std::move(rebuilt);
  return rc;
}

}  // namespace quality
