// Image processing on DIBs held as a BITMAPINFO block (40-byte header and
// RGBQUAD palette) and a pixel block of bottom-up rows padded to 4 bytes:
// sizes, a popularity reduction from 24 to 8 bits, gamma correction, a hue,
// saturation and brightness adjustment in a luma/chroma space, and memory
// DCs to draw into. Blocks are global blocks (free with Mem_Free).
#pragma once

#include <cstddef>
#include <cstdint>

#include "drawlib/bmp_rect.h"
#include "platform/gdi/gdi_types.h"

// (bit count x width + 31) / 32 x 4; 0 for no header.
uint32_t Dib_RowBytes(const BITMAPINFOHEADER* header);
// Size of the BMP file for the header; 0.0 for no header.
double Dib_FileSize(const BITMAPINFOHEADER* header);
// 40 + 4 x (colours used, or 2 to the bit count when 0); 40 for 24 bits.
int Dib_InfoBytes(const BITMAPINFOHEADER* header);
// Reduces a 24-bit image to 8 bits with a 256-entry palette; both blocks
// are replaced. -9681 missing argument, -9175 unusable header (or a width
// below 1 or height 0), -9176 not 24 bits, -9177 reduction failed, -9178 no
// memory. On any failure both blocks stay as they were.
int Dib_24To8(BITMAPINFO** info, void** pixels);
// Tests: Dib_24To8 takes its new blocks from alloc_zero (null: the global
// allocator again), so a failed allocation can be tried.
void Dib_SetAllocatorForTests(void* (*alloc_zero)(size_t count, size_t size));
// Popularity reduction of the 24-bit pixels to palette-size entries written
// into info's palette and 8-bit rows into target (which may be source).
// 1, or 0 when the tables cannot be allocated or the header is unusable.
int Dib_PaletteReduce(BITMAPINFO* info, const void* source, void* target, int palette_size, int mask_red,
                      int mask_green, int mask_blue);
// Dib_LoadBmpRect with its outputs in this order.
int Dib_LoadBmpPart(const char* path, const BmpPoint* corner1, const BmpPoint* corner2, BITMAPINFO** info,
                    void** pixels);
// 255 x (value / 255)^(1 / gamma), truncated.
int Dib_GammaByte(int value, double gamma);
// -9123 when |gamma| < 0.00001.
int Dib_GammaRGB(uint8_t* red, uint8_t* green, uint8_t* blue, double gamma);
// -9563 no table, -9124 when |gamma| < 0.00001.
int Dib_GammaTable(double gamma, uint8_t* table);
// Gamma correction of the palette (1, 4 and 8 bits) or the pixels (24 bits).
// -9564 no header, -9693 a 24-bit image without pixels, -9175 a 24-bit
// image of width below 1 or height 0; Dib_CheckHeader's codes.
int Dib_Gamma(BITMAPINFO* info, void* pixels, double gamma);
// Colour to hue (degrees), chroma and luma; each output optional.
void Color_RgbToHcy(int red, int green, int blue, double* hue, double* chroma, double* luma);
// The inverse, each byte limited to 0..255; each output optional.
void Color_HcyToRgb(double hue, double chroma, double luma, int* red, int* green, int* blue);
// Hue shift (degrees), saturation and brightness (percent) of the palette
// or the 24-bit pixels; mask 0xFF0000 / 0xFF00 / 0xFF selects the channels
// written back. -9701 a 24-bit image without pixels, -9189 a bit count not
// handled, -9175 a 24-bit image of width below 1 or height 0;
// Dib_CheckHeader's codes.
int Dib_AdjustColor(BITMAPINFO* info, void* pixels, double hue, double saturation, double brightness,
                    uint32_t mask);
// A memory DC with a bitmap selected: mono 1 a 1-bit bitmap, otherwise a
// 24-bit top-down DIB section, cleared to black. 0, -1 failure, -2 missing
// output.
int Dib_CreateMemDC(int width, int height, int mono, HDC* dc, HBITMAP* bitmap);
