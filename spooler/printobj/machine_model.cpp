// The machine's model as the spooler sees it: DMY_PEN.BIN of the sheet folder
// pairs machine ids with model codes (8-byte records {i32 mid, i32 model}).
// The library reads the file itself: the tables that the suite keeps of it
// lie above the maker's libraries.
#include <cstdint>
#include <cstdio>
#include <string>

#include "maker/devinfo/devinfo.h"
#include "spooler/printobj/print_object.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/win_types.h"

int VekR3Ctl_Create() { return 1; }
int VekR3Ctl_Fini() { return 1; }

int VekR3Ctl_MachineModel(int machine_id) {
  char dir[MAX_PATH] = {};
  if (!VekIni_GetSheetDir(dir)) return 0;
  std::string path = std::string(dir) + "\\DMY_PEN.BIN";
  FILE* file = crt_fopen(path.c_str(), "rb");
  if (!file) return 0;
  int32_t entry[2];
  int model = 0;
  while (std::fread(entry, sizeof entry, 1, file) == 1) {
    if (entry[0] == machine_id) {
      model = entry[1];
      break;
    }
  }
  std::fclose(file);
  return DevInf_IsModelCode(model) ? model : 0;
}
