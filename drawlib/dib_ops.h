// Operations on DIBs held as a BITMAPINFO block and a pixel block (global
// blocks, bottom-up rows padded to 4 bytes): loading a rectangle of a BMP
// file, reducing and scaling, ordering palettes by darkness. Rectangle
// corners count y from the image's bottom row (see bmp_rect.h).
#pragma once

#include "drawlib/bmp_rect.h"
#include "platform/gdi/gdi_types.h"

// The BITMAPINFO of a BMP file (Bmp_LoadInfo).
int Dib_LoadBmpInfo(const char* path, BITMAPINFO** info);
// New blocks holding the rectangle of the file. -9132 missing output, -9133
// the rows cannot be read; the loaders' codes.
int Dib_LoadBmpRect(const char* path, const BmpPoint* corner1, const BmpPoint* corner2, void** pixels,
                    BITMAPINFO** info);
// The rectangle reduced by nearest pixels (factors at most 1). -9190 a
// factor above 1, -9191 a negative extent, -9419 a new size below 1 or
// beyond the DIB limit, -9193 the file cannot be mapped, -9194 a depth other
// than 1, 4, 8 or 24 bits; the loaders' codes.
int Dib_LoadBmpReduced(const char* path, const BmpPoint* corner1, const BmpPoint* corner2, BITMAPINFO** info,
                       void** pixels, double x_factor, double y_factor);
// Scales the DIB through StretchDIBits with the stretch mode; both blocks
// are replaced (the old ones freed). Palette images keep their palette and
// colours. -9291 a new size below 1 or beyond the DIB limit, -9313 a bad
// stretch mode, -9289 the drawing failed, -9175 an unusable DIB.
int Dib_Scale(BITMAPINFO** info, void** pixels, double x_factor, double y_factor, int stretch_mode);
// Fits the source rectangle (corners as Dib_ClipRect), scaled by the
// factors, to a target image: its start lands at `position` in the target
// (rows counted from the bottom as everywhere here). With use_resolution
// and both images' resolutions known, a factor is multiplied by target /
// source pixels per metre. Out: where the visible part starts in the target
// and the source rectangle that lands there (parts left of or below 0 and
// beyond the target cut off). -9129 a missing input, -9472 a factor of
// 0.00001 or less, -9130 a position beyond the target, -9131 nothing left,
// Dib_ClipRect's codes.
int Dib_FitRect(const BITMAPINFOHEADER* target, const BmpPoint* position, BmpPoint* dest_origin,
                const BITMAPINFOHEADER* source, const BmpPoint* corner1, const BmpPoint* corner2,
                BmpPoint* source_start, BmpPoint* source_end, double x_factor, double y_factor,
                int use_resolution);
// 0 for white .. 100 for black.
int Dib_Darkness(int red, int green, int blue);
// Stable reordering by darkness (darkest first, or lightest first). -9445
// without palette.
int Dib_SortPalette(RGBQUAD* entries, int count, int darkest_first);
