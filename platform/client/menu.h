// The client's module menu (ts_sysinfo, ts_sysrelation) as the demo community has it.
//
// Besides a module entry per module and a leaf entry per record type, the menu holds entries
// that the library's check-item query must leave out, so that its conditions are exercised on
// real data: a folder inside a module (isbottom 0), window entries (systype 2, among them
// w_waitdeal), a leaf whose toolbar status begins "00111", hidden leaves without a usable
// ts_sysrelation row, and a leaf whose module does not exist. The hidden relation leaf
// ge_personrelation is listed through two ts_sysrelation rows.
#pragma once

#include "platform/client/seed_db.h"

#include <string>
#include <string_view>

namespace client {

// Content id of the menu entry that opens the pending-items window.
inline constexpr int kWaitDealContentId = 901;

// Writes every menu row. "" or the error text.
std::string WriteMenu(SeedDb db);

}  // namespace client
