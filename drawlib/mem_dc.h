// Memory DCs with a bitmap selected, for drawing into bitmaps, and reading
// bitmaps back as DIBs.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"

// A device bitmap for the header (width, height, bit count) in a new memory
// DC compatible with the display, cleared to black. -9273 missing argument,
// -9274 no display DC, -9275 no bitmap, -9276 no memory DC, -9277 the bitmap
// cannot be selected.
int Dib_CreateDDB(HDC reference, const BITMAPINFOHEADER* header, HDC* dc, HBITMAP* bitmap);
// The same with a DIB section of the info (header and palette); *section
// (when asked) receives its pixels. -9268 missing argument, -9262 no display
// DC, -9263 no bitmap, -9264 no memory DC, -9265 the bitmap cannot be
// selected.
int Dib_CreateSection(HDC reference, const BITMAPINFO* info, HDC* dc, HBITMAP* bitmap, void** section);
// -9267 when the DC, -9266 when the bitmap cannot be deleted.
int Dib_DeleteMemDC(HDC dc, HBITMAP bitmap);
// The bitmap's header, and with pixels a new global block of all its rows
// (bottom-up, in its own depth; 4-byte padded). Without pixels one row is
// read as a test. header must have room for the palette (Dib_InfoSize).
// -9269 missing DC or bitmap, -9270 the bitmap cannot be read, -9278 no
// header, -9271/-9272 (no memory / rows not read), -9284/-9285 (test row).
int Dib_GetBits(HDC dc, HBITMAP bitmap, void** pixels, BITMAPINFO* header);
// Width, height, planes, bit count and size of a bitmap. -9283 when it cannot
// be read, -9434 without output.
int Dib_InfoFromBitmap(HBITMAP bitmap, BITMAPINFOHEADER* header);
// Fills the whole bitmap selected in dc with one colour.
int Dib_FillColor(HDC dc, HBITMAP bitmap, int red, int green, int blue);
// The display's size and depth. -9261 without an information context.
int Disp_GetCaps(int* width, int* height, int* bits_per_pixel);
