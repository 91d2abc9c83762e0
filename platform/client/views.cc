// Locating and loading the client's record views (see views.h).
//
// The build records where the source tree's views are, so that tests and the dorvex command find
// them without an installation step; a deployment points DORVEX_CLIENT_VIEWS elsewhere.
#include "platform/client/views.h"

#include <cstdlib>

#include "platform/client/plain_look.h"

namespace client {

std::string RecordViewsDirectory() {
  if (const char* dir = std::getenv("DORVEX_CLIENT_VIEWS"); dir && *dir) return dir;
  return DORVEX_CLIENT_VIEWS_DIR;
}

std::string FixtureViewsDirectory() { return DORVEX_CLIENT_FIXTURES_DIR; }

int LoadRecordViews(pb::DwRegistry& registry, std::vector<std::u16string>* errors) {
  return registry.LoadDirectory(RecordViewsDirectory(), errors, GivePlainLook);
}

int LoadFixtureViews(pb::DwRegistry& registry, std::vector<std::u16string>* errors) {
  return registry.LoadDirectory(FixtureViewsDirectory(), errors, GivePlainLook);
}

}  // namespace client
