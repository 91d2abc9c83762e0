// The demo community's users, roles and rights (TS_UserRole, TS_RoleUserRight).
//
// A rights row grants factor p when mod(RightCode, p) = 0: 2 opens a menu entry, 5 keeps the
// fourth toolbar position. The users cover the cases the rights test distinguishes:
//   kUserAll     every right on every entry (code 10 on each entry's relation row);
//   kUserSome    two roles; most entries with code 4 (open, no factor 5), a few with 10, one with
//                15 (factor 5 only: refused), some with none, ds_voterecord only through a
//                content row without RelaID (allowed: it is shown), ge_personrelation only
//                through such a row (refused: it is hidden);
//   kUserZero    code 0 on every entry, which grants every factor;
//   kUserNoRole  no role at all: every entry refused.
#pragma once

#include "platform/client/seed_db.h"

#include <string>

namespace client {

inline constexpr int kUserAll = 1;
inline constexpr int kUserSome = 2;
inline constexpr int kUserZero = 3;
inline constexpr int kUserNoRole = 4;

// Writes the user roles and role rights. "" or the error text.
std::string WriteAccess(SeedDb db);

}  // namespace client
