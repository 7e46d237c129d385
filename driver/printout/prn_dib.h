// Raster conversions of the image placement on DIBs held as a BITMAPINFO
// block (40-byte header and its palette) and a separate block of bottom-up
// pixel rows padded to 4 bytes: empty DIBs, quarter turns, nearest-pixel
// scaling, crops, the see-through mask and region, and black-and-white
// dithering for monochrome devices. Depths 1, 4, 8 and 24 bits; blocks are
// global blocks (free with Mem_Free). Rectangle corners count rows from the
// image's bottom, both corners inclusive.
#pragma once

#include "drawlib/bmp_rect.h"
#include "platform/gdi/gdi_types.h"

// A zeroed header with its palette (image size filled in); null for a side
// below 1, a negative resolution or another depth.
BITMAPINFO* Dib_CreateEmpty(int width, int height, int bits, int x_resolution, int y_resolution);

// The pixel block is replaced by the image turned counter-clockwise by a
// quarter, half or three-quarter turn (a quarter moves column x, row y to
// column height - 1 - y, row x); quarter turns exchange width and height
// in the header. -9686 missing arguments, -9018 no memory, -9021 a depth of
// 0 or above 24 (or one not handled).
int Dib_Rotate90(BITMAPINFO* header, void** pixels);
int Dib_Rotate180(BITMAPINFO* header, void** pixels);
int Dib_Rotate270(BITMAPINFO* header, void** pixels);

// Nearest-pixel scaling to round(width x fx) by round(height x fy); 0 and
// nothing done when both factors are within 0.00001 of 1. -9182 a new side
// below 1 (or a missing argument), -9183 no memory, -9184 another depth.
int Dib_ScaleNearest(BITMAPINFO* header, void** pixels, double fx, double fy);

// Orders the corners and clamps them to the image; -9309 when the
// rectangle lies wholly outside (or the image is empty).
int Dib_ClipToImage(int width, int height, const BmpPoint* start, const BmpPoint* end, BmpPoint* out_start,
                    BmpPoint* out_end);

// New blocks holding the rectangle (clamped to the image). -9394 missing
// arguments or a rectangle wholly outside, -9395 an unusable header or no
// memory.
int Dib_CropCopy(const BITMAPINFO* header, const void* pixels, const BmpPoint* start, const BmpPoint* end,
                 BITMAPINFO** out_header, void** out_pixels);

// A 1-bit copy of the rectangle: a bit is set where the pixel's luma
// (30 R + 59 G + 11 B) / 100 is below 255 - tolerance (tolerance clamped to
// 0..255), so near-white counts as white. Palette: white for clear bits,
// `partner` for set ones. -9933 missing arguments, -9934 a rectangle
// wholly outside, -9935 no memory, -9936 another depth.
int Dib_TwoColourMask(const BITMAPINFO* header, const void* pixels, const BmpPoint* start, const BmpPoint* end,
                      int tolerance, BITMAPINFO** out_header, void** out_pixels, COLORREF partner = RGB(0, 0, 0));

// A region of every pixel of the rectangle whose colour differs from the
// key (key -1: the whole rectangle), in device units from the rectangle's
// top-left corner (rows from the top), each pixel scale X by scale Y units.
// Null for missing arguments, another depth or an empty result.
HRGN Dib_RegionExcept(const BITMAPINFO* header, const void* pixels, const BmpPoint* start, const BmpPoint* end,
                      double scale_x, double scale_y, long key);

// Replaces a colour DIB by its dithered 1-bit form (palette: 0 white,
// 1 black); a 1-bit DIB stays as it is. -9390 missing arguments, -9391 no
// memory; the 24-bit expansion's codes.
int Dib_DitherToMono(BITMAPINFO** header, void** pixels);
