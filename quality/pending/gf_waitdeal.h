// The pending-items reminder: gf_waitdeal, which the client calls to remind its user of affairs
// that fall due soon, and gf_waitcheck, which counts one record type for it.
//
// Each count runs the record type's form view, narrowed by the escaped query rewrite to the
// records in state 0 or 8 that meet the type's due condition, on the client's sqlca. The
// reminder only reads: it marks nothing and commits nothing. When a count is greater than zero
// one message box lists the counts, and its first button asks the client's main window to open
// the module-menu entry of the pending-items window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quality {

// The title of the reminder's box.
inline constexpr std::u16string_view kReminderTitle = u"待办事务提醒";
// The buttons of the reminder's box, by the client's code for them (4: Retry and Cancel).
inline constexpr int kReminderButtonsCode = 4;

// Counts the records of record type `as_stringpara` in state 0 or 8 that meet `as_where` and
// returns `as_nowmsg` with the line of `as_addmsg` added when the count is greater than zero,
// else `as_nowmsg` unchanged. A form view without an update table shows the box "?.issave"; an
// unknown form view, a statement the view refuses and a failed retrieval add no line.
std::u16string gf_waitcheck(const std::u16string& as_stringpara, const std::u16string& as_where,
                            const std::u16string& as_nowmsg, const std::u16string& as_addmsg);

// What one call of the reminder did, for the command line and tests.
struct WaitDealOutcome {
  bool counted = false;             // the look-ahead days were not null
  std::u16string message;           // the running message (empty: no box)
  int answer = 0;                   // the button taken in the box, 0 when none was shown
  std::optional<std::int32_t> contentid;  // the menu entry handed to w_main.wf_open
  int open_result = 0;              // what wf_open answered (not used by the reminder)
};

// gf_waitdeal with its outcome reported.
WaitDealOutcome RunWaitDeal();

// gf_waitdeal: global function of the client, no arguments, no result.
void gf_waitdeal();

}  // namespace quality
