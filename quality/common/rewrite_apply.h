// The query rewrite applied to a DataWindow engine: read its SELECT, rewrite it with one of the
// copies of query_rewrite.h, hand it back by Modify (escaped copies) or SetSQLSelect (plain
// copies).
//
// Unlike the scripts they serve, these return the engine's answer, so that a caller can refuse
// to retrieve (and count an unnarrowed view) when the engine did not take the new statement.
#pragma once

#include <string>
#include <string_view>

#include "platform/pb/dw/dw_engine.h"

namespace quality {

enum class EscapedCopy {
  kStandard,          // EscapedRewrite: reminder, check run's wf_getcount
  kDrillDown,         // DrillDownRewrite: both windows' wf_open
  kPendingSelection,  // PendingSelectionRewrite: the pending-items window's wf_retrieve
};
enum class PlainCopy {
  kStandard,  // PlainRewrite
  kCheckRun,  // CheckRunPlainRewrite: wf_modelretrieve, wf_issave1, wf_save3
};

// Modifies `dw`'s table select with the rewritten statement. Returns Modify's answer: "" when
// the engine took it, otherwise its error text.
std::u16string ModifySelect(pb::DwEngine& dw, EscapedCopy copy, std::u16string_view condition);

// Sets `dw`'s SELECT to the rebuilt statement. Returns SetSQLSelect's answer: 1, or -1 when the
// engine refused it. When `statement` is given it receives the rebuilt text either way.
int SetPlainSelect(pb::DwEngine& dw, PlainCopy copy, std::u16string_view condition,
                   std::u16string* statement = nullptr);

}  // namespace quality
