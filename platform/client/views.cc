// Locating and loading the client's record views (see views.h).
//
// The views are found from the executable's place: share/dorvex/views of the installation, or of
// the build tree, which links it to the source tree's views. DORVEX_CLIENT_VIEWS points
// elsewhere.
#include "platform/client/views.h"

#include <cstdlib>
#include <filesystem>

#include "platform/client/record_types.h"
#include "platform/pb/files/app_files.h"

#include "platform/client/plain_look.h"

namespace client {
namespace {

constexpr std::string_view kInstalledViews = "share/dorvex/views";

}  // namespace

std::string RecordViewsDirectory() {
  if (const char* dir = std::getenv("DORVEX_CLIENT_VIEWS"); dir && *dir) return dir;
  const std::filesystem::path found = pb::FindAppFile(kInstalledViews);
  // Nothing found: the installed place, so that the error names where the views belong.
  return found.empty() ? (pb::ExecutableDir() / ".." / kInstalledViews).lexically_normal().string()
                       : found.string();
}

std::string FixtureViewsDirectory() { return DORVEX_CLIENT_FIXTURES_DIR; }

int LoadRecordViews(pb::DwRegistry& registry, std::vector<std::u16string>* errors) {
  return LoadRecordViews(registry, RecordViewsDirectory(), errors);
}

int LoadRecordViews(pb::DwRegistry& registry, const std::string& dir,
                    std::vector<std::u16string>* errors) {
  return registry.LoadDirectory(dir, errors, GivePlainLook);
}

int LoadFixtureViews(pb::DwRegistry& registry, std::vector<std::u16string>* errors) {
  return registry.LoadDirectory(FixtureViewsDirectory(), errors, GivePlainLook);
}

std::vector<std::u16string> MissingRecordViews(const pb::DwRegistry& registry) {
  std::vector<std::u16string> missing;
  for (const RecordType& t : RecordTypes()) {
    for (std::u16string name : {ListViewOf(t), FormViewOf(t)}) {
      if (registry.Find(name) == nullptr) missing.push_back(std::move(name));
    }
  }
  return missing;
}

}  // namespace client
