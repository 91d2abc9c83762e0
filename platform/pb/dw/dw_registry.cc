// Registry of DataWindow objects (see dw_registry.h).
#include "platform/pb/dw/dw_registry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/pb/dw/dw_format.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

std::u16string NumberText(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

std::u16string DwRegistry::RegisterText(std::string_view utf8_text) {
  DwParseResult r = ParseDefinition(utf8_text);
  if (!r.definition) return u"line " + NumberText(r.line) + u": " + r.message;
  Register(std::move(*r.definition));
  return u"";
}

void DwRegistry::Register(DwDefinition def) {
  std::u16string key = LowerName(def.name);
  objects_.insert_or_assign(std::move(key), std::move(def));
}

int DwRegistry::LoadDirectory(const std::string& dir, std::vector<std::u16string>* errors,
                              const std::function<void(DwDefinition&)>& prepare) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    if (errors) errors->push_back(Utf8ToUtf16(dir) + u": " + Utf8ToUtf16(ec.message()));
    return 0;
  }
  // In name order, so that which file wins when two name one object does not depend on the
  // file system.
  std::vector<fs::path> files;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->path().extension() == ".dwo" && it->is_regular_file(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  int count = 0;
  for (const fs::path& p : files) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    std::u16string err;
    if (!in) {
      err = u"cannot be read";
    } else {
      DwParseResult r = ParseDefinition(buf.str());
      if (!r.definition) {
        err = u"line " + NumberText(r.line) + u": " + r.message;
      } else {
        if (prepare) prepare(*r.definition);
        Register(std::move(*r.definition));
      }
    }
    if (err.empty()) {
      ++count;
    } else if (errors) {
      errors->push_back(Utf8ToUtf16(p.filename().string()) + u": " + err);
    }
  }
  return count;
}

const DwDefinition* DwRegistry::Find(std::u16string_view name) const {
  auto it = objects_.find(LowerName(name));
  return it == objects_.end() ? nullptr : &it->second;
}

DwRegistry& DwRegistry::Global() {
  static DwRegistry registry;
  return registry;
}

}  // namespace pb
