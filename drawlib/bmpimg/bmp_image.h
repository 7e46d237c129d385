// Whole-image operations on uncompressed bitmaps held as an info header
// with its palette and a separate block of bottom-up pixel rows.
#pragma once

#include "platform/gdi/gdi_types.h"

// Expands a 1-, 4- or 8-bit image to 24 bits through its palette (an index
// beyond the palette gives black). The header becomes 24-bit with colours
// used and important 0 and its image size recomputed; the pixel block is
// replaced (the old one freed with Mem_Free). 24 bits and more: unchanged,
// 0. -9149 no memory, -9150 another depth, a width below 1, a height of 0
// or a missing argument.
int BmpImg_To24Bit(BITMAPINFO* header, void** bits);

// Writes header, palette and rows as a whole BMP file; the rows are planes x
// row size x height bytes. -9012 a missing argument, -9013 the file cannot
// be created, -9014 a short write (the partial file is deleted).
int BmpImg_Save(const BITMAPINFO* header, const void* bits, const char* path);
// Writes the file head, info header and palette only, the file size counting
// the rows that are to be appended. -9039 a missing argument, -9040 the file
// cannot be created or written (a partial file is deleted).
int BmpImg_SaveHeader(const BITMAPINFO* header, const char* path);

// Bilinear scaling of a 24-bit image; the pixel block is replaced (the old
// one freed) only on success. Both scales within 0.00001 of 1: unchanged, 0.
// Dib_CheckHeader's codes for an unusable header, -9179 not 24-bit, -9180 a
// new width or height below 1, -9181 no memory.
int BmpImg_ScaleBilinear(BITMAPINFO* header, void** bits, double scale_x, double scale_y);

// Saves a GDI bitmap as a BMP file one row at a time, so a large rendered
// bitmap costs one row of memory. -9052 a missing argument or a bitmap that
// cannot be described, -9056 the file cannot be reopened, -9053 no memory,
// -9058 a row cannot be fetched, -9059 a short write; BmpImg_SaveHeader's
// codes. The file is deleted on any failure after it was created.
int BmpImg_SaveHBitmap(HDC dc, HBITMAP bitmap, const char* path);
