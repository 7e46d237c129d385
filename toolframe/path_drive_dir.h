// Drive and folder of a full path, for the tools that name files beside
// another file.
#pragma once

#include <cstddef>

// "C:\a\b.txt" gives "C:\a\" (the trailing separator kept) into out of size
// bytes. 0, or -9230 for a missing argument or a result that does not fit
// (then out is empty).
int Path_GetDriveDir(const char* path, char* out, size_t size);
