#include "drawlib/os_version.h"

#include <atomic>
#include <cstring>

#include "platform/kernel/system.h"

int Os_GetVersion(DWORD* major, DWORD* minor, DWORD* build, DWORD* platform, char* service_pack) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return -9714;
  // The suite runs on the NT line only: minor and build are the system's
  // own fields, never the older line's packed build field.
  if (major) *major = info.dwMajorVersion;
  if (minor) *minor = info.dwMinorVersion;
  if (build) *build = info.dwBuildNumber;
  if (platform) *platform = info.dwPlatformId;
  if (service_pack) {
    // The system's text need not be terminated within its field.
    size_t n = strnlen(info.szCSDVersion, sizeof info.szCSDVersion - 1);
    std::memcpy(service_pack, info.szCSDVersion, n);
    service_pack[n] = '\0';
  }
  return 0;
}

int Os_IsNTCached() {
  // -1 until the first call asks the system.
  static std::atomic<int> cached{-1};
  int known = cached.load();
  if (known >= 0) return known;
  DWORD platform = 0;
  known = Os_GetVersion(nullptr, nullptr, nullptr, &platform, nullptr) == 0 && platform == VER_PLATFORM_WIN32_NT;
  cached.store(known);
  return known;
}
