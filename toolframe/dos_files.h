// Small file and path helpers over the kernel's file calls. Paths are
// Windows texts in CP932.
#pragma once

#include <cstddef>
#include <cstdint>

// Deletes a file: 1, or 0 when it could not be deleted.
int VekDos_RemoveFile(const char* path);
// Copies a file over an existing target: 1, or 0 on failure.
int VekDos_CopyFile(const char* source, const char* target);
// 1 when something of that name exists, with the error boxes switched off
// meanwhile (error mode 0x8001); 0 otherwise.
int VekDos_FileExistQuiet(const char* path);

// Drive, folder and name of `path` with the extension `ext` ("IDL" and
// ".IDL" alike; empty or null: no extension) into `out` of `size` bytes.
// 0, or -1 for a missing argument or a result that does not fit (then `out`
// is empty).
int VekDos_ChangeExt(const char* path, const char* ext, char* out, size_t size);

// seconds + 60 minutes + 3600 hours + 86400 day + 2678400 month of the local
// time: a number that grows within a year, used for fallback file names.
long VekDos_TimeStampSec();

// Drive and folder of the path ("C:\a\b.txt" → "C:\a\") into `out` of `size`
// bytes. 0, or -9230 for a missing argument or a result that does not fit
// (then `out` is empty).
int Path_DriveDir(const char* path, char* out, size_t size);

// The file's size in bytes; 0 for no path, a file that cannot be opened or a
// size that cannot be read.
int64_t Util_FileLength(const char* path);
