// Reads a rectangle of a large BMP file row by row without loading it whole.
// Rectangle corners are pixel positions with y counted from the image's
// bottom row (the order rows are stored in); both corners are inclusive.
#pragma once

#include <cstdint>
#include <vector>

#include "drawlib/bmp_layout.h"
#include "drawlib/map_file.h"

struct BmpRect {
  int tag;  // 100 while open
  MapFile* file;
  BmpLayout layout;
  int left, bottom, right, top;
  int width;
  uint64_t outRowBytes;
  int nextRow;
};

struct BmpPoint {
  int x;
  int y;
};

// Clips the rectangle of two corners (missing corner 1: (0, 0), missing
// corner 2: (width - 1, height - 1)) to the image. -9128 without a header,
// -9309 when it lies wholly outside.
int Dib_ClipRect(const BITMAPINFOHEADER* header, const BmpPoint* corner1, const BmpPoint* corner2,
                 BmpPoint* start, BmpPoint* end);

// Null for a file whose header is not usable (Dib_CheckHeader), one that
// does not hold its rows, or a rectangle wholly outside the image. The
// rectangle is clamped to the image; without corners it is the whole image.
// *row_bytes receives the bytes of one output row.
BmpRect* BmpRect_Open(const char* path, const BmpPoint* corner1, const BmpPoint* corner2,
                      uint64_t* row_bytes);
// The next row, bottom to top, its pixels from the start of out (the rest of
// the output row zero). 1 when a row was delivered, 0 after the last one or
// for a reader that is not open.
int BmpRect_ReadRow(uint8_t* out, BmpRect* reader);
// -9037 for none, -9038 for a reader that is not open.
int BmpRect_Close(BmpRect* reader);
