// The header of a page bitmap, with a resolution wherever the file has none.
#pragma once

#include "platform/gdi/gdi_types.h"

// Reads the 40-byte header of a BMP in any header form; a horizontal or
// vertical resolution of 0 gets the default of the image library (2953
// pixels per metre at 24 bits, else 11811). 0, or Bmp_ReadInfoHeader's code.
int VekBmp_GetInfo(const char* path, BITMAPINFOHEADER* header);
