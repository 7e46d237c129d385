// Files of the shared cabinet folders travel as their file header only:
// the receiver copies them from the folder both computers map. Sender and
// receiver decide it by one rule, so the stream stays in step.
#pragma once

// 1 or 6 when the path lies inside the cabinet folder of that kind
// (VekIni_GetTolvanCabinetDir), else 0. A path with ".." is never inside.
int VekThrow_CabinetKind(const char* path);
