// CIniFile: a settings reader bound to one private-profile file.
//
// A thin value over GetPrivateProfileStringA: the file is opened and read anew for every value,
// so a value the web service has just written is seen at once.
#pragma once

#include <string>

class CIniFile {
 public:
  // `path` is a profile path as GetPrivateProfileStringA takes it ('\' separators, relative to
  // the settings root).
  explicit CIniFile(std::string path) : path_(std::move(path)) {}

  // The value of `key` in `section`, at most kMaxValue characters; empty when the file, the
  // section or the key is missing.
  std::string GetString(const char* section, const char* key) const;

  static constexpr int kMaxValue = 259;

 private:
  const std::string path_;
};
