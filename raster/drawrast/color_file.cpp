/*
 * Locates a machine's colour pattern file in the sheet folder and reports whether it is present.
 */
#include <cstdio>

#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "raster/drawrast/drawrast.h"

int VekDev_GetColorPattern_QuzFile(int32_t machine_id, char path[kDrawRastPathField]) {
  char folder[MAX_PATH] = "";
  VekIni_GetSheetDir(folder);
  const int n = std::snprintf(path, kDrawRastPathField, "%s\\%d%s", folder, static_cast<int>(machine_id), ".RGB");
  // A negative result, or one of 260 or more, means the name was cut short, so nothing is looked
  // up under it.
  if (n < 0 || n >= kDrawRastPathField) return 0;
  crt_stat_t st{};
  return crt_stat(path, &st) == 0 ? 1 : 0;
}
