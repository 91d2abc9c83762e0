// The statistics report's pieces that do not depend on the window: the six count statements on
// the person, household and election tables, and the identity-card character test of the scan.
//
// The statements carry no input value and are sent exactly as they stand; each counts a whole
// table, whatever batch, item or community the run is for.
#pragma once

#include <span>
#include <string_view>

namespace quality {

struct ReportCount {
  std::u16string_view column;     // the report column the count fills ("vote": the election line)
  std::u16string_view statement;  // singleton SELECT of one count
};

// The six counts, in the order they are sent.
std::span<const ReportCount> ReportCounts();

// The election line's text for the count of sixth-term election records.
std::u16string_view VoteText(long long sixth_term_records);

// True when `idcard` holds a character that an identity-card number may not hold: allowed are
// "*", the digits and the ASCII letters. An empty number holds none.
bool IdCardHasIllegalCharacter(std::u16string_view idcard);

}  // namespace quality
