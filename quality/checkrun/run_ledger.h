// What one check run remembers about its own walk beyond the window's variables: the rows of the
// check-item list that the run could not check (their record view could not be set, counted or
// narrowed). Their counts are stale (from an earlier run, or the open script's display orders)
// and stay in the list, but take no part in this run's rate and score.
//
// Internal to quality/checkrun. One ledger per window, dropped when its run ends.
#pragma once

#include <set>

namespace quality {

class w_dorvex;

struct RunLedger {
  std::set<long> unchecked;  // rows of dw_head (the list is unfiltered during the run)
};

// The ledger of `w`'s current run, made empty on first use.
RunLedger& LedgerOf(const w_dorvex& w);
void ForgetLedger(const w_dorvex& w);

}  // namespace quality
