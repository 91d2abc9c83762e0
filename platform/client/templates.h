// The office's query templates (ts_changelessquery) in the demo community.
//
// Two batches (isshow 1 and 2). A template's condition is SQL over the tables of the record
// view it names ("d_" + key, the list view's name); a record that meets it does not conform.
// Batch 1 also holds templates whose condition is null or empty (they contribute nothing), one
// with a null and one with an empty comment, and one stored for another community. Rows with
// isshow null, 0 or negative belong to no batch.
#pragma once

#include "platform/client/seed_db.h"

#include <string>

namespace client {

std::string WriteTemplates(SeedDb db);

}  // namespace client
