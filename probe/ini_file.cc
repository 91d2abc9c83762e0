// CIniFile's one read: a zero-filled 260-byte buffer handed to the profile reader.
#include "probe/ini_file.h"

#include "platform/win32/profile.h"

std::string CIniFile::GetString(const char* section, const char* key) const {
  char buf[kMaxValue + 1] = {};
  GetPrivateProfileStringA(section, key, "", buf, sizeof buf, path_.c_str());
  return buf;
}
