// Setting the resolution recorded in a BMP file's header.
#pragma once

#include <cstdint>

// Writes the horizontal and vertical resolution (pixels per metre) into the
// header of a BMP file with a Windows or OS/2 2.x header (bytes 38 and 42).
// 0; -9689 no path; -9024 the file cannot be opened or written; -9025 an
// OS/2 1.x core header (it has no such fields); -9026 not a BMP with a
// Windows or OS/2 2.x header.
int VekBmp_SetResolution(const char* path, int32_t x_pixels_per_metre, int32_t y_pixels_per_metre);
