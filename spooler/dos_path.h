// Path parts, full paths and attributes of files (Windows texts in CP932).
#pragma once

#include <cstddef>

// The extension of the path's name with its dot ("" when the name has
// none) in `out` of `size` bytes. out, or null with out empty when the
// path is missing or the result does not fit.
char* VekDos_GetExt(const char* path, char* out, size_t size);

// The name and extension without drive and folder, as above.
char* VekDos_FileNamePart(const char* path, char* out, size_t size);

// The full Windows form of a path. 0; -9903 no path; -9904 the path cannot
// be made full or does not fit `size` bytes (out then empty).
int VekDos_FullPath(const char* path, char* out, size_t size);

// 0 when the file does not exist; else the result (1 or 0) of removing its
// read-only attribute.
int VekDos_ClearReadOnly(const char* path);

// Sets exactly the given attributes (none of them: normal). 0; -9258 no
// path or refused.
int VekDos_SetAttributes(const char* path, int system, int hidden, int read_only, int archive);
