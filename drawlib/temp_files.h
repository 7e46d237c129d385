// File size and temporary files of the suite's programs.
#pragma once

#include <cstdint>

// The file's size in bytes; a file that does not exist prints
// "VekDos_FileSize Error [<path>]" on the standard output and gives 0.
int64_t VekDos_FileSize(const char* path);

// Creates an empty unique file in the machine's temporary folder; with an
// extension ("IDL" or ".IDL") the file gets that extension. `out_path` (260
// bytes) receives the final name. 1, or 0 with an empty text and no file
// left behind: when no file can be made, when the name with the extension
// would pass 259 bytes, or when renaming fails for any reason but an
// existing name (which is retried with a new file, at most 51 times).
int TmpFile_Create(int machine_id, const char* ext, char* out_path);
