#include "maker/devinfo/devinfo_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maker/settings/settings.h"
#include "platform/kernel/ini.h"

namespace devinfo {

// The kernel's profile calls read the file again on every call, so a table
// changed on disk counts at the next question without any cache here.

std::string TablePath() {
  char dir[MAX_PATH] = {};
  if (!VekIni_GetVekDir(dir)) return {};
  std::string path(dir);
  path.append("\\DEVINFO.INI");
  return path;
}

static std::string Section(int mid) {
  char section[16];
  std::snprintf(section, sizeof section, "%d", mid);
  return section;
}

int HasRow(int mid) {
  const std::string path = TablePath();
  if (path.empty()) return 0;
  char buffer[4096];
  return GetPrivateProfileSection(Section(mid).c_str(), buffer, sizeof buffer, path.c_str()) > 0;
}

std::string Value(int mid, const char* key) {
  const std::string path = TablePath();
  if (path.empty()) return {};
  char buffer[1024] = {};
  GetPrivateProfileString(Section(mid).c_str(), key, "", buffer, sizeof buffer, path.c_str());
  return buffer;
}

int IntValue(int mid, const char* key) {
  const std::string value = Value(mid, key);
  return static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
}

std::vector<int> Rows() {
  std::vector<int> mids;
  const std::string path = TablePath();
  if (path.empty()) return mids;
  std::vector<char> names(65536);
  const DWORD length =
      GetPrivateProfileString(nullptr, nullptr, "", names.data(), static_cast<DWORD>(names.size()), path.c_str());
  for (DWORD at = 0; at < length && names[at];) {
    const char* name = names.data() + at;
    char* end = nullptr;
    const long mid = std::strtol(name, &end, 10);
    if (end != name && *end == '\0') mids.push_back(static_cast<int>(mid));
    at += static_cast<DWORD>(std::strlen(name)) + 1;
  }
  return mids;
}

}  // namespace devinfo
