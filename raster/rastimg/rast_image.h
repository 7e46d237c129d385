// Compositing of uncompressed BMP files on disk for the raster stages:
// palette entries, gamma and colour adjustment of a file, pasting a bitmap
// held in memory or a rectangle of a bitmap file into a bitmap file, and the
// one-bit mask of a metafile. Rows stream through the region access of the
// driver's BMP files, so files larger than memory work. Positions and
// rectangle corners count y from the image's bottom row; a colour given as
// one value is a COLORREF (RGB()). Results are 0 or a negative code, the codes of
// the helpers passing through.
#pragma once

#include <cstdint>

#include "drawlib/bmp_rect.h"
#include "platform/gdi/gdi_types.h"

struct RasterJob;

// Index of the colour in the file's palette; -1 when absent or the file has
// more than 23 bits.
int RastImg_PaletteIndexOf(const char* path, int red, int green, int blue);
// -9046 more than 23 bits, -9047 an index not below the colour count.
int RastImg_GetPaletteEntry(const char* path, int index, int* red, int* green, int* blue);
// Writes the entry where the file's header kind keeps it. 24-bit files: 0,
// untouched. -9049 another depth, -9048 an index beyond the palette, -9080
// not writable, -9052 another header kind.
int RastImg_SetPaletteEntry(const char* path, int index, int red, int green, int blue);
// The palette entries a one-, four- or eight-bit file with a 40-byte header
// has room for before its pixels, at most 2^bits (a target made with one
// colour used has room for its whole depth); the entries it uses for other
// headers; 0 for 24 bits; a negative code for a file that cannot be read.
int RastImg_PaletteRoom(const char* path);
// Writes `count` palette entries (at most the room) and makes them the
// colours used. -9151 not written, -9048 more than the room.
int RastImg_WritePalette(const char* path, const RGBQUAD* palette, int count);
// Appends the colours the file's palette lacks, in order, while its room
// lasts: the number appended (0 for 24 bits), or a negative code.
int RastImg_AddColours(const char* path, const RGBQUAD* colours, int count);
// Gives a one-, four- or eight-bit file with a 40-byte header room for its
// whole depth's palette (as a made target has) by moving its pixels on; its
// colours used and pixels stay as they were. 0 also when there is room or
// nothing to do (24 bits, another header), -9151 not read or written (the
// file may then be cut).
int RastImg_MakePaletteRoom(const char* path);
// Exchanges the two entries of a one-bit file: -9085 no path, -9086 not one bit.
int RastImg_SwapBW(const char* path);
// The entry of a one-bit file that is not white takes the colour.
int RastImg_InkColor(const char* path, int red, int green, int blue);

// Gamma of a file: the palette of one- and eight-bit files, every byte of a
// 24-bit file's rows; within 0.00001 of 1 nothing is touched. Four-bit files
// are left alone. -9136 the rows cannot be opened.
int RastImg_GammaFile(const char* path, double gamma);
// Hue (degrees), saturation and brightness (percent) of a file under the
// channel mask (0xFF0000 red, 0xFF00 green, 0xFF blue). Nothing when all
// three are within 0.00001 of 0 or the mask is 0. Palette files: the
// palette; 24-bit files in strips of about ten megabytes of pixels (at
// least one row each).
int RastImg_AdjustFile(const char* path, double hue, double saturation, double brightness, uint32_t mask);
// Rows per strip of RastImg_AdjustFile for an image of that width and depth.
int64_t RastImg_AdjustStripRows(int64_t width, int bits);
// The colour settings of list entry `entry` applied to a copy of source in
// target (the file itself when the names are equal): 1 done, 0 nothing to
// do, a negative code on failure.
int RastImg_AdjustBySlot(const char* source, const char* target, const RasterJob& job, int entry);

// Pastes a DIB (its lower left corner at position) into the file, clipped
// to it. transparent: null for none. -9152 to -9155 a depth pair that
// cannot be pasted (target 1, 8, 24 bits, other), -9151 the target's rows
// cannot be opened.
int RastImg_PasteDib(const char* path, const BmpPoint* position, const BITMAPINFO* header, const void* bits,
                     const COLORREF* transparent);
// Pastes the rectangle from..to of the source file at position in the
// target file. With count 1 to 256 and a palette (RGBQUAD entries), the
// first entries of the source palette are replaced; with count 500 the
// palette points to a double: a gamma applied to the source's palette or
// 24-bit pixels. -9095 to -9098 a depth pair that cannot be pasted, -9151
// the rows cannot be opened.
constexpr int kRastImgGammaCount = 500;
int RastImg_PasteFile(const char* target, const BmpPoint* position, const char* source, const BmpPoint* from,
                      const BmpPoint* to, const COLORREF* transparent, const void* palette, int count);

// A one-bit BMP of `size` pixels in which what the metafile draws (dark or
// light) is white and the rest black: the picture's part at `offset` of
// `image_size` (its frame pixels when null) stretched over the size. -1 no
// paths or size, -2 the frame cannot be read, -6 the file cannot be
// created, -3 a band bitmap cannot be made, -4 a band cannot be drawn, -5 a
// band cannot be written; the file is deleted after any failure.
int RastImg_MetaMask(const char* metafile, const char* output, const SIZE* size, const POINT* offset,
                     const SIZE* image_size);
