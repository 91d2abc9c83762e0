// The community's pass rate and quality score: the rate the window shows, and the statements
// that keep one score row per community in TS_DataQuality.
//
// The rate is 100 minus the failing share in percent, the share rounded to two places half away
// from zero before it is subtracted. The database computes the stored score from the bound
// values with its own expression; the values bound are chosen so that it lands on the rate
// shown (see StoreQualityScore).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pb/core/value.h"
#include "platform/pb/sql/sql.h"

namespace quality {

inline constexpr std::u16string_view kScoreCountSql =
    u"Select count ( *) From TS_DataQuality Where CommNo = ?";
inline constexpr std::u16string_view kScoreInsertSql =
    u"Insert Into TS_DataQuality ( CommNo , GainScore ) Values ( ? , Round ( 100 - ? *100 / ? , "
    u"2 ) )";
inline constexpr std::u16string_view kScoreUpdateSql =
    u"update TS_DataQuality Set GainScore = Round ( 100 - ? *100 / ? , 2 ) Where CommNo = ?";

// The failing share in percent, rounded to two places. REQUIRES: all != 0.
pb::Decimal FailingShare(std::int64_t error, std::int64_t all);
// 100 - FailingShare(error, all). REQUIRES: all != 0.
pb::Decimal PassRate(std::int64_t error, std::int64_t all);

// Stores the score of `commno`: counts its rows, inserts one when there is none and updates
// every row otherwise, then commits, or rolls back when the INSERT / UPDATE failed. Returns the
// write's SQLCode (0, 100 or -1). REQUIRES: all != 0.
std::int32_t StoreQualityScore(pb::Transaction& sqlca, std::u16string_view commno,
                               std::int64_t error, std::int64_t all);

}  // namespace quality
