// A DIB section written into a BMP file at a position, and a DIB section's
// colour table.
#pragma once

#include "platform/gdi/gdi_types.h"

// The colour table of the bitmap selected in dc: without a buffer its size
// in bytes, with one the entries copied; 201 for 24 bits and more. -9279
// missing DC or bitmap, -9280 the bitmap cannot be read.
int Dib_GetPalette(HDC dc, HBITMAP dib, RGBQUAD* buffer);

// Writes the part of the DIB (left, top, right, bottom exclusive, y from the
// top; null for the whole DIB) into the kind-101 file with its top-left
// corner at position (y from the file's top row), both clipped against each
// other. Pixels become the file's depth: 24 bits as they are, palette files
// by index of the colour (the DIB's colours merged into the file's palette
// while it has room, else the nearest entry), 1-bit files by darkness
// (below 51 the lighter entry). Pixels of the transparent colour (when given)
// leave the file's pixel as it is. A palette (when given, at most 256)
// replaces the DIB's first colour entries. 0; -9090 bad arguments, -9091 the
// DIB cannot be read, -9092 the file is not a usable BMP.
int BmpFile_PutDib(const char* path, POINT position, HDC dc, HBITMAP dib, const RECT* part,
                   const COLORREF* transparent, const RGBQUAD* palette, int palette_count);
