// Packed DIBs (header, colours, pixels) seen as a Surface. Formats that are
// not stored that way (16 bits, bit fields, RLE) are decoded into a copy.
#pragma once

#include <vector>

#include "platform/gdi/dc.h"

namespace gdi {

struct DibView {
  Surface surface;
  std::vector<uint8_t> storage;
};

// bits may be null when only the header and colours are wanted. dc gives
// the palette for DIB_PAL_COLORS. rows limits the pixel rows read (the
// stored rows present in bits); -1 for the header's height. imageBytes
// bounds compressed data (0: the header's biSizeImage).
bool ViewDib(const BITMAPINFO* bmi, const void* bits, UINT usage, const DcObject* dc, DibView& out,
             int64_t rows = -1);
// Colour table entries a header carries.
int DibColorCount(const BITMAPINFOHEADER& h);
// Copies w pixels of row sy from src (from sx) to row dy of dst (from dx),
// converting through colours.
void CopyRowConverted(const Surface& src, int sx, int sy, const Surface& dst, int dx, int dy, int w);

}  // namespace gdi
