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
