// BMP files on disk for the band renderer and the raster programs: a file
// made whole with every pixel byte set, its file header, rows of a
// rectangle read and written in place, palettes read, merged and replaced.
// Every operation checks the file's header, palette and rows against the
// file's size (Bmp_ParseLayout) before it reads or writes a pixel, so a
// hostile or truncated file is refused, never trusted.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"

// Codes.
constexpr int kBmpCreateBadArgs = -9073;   // no path, a header no BMP can hold, or over 4 GiB - 1
constexpr int kBmpCreateOpen = -9074;
constexpr int kBmpCreateHeader = -9075;
constexpr int kBmpCreatePalette = -9076;
constexpr int kBmpCreatePixels = -9077;
constexpr int kBmpHeadBadArgs = -9027;
constexpr int kBmpHeadOpen = -9028;
constexpr int kBmpHeadShort = -9029;
constexpr int kBmpHeadNotBm = -9030;
constexpr int kBmpRegionBadHandle = -9069;
constexpr int kBmpRegionNone = -9070;
constexpr int kBmpRegionUnreadable = -9068;  // a row could not be read from the file
constexpr int kBmpInvertBadArgs = -9071;
constexpr int kBmpPaletteNoPath = -9685;
constexpr int kBmpPaletteFull = 201;       // 24-bit files have no palette
constexpr int kBmpMergeBadArgs = -9084;
constexpr int kBmpNoPaletteIndex = 0xFFFF;

// Writes "BM", the file header, the 40-byte info header (biSizeImage and
// the palette size filled in), a zeroed palette below 24 bits per pixel and
// every pixel byte set to fill. The file size must fit its 32-bit field.
int BmpFile_CreateFilled(const char* path, const BITMAPINFOHEADER* header, int fill);
// The 14-byte file header.
int BmpFile_ReadFileHeader(const char* path, uint8_t out[14]);

// Palette of a file: without a buffer its size in bytes (entries x 4), with
// one the entries copied; 201 for 24 bits, -9685 without a path, -9005 for a
// file that is not a usable BMP.
int BmpFile_GetPalette(const char* path, RGBQUAD* buffer);
// Index of the entry with that colour's red, green and blue, else 0xFFFF.
int BmpFile_PaletteFind(COLORREF colour, const RGBQUAD* palette, int count);
// Palette a followed by the colours of b that a lacks: the count, the
// entries into target when given; -9084 for bad arguments.
int BmpFile_PaletteMerge(RGBQUAD* target, const RGBQUAD* a, int count_a, const RGBQUAD* b, int count_b);
// Rewrites the info header (its width, height and depth must stay) and the
// palette of a Windows or OS/2 BMP (kinds 101, 102, 103); an OS/2 core
// header keeps its fields, which are the ones that must stay. -9099 bad arguments, -9100 not openable,
// -9101 not a usable BMP, -9102 a different geometry, -9103/-9104 not written.
int BmpFile_WriteHeader(const char* path, const BITMAPINFO* info);
// Replaces the palette of a file below 24 bits (as many entries as it has
// room for). -9105 bad arguments or no palette, -9106 not written.
int BmpFile_SetPalette(const char* path, const RGBQUAD* palette, int count);

// Region access to a kind-101 file (1, 4, 8 or 24 bits per pixel). The
// origin is a pixel position with y counted from the image's top row; rows
// are delivered top to bottom, each holding the region's pixels from bit 0
// of its first byte. A region reaching past the image is clipped to it; one
// wholly outside is empty (its rows are none). Null for an unusable file.
constexpr int kBmpRegionRead = 0;
constexpr int kBmpRegionWrite = 1;
struct BmpRegion;
BmpRegion* BmpFile_RegionOpen(const char* path, POINT origin, SIZE size, int mode, uint64_t* row_bytes);
// The clipped rectangle (left, top, right, bottom exclusive) and depth.
void BmpFile_RegionRect(const BmpRegion* region, RECT* out, int* bits);
// 1 when a row was copied, 0 past the last row, a code for a bad handle
// (-9069), a read-only region asked to write, or a row the file did not
// give or take (-9068).
int BmpFile_RegionGetRow(uint8_t* row, BmpRegion* region);
int BmpFile_RegionPutRow(const uint8_t* row, BmpRegion* region);
int BmpFile_RegionClose(BmpRegion* region);
// Moves the next rows of a read region straight into the next rows of a
// write region of the same depth (8 bits or more) and width, file to file
// (Kernel_CopyFileRange: in the kernel, or for spans of megabytes through
// pieces on a few threads), never through a mapping whose every page
// faults nor a buffer the size of the rows. 1 when the rows were
// copied, 0 when nothing was left, kBmpRegionNoDirectCopy when the regions
// or the files do not allow it (nothing moved: copy row by row instead),
// kBmpRegionUnreadable when the files failed part way.
constexpr int kBmpRegionNoDirectCopy = -9067;
int BmpFile_RegionCopyRows(BmpRegion* from, BmpRegion* to, int rows);

int BmpFile_InvertBytes(uint8_t* buffer, uint64_t length);
