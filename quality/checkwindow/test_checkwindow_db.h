// Test fixture of the check window's tests: a small client database in memory on client::sqlca
// and two record views over one business table, registered in the global registry.
//
// Menu: module 10 "人口" with the leaves 101 thing (list page, isshow 1), 102 thing (form page,
// isshow 1) and 103 thing (list page, isshow 0, listed through its ts_sysrelation row), and two
// entries the item query leaves out (a folder and the window entries 105 w_waitdeal and 106
// w_dorvex). Users: kUserAll may open
// every item and holds factor 5 on 101; kUserSome holds 101 by relation (no factor 5) and 102
// only through a content row (allowed, isshow 1) and 103 only through a content row (refused,
// isshow 0); kUserNone holds nothing. tc_thing holds records in the states 0, 1, 3 and 4.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/client/ui/w_main.h"
#include "quality/checkwindow/w_dorvex.h"

namespace quality::testing {

inline constexpr std::int32_t kUserAll = 1;
inline constexpr std::int32_t kUserSome = 2;
inline constexpr std::int32_t kUserNone = 3;

// The list view's SELECT as the page receives it.
inline constexpr std::u16string_view kThingSelect =
    u"SELECT tc_thing.id, tc_thing.name, tc_thing.issave FROM tc_thing WHERE tc_thing.kind = 'a' "
    u"ORDER BY tc_thing.id";

// Resets the client's globals, connects sqlca to a fresh database with the fixture's rows and
// registers the views "d_thing" and "d_thing_f". "" or the error text.
std::string OpenFixtureDatabase(std::int32_t user = kUserAll);

// Seeds a demo community of `persons` persons (seed 7, today 2026-06-15, which today() then
// answers) into a temporary file, loads the client's record views into the global registry and
// connects client::sqlca to it as `user`. "" or the error text.
std::string OpenDemoCommunity(std::int64_t persons, std::int32_t user);

// Opens the client's frame and, as its sheet, w_dorvex. REQUIRES a current runtime (tests:
// pb::ui::ScopedRuntime) and an open fixture database. Both stay owned by the runtime.
struct CheckWindowSession {
  client::w_main* frame = nullptr;
  w_dorvex* window = nullptr;
};
CheckWindowSession OpenCheckWindow();

// Appends a finding to w.dw_detail: nameorder, content, errorcount (null when < 0), tablesql
// (null when empty), condition, note (null when empty). Returns its row.
long AddFinding(w_dorvex& w, double nameorder, std::u16string_view content, double errorcount,
                std::u16string_view tablesql, std::u16string_view condition,
                std::u16string_view note);

}  // namespace quality::testing
