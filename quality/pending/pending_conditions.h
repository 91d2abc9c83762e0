// The texts of the pending-items reminder and the pending-items window: the due conditions of the
// six affair record types in SQL (reminder count, pending selection) and as DataWindow filters
// (deadline marking), the state categories, the drill-down page's condition and the reminder's
// message lines.
//
// The texts are the system's own, blanks included; each function keeps its user's copy. The
// look-ahead days enter only through LookAhead::Text(), so no text of the client's settings
// reaches a statement. Record-type keys are compared in lower case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quality/pending/lookahead.h"

namespace quality {

// One record type the reminder counts: the key of its form view "d_" + key + "_f", the
// condition in the columns of the view's update table, the caption of its message line.
struct ReminderType {
  std::u16string key;
  std::u16string condition;
  std::u16string caption;
};

// The reminder's record types in their order. The first two need the days and are left out
// unless `days` has them; nothing is counted when the days are off.
std::vector<ReminderType> ReminderTypes(const LookAhead& days);

// " ( " + state_field + " in ( 0,8 ) and " + condition: the reminder's count condition, which
// leaves one parenthesis open for the rewrite to close.
std::u16string ReminderCountCondition(std::u16string_view state_field,
                                      std::u16string_view condition);

// The running message with the line "有" + count + "条" + caption added (after a CR LF when the
// message is not empty). REQUIRES: count > 0.
std::u16string AppendReminderLine(std::u16string_view message, std::int32_t count,
                                  std::u16string_view caption);

// The pending selection's condition for record type `key` over the state field `field`
// (update table + ".issave"): states 1, 2 and 3, or for the six affair types an affair in state
// 0 or 8 that is due. Opens one parenthesis more than it closes.
std::u16string PendingSelectionCondition(std::u16string_view field, std::u16string_view key,
                                         const LookAhead& days);

// The deadline category of record type `key`: a DataWindow filter over the retrieved records
// and the category's message; none for other keys or when the days it needs are missing.
struct DeadlineCategory {
  std::u16string filter;
  std::u16string message;
};
std::optional<DeadlineCategory> DeadlineCategoryOf(std::u16string_view key,
                                                   const LookAhead& days);

// The state categories, in the order the scan counts them: state text and message.
struct StateCategory {
  std::u16string_view state;
  std::u16string_view message;
};
inline constexpr StateCategory kStateCategories[] = {
    {u"1", u"临时保存记录"}, {u"2", u"自动生成需补充数据"}, {u"3", u"自动迁移需补充数据"}};
// is_issave + "='" + state + "'".
std::u16string StateCategoryFilter(std::u16string_view state_column, std::u16string_view state);

// The message and condition of an item without pending records.
inline constexpr std::u16string_view kNothingPendingMessage = u"所有项目全部完成";

// The drill-down page's condition over update table `table`: "( " + table +
// ".issave in ( 1,2,3,8 ) ", one parenthesis left open.
std::u16string DrillDownStateCondition(std::u16string_view table);

}  // namespace quality
