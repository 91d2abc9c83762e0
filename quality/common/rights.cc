// The rights test (see rights.h). The item and the user go into each statement as bound
// values, never into its text, so that one statement serves every item and user; the count goes
// into a long that holds 0 before the statement runs, so a failure leaves "no right".
#include "quality/common/rights.h"

#include "platform/pb/core/strings.h"
#include "quality/common/toolbar_status.h"

namespace quality {

std::int32_t ItemId(const pb::Value& nameorder) { return pb::LongOf(nameorder); }

std::optional<std::int32_t> IsShow(const pb::Value& isshow) {
  if (isshow.is_null()) return std::nullopt;
  return pb::LongOf(isshow);
}

std::int32_t RightsCount(pb::Transaction& sqlca, std::u16string_view statement,
                         std::int32_t item_id, std::int32_t user_id) {
  pb::Value ll_find = pb::Value::Long(0);
  const pb::Value host[] = {pb::Value::Long(item_id), pb::Value::Long(user_id)};
  pb::Value* const targets[] = {&ll_find};
  if (sqlca.SelectInto(statement, host, targets) != 0 || ll_find.is_null()) return 0;
  return ll_find.long_value();
}

bool MayOpenItem(pb::Transaction& sqlca, std::int32_t item_id, std::optional<std::int32_t> isshow,
                 std::int32_t user_id) {
  std::int32_t count = RightsCount(sqlca, kRelationRightQuery, item_id, user_id);
  if (count == 0 && isshow == 1) count = RightsCount(sqlca, kContentRightQuery, item_id, user_id);
  return count != 0;
}

bool HoldsFactor5(pb::Transaction& sqlca, std::int32_t item_id, std::int32_t user_id) {
  return RightsCount(sqlca, kFactor5RightQuery, item_id, user_id) != 0;
}

pb::Value DrillDownToolbarStatus(pb::Transaction& sqlca, const pb::Value& status,
                                 std::int32_t item_id, std::int32_t user_id) {
  return AdjustToolbarStatus(status, HoldsFactor5(sqlca, item_id, user_id));
}

}  // namespace quality
