// The client's record views: the DataWindow objects "d_<key>" (list) and "d_<key>_f" (form) of
// every record type, kept as "<name>.dwo" files in the client's views directory.
//
// The check and the pending scan build view names from record-type keys; such names are only
// ever looked up in a registry (pb::DwRegistry::Find), never turned into paths, so a key cannot
// reach a file that was not loaded from the directory.
#pragma once

#include <string>
#include <vector>

#include "platform/pb/dw/dw_registry.h"

namespace client {

// The directory of the record views: $DORVEX_CLIENT_VIEWS when set, else share/dorvex/views of
// the installation or build tree the executable runs from (see platform/pb/files/app_files.h).
std::string RecordViewsDirectory();
// The directory of the test fixtures' views (views that no demo record type uses): a view
// without an update table, one over two tables, one with a quoted literal, one with GROUP BY.
std::string FixtureViewsDirectory();

// Registers every record view of RecordViewsDirectory() in `registry`, each with the client's
// plain look where its file gives none (plain_look.h). Returns the number of views registered;
// every file that failed adds its error to *errors.
int LoadRecordViews(pb::DwRegistry& registry, std::vector<std::u16string>* errors = nullptr);
// The same from the folder `dir` instead.
int LoadRecordViews(pb::DwRegistry& registry, const std::string& dir,
                    std::vector<std::u16string>* errors = nullptr);
int LoadFixtureViews(pb::DwRegistry& registry, std::vector<std::u16string>* errors = nullptr);

// The record views of the record types (list and form, in the order of RecordTypes()) that
// `registry` does not hold, by name ("d_ge_personinfo_f").
std::vector<std::u16string> MissingRecordViews(const pb::DwRegistry& registry);

}  // namespace client
