// Walking a folder for files only or folders only.
#pragma once

#include "platform/kernel/win_types.h"

// The first entry matching a wildcard path ("C:\spool\101\*.WF") that is
// not a folder: its name in `out_name` (MAX_PATH bytes) and the search
// handle, or INVALID_HANDLE_VALUE (-1 as a 32-bit value) when none matches.
HANDLE VekDos_FindFirstFile(const char* pattern, char* out_name);
// The next such entry: 1 with its name, 0 at the end or for a bad handle.
int VekDos_FindNextFile(HANDLE search, char* out_name);

// The same for entries that are folders ("." and ".." included).
HANDLE VekDos_FindFirstDir(const char* pattern, char* out_name);
int VekDos_FindNextDir(HANDLE search, char* out_name);

// Ends a search.
void VekDos_FindClose(HANDLE search);
