// What one check run remembers about its own walk beyond the window's variables: the rows of the
// check-item list that the run could not check (their record view could not be set, counted or
// narrowed, or a write their count rests on was refused). Their counts take no part in this
// run's rate and score; the window's `uncounted` names them with the reason.
//
// Internal to quality/checkrun. One ledger per window, dropped when its run ends.
#pragma once

#include <set>
#include <string>

namespace quality {

class w_dorvex;

struct RunLedger {
  std::set<long> unchecked;  // rows of dw_head (the list is unfiltered during the run)
  // The database's reason when the run's reset of the person relations' states was refused:
  // the relation records then keep earlier states, and counting them would count those.
  std::u16string reset_refused;
  // Why the current item's count failed, when the step that failed knows better than the
  // transaction's last error (the age marks it rests on were refused).
  std::u16string why;
};

// The ledger of `w`'s current run, made empty on first use.
RunLedger& LedgerOf(const w_dorvex& w);
void ForgetLedger(const w_dorvex& w);

}  // namespace quality
