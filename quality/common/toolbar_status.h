// The toolbar status that a drill-down page receives, adjusted from the check item's own.
//
// A toolbar status is a text of "0"/"1" flags, one per toolbar position of the client's record
// pages. Both windows' drill-down pages switch positions 3, 5 and 8 on, and position 4 on where
// it is "0" and the user lacks right factor 5 on the item (rights.h asks the database).
#pragma once

#include "platform/pb/core/value.h"

namespace quality {

// Positions 3, 5 and 8 (from 1) become "1", each a one-character replacement; then position 4
// becomes "1" when it is "0" and `holds_factor5` is false. A position beyond the end of a short
// text is left alone, as the runtime's Replace does (the text never grows), and a null status
// stays null.
pb::Value AdjustToolbarStatus(const pb::Value& status, bool holds_factor5);

}  // namespace quality
