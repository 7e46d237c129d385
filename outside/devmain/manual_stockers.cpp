// The stockers the stand-in device treats as empty, so a test can have a pen
// order refused.
#include <cstdlib>

#include "maker/settings/settings.h"
#include "outside/devmain/devmain.h"

std::set<int> DevMain_ParseStockers(const char* list) {
  std::set<int> out;
  for (const char* at = list; *at;) {
    char* end = nullptr;
    long n = std::strtol(at, &end, 10);
    if (end != at) out.insert(static_cast<int>(n));
    at = end != at ? end : at + 1;
    while (*at == ',' || *at == ' ') ++at;
  }
  return out;
}

std::set<int> DevMain_EmptyStockers(int mid) {
  char value[256] = {};
  if (VekIni_ReadMidIni_Open(mid)) {
    VekIni_ReadMidIni("DEVMAIN", "EmptyStockers", "", value, sizeof value);
    VekIni_ReadMidIni_Close();
  }
  return DevMain_ParseStockers(value);
}
