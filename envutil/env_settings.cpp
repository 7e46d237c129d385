/*
 * Finds VEKSUB.ini in the suite folder and reads or writes integer keys of its COMMON section
 * through the profile calls. An empty path stands for a missing suite folder: reading gives 0, and
 * writing leaves a trace line and fails.
 */
#include "envutil/env_settings.h"

#include <cstdio>
#include <cstdlib>

#include "maker/settings/settings.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/trace_pipe.h"

std::string VekEnv_SettingsPath() {
  char folder[MAX_PATH] = "";
  if (!VekIni_GetVekDir(folder) || folder[0] == '\0') return std::string();
  char path[MAX_PATH * 2];
  std::snprintf(path, sizeof path, "%s\\%s", folder, "VEKSUB.ini");
  return path;
}

long VekEnv_ReadKey(const std::string& path, const char* key) {
  char value[16] = "0";
  if (!path.empty()) GetPrivateProfileString(kVekEnvSection, key, "0", value, sizeof value, path.c_str());
  // atol yields 0 for text that is not a number and stops at the first non-digit: "abc" gives 0
  // and "12x" gives 12.
  return std::atol(value);
}

bool VekEnv_WriteKey(const std::string& path, const char* key, int value) {
  if (path.empty()) {
    char line[128];
    std::snprintf(line, sizeof line, "VekEnv: no suite folder, %s=%d not written\n", key, value);
    Kernel_TraceSend(line);
    return false;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return WritePrivateProfileString(kVekEnvSection, key, text, path.c_str()) != FALSE;
}
