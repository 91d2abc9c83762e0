// The data-quality library's own DataWindow objects: the item lists, findings, statistics
// report, note panel, template list, batch picker views and the check-item loader.
//
// The objects are definition files (quality/views/*.dwo) compiled into the library as text and
// registered by name on request; the windows call RegisterLibraryViews before they bind their
// controls. The format has no sort line, so the loader's sort is set here at registration.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/dw/dw_registry.h"

namespace quality {

struct ViewSource {
  std::string_view name;  // the file's name without ".dwo": the object's name
  std::string_view text;  // UTF-8 definition text
};

// Every object file compiled into the library, ordered by name. Static storage.
std::span<const ViewSource> LibraryViewSources();

// The loader d_dorvex's sort: the order of the check items.
inline constexpr std::u16string_view kCheckItemSort =
    u"topid A, ts_sysinfo_disporder A, ts_sysinfo_contentid A, ts_sysinfo_disporder_1 A, "
    u"ts_sysinfo_contentid_1 A";

// Registers every library object in `registry`, replacing objects of the same names. Returns
// the number registered; each object that fails to read adds "name: line N: message" to
// *errors (when given) and is left out.
int RegisterLibraryViews(pb::DwRegistry& registry = pb::DwRegistry::Global(),
                         std::vector<std::u16string>* errors = nullptr);

}  // namespace quality
