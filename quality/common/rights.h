// The rights test: may the current user open a check item (right factor 2), and does the item's
// drill-down page keep the fourth toolbar position (right factor 5)?
//
// Three count statements over TS_UserRole joined with TS_RoleUserRight, run on the client's
// transaction with the item id and the user id bound as parameters, in that order. A rights row
// grants factor p when mod(RightCode, p) = 0, so a RightCode of 0 grants every factor. A
// statement that fails counts 0: no right. Nothing is cached, so a change of a role's rights
// applies from the next question on. The test shows no message and neither commits nor rolls
// back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pb/core/value.h"
#include "platform/pb/sql/sql.h"

namespace quality {

// Relation query: rows whose RelaID is the item, factor 2. Parameters: item id, user id.
inline constexpr std::u16string_view kRelationRightQuery =
    u"Select Count ( *) FROM TS_UserRole , TS_RoleUserRight WHERE ( TS_UserRole.RoleID "
    u"=TS_RoleUserRight.RoleID ) and ( TS_RoleUserRight.RelaID =? ) and ( TS_UserRole.UserID "
    u"=? ) and ( mod ( TS_RoleUserRight.RightCode , 2 ) =0 ) ";
// Content query, the second chance of an item with isshow 1: rows whose ContentID is the item
// and whose RelaID is null, factor 2. Parameters: item id, user id.
inline constexpr std::u16string_view kContentRightQuery =
    u"Select Count ( *) FROM TS_UserRole , TS_RoleUserRight WHERE ( TS_UserRole.RoleID "
    u"=TS_RoleUserRight.RoleID ) and ( TS_RoleUserRight.ContentID =? ) and ( "
    u"TS_UserRole.UserID =? ) and ( mod ( TS_RoleUserRight.RightCode , 2 ) =0 and "
    u"TS_RoleUserRight.RelaID is Null ) ";
// Factor-5 query: rows whose ContentID is the item, factor 5. Parameters: item id, user id.
inline constexpr std::u16string_view kFactor5RightQuery =
    u"Select Count ( *) FROM TS_UserRole , TS_RoleUserRight WHERE ( TS_UserRole.RoleID "
    u"=TS_RoleUserRight.RoleID ) and ( TS_RoleUserRight.ContentID =? ) and ( "
    u"TS_UserRole.UserID =? ) and ( mod ( TS_RoleUserRight.RightCode , 5 ) =0 ) ";

// The item id of a check item's row: its nameorder (a number) truncated to a whole number, as
// Long() does; a null reads 0, which no menu entry carries.
std::int32_t ItemId(const pb::Value& nameorder);

// The isshow of a check item's row for MayOpenItem: null stays empty, anything else as Long().
std::optional<std::int32_t> IsShow(const pb::Value& isshow);

// Runs one rights statement and returns its count: 0 when the statement fails or gives no row.
// REQUIRES: `statement` takes exactly the two parameters item id and user id.
std::int32_t RightsCount(pb::Transaction& sqlca, std::u16string_view statement,
                         std::int32_t item_id, std::int32_t user_id);

// The opening right (factor 2): the relation query, and only when it counts 0 and `isshow` is 1
// the content query. True when the count is not 0. A null `isshow` (nullopt) is not 1.
bool MayOpenItem(pb::Transaction& sqlca, std::int32_t item_id, std::optional<std::int32_t> isshow,
                 std::int32_t user_id);

// Right factor 5 on the item's own menu entry.
bool HoldsFactor5(pb::Transaction& sqlca, std::int32_t item_id, std::int32_t user_id);

// The toolbar status for the item's drill-down page: positions 3, 5 and 8 set, then the
// factor-5 query asked and position 4 set when it counts 0 (AdjustToolbarStatus).
pb::Value DrillDownToolbarStatus(pb::Transaction& sqlca, const pb::Value& status,
                                 std::int32_t item_id, std::int32_t user_id);

}  // namespace quality
