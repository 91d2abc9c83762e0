// Registration of the library's DataWindow objects (see library_views.h). Each text is parsed
// on every call rather than once per process, so that a registry replaced by a test or by the
// client's directory gets the library's own objects back exactly as compiled.
#include "quality/views/library_views.h"

#include "platform/pb/dw/dw_format.h"
#include "platform/pb/text/utf.h"

namespace quality {

int RegisterLibraryViews(pb::DwRegistry& registry, std::vector<std::u16string>* errors) {
  int count = 0;
  for (const ViewSource& src : LibraryViewSources()) {
    pb::DwParseResult r = pb::ParseDefinition(src.text);
    if (!r.definition) {
      if (errors) {
        errors->push_back(pb::Utf8ToUtf16(src.name) + u": line " +
                          pb::Utf8ToUtf16(std::to_string(r.line)) + u": " + r.message);
      }
      continue;
    }
    if (pb::NameEquals(r.definition->name, u"d_dorvex")) {
      r.definition->sort = std::u16string(kCheckItemSort);
    }
    registry.Register(std::move(*r.definition));
    ++count;
  }
  return count;
}

}  // namespace quality
