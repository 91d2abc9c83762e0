// Golden pages for tests: a rendered page compared byte for byte with a file kept in the
// source tree. With DORVEX_UPDATE_GOLDEN=1 in the environment a differing or missing file is
// written instead (and the test still fails, so that nobody updates by accident and forgets to
// look); review the new page in a browser before committing it.
//
// Header-only, for tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace pb::testing {

// `relative` is the file's path from the source root ("platform/pb/render/testdata/x.html").
inline ::testing::AssertionResult MatchesGolden(const std::string& page,
                                                const std::string& relative) {
  const char* root = std::getenv("DORVEX_SOURCE_DIR");
  const std::filesystem::path path = std::filesystem::path(root != nullptr ? root : ".") / relative;
  std::string golden;
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    golden = ss.str();
  }
  if (golden == page) return ::testing::AssertionSuccess();
  const char* update = std::getenv("DORVEX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << page;
    return ::testing::AssertionFailure() << "wrote " << path << ": review it, then run again";
  }
  std::size_t at = 0, line = 1;
  while (at < golden.size() && at < page.size() && golden[at] == page[at]) {
    if (golden[at] == '\n') ++line;
    ++at;
  }
  auto line_of = [](const std::string& s, std::size_t pos) {
    const std::size_t b = s.rfind('\n', pos == 0 ? 0 : pos - 1);
    const std::size_t start = b == std::string::npos ? 0 : b + 1;
    return s.substr(start, s.find('\n', start) - start);
  };
  return ::testing::AssertionFailure()
         << relative << " differs at line " << line << (golden.empty() ? " (no golden file)" : "")
         << "\n  golden: " << line_of(golden, at) << "\n  drawn:  " << line_of(page, at)
         << "\n(DORVEX_UPDATE_GOLDEN=1 rewrites it)";
}

}  // namespace pb::testing
