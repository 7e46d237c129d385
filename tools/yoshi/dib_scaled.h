// A BMP file read for a preview of at most 640 pixels a side.
#pragma once

#include "platform/gdi/gdi_types.h"

constexpr int kDibPreviewSide = 640;
// What Dib_LoadScaledTo640 answers besides 0.
constexpr int kDibUnusableFile = 1;   // missing, short, not an uncompressed BMP, a side below 1
constexpr int kDibDepthRefused = -3;  // a bit count other than 1, 8 and 24
constexpr int kDibNoMemory = -9178;

// Reads a 1-, 8- or 24-bit BMP (bottom-up or top-down rows). When a side
// exceeds 640 pixels the image is shrunk so that its longer side is 640:
// each target pixel i takes the source pixel round(i / factor), clamped to
// the last one, and only the source rows that are taken are read. The
// result has bottom-up rows padded to 4 bytes, a full palette of 2 to the
// bit count entries (those the file lacks are black) and its colours-used
// fields cleared. 0 with both global blocks (free with Mem_Free); on a
// failure the outputs are untouched.
int Dib_LoadScaledTo640(const char* path, BITMAPINFO** info, void** pixels);
