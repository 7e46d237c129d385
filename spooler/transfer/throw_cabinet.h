// Files of the shared cabinet folders travel as their file header only:
// the receiver copies them from the folder both computers map. Sender and
// receiver decide it by one rule, so the stream stays in step.
#pragma once

#include "platform/kernel/win_types.h"

// 1 or 6 when the path lies inside the cabinet folder of that kind
// (VekIni_GetTolvanCabinetDir), else 0. A path with ".." is never inside.
int VekThrow_CabinetKind(const char* path);

// The same against cabinet folders asked for once, for a caller that
// decides every file of a job (each question of the folders looks at the
// suite root on the disk).
struct VekThrowCabinets {
  int kinds[2] = {1, 6};
  char folders[2][MAX_PATH] = {};  // empty: that kind has none
};
void VekThrow_CabinetFolders(VekThrowCabinets* out);
int VekThrow_CabinetKindIn(const VekThrowCabinets& cabinets, const char* path);
