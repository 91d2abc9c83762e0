// The person age marks: fourteen statements that set every formally saved person whose age does
// not fit the marriage, education, speciality, political, military or occupation data to the
// failed state, so that the check's person rules see them among the persons under test.
//
// The texts are sent exactly as they stand (they carry no input value); they run once per
// opening of the check window, from wf_retrieve.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/pb/sql/sql.h"

namespace quality {

// The statements, in the order they run.
std::span<const std::u16string_view> PersonAgeMarkStatements();

// Runs every statement on `sqlca`, then COMMIT (a refused statement is skipped and the next one
// runs). Returns "" when everything was saved, else the database's reason for the first refusal.
std::u16string RunPersonAgeMarks(pb::Transaction& sqlca);

}  // namespace quality
