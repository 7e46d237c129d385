// The image road: a BMP scaled into the box, its aspect kept. Images made
// smaller are read reduced, so no more than the thumbnail is held.
#include <algorithm>

#include "drawlib/bmp_files.h"
#include "drawlib/bmpimg/bmp_image.h"
#include "drawlib/dib_ops.h"
#include "raster/thumbmk/thumbmk.h"
#include "toolframe/mem_blocks.h"

namespace {

// Frees whatever the load and scale calls left in info and pixels, on every return including the
// early error returns.
struct Blocks {
  BITMAPINFO* info = nullptr;
  void* pixels = nullptr;
  ~Blocks() {
    if (info) Mem_Free(info);
    if (pixels) Mem_Free(pixels);
  }
};

}  // namespace

int Thumb_FromImage(const char* input, long width, long height, const char* output) {
  BITMAPINFOHEADER header{};
  if (Bmp_ReadInfoHeader(input, &header) != 0) return kThumbImageNoBmp;
  // A negative biHeight marks top-down rows; only its magnitude counts for scaling.
  const long w = header.biWidth, h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (w < 1 || h < 1 || width < 1 || height < 1) return kThumbImageNoBmp;
  // The smaller ratio makes both sides fit: 100 x 50 into 40 x 40 gives 0.4.
  const double s = std::min(double(width) / double(w), double(height) / double(h));
  Blocks b;
  const int bits = header.biBitCount;
  if (bits == 1) {
    if (Bmp_Load(input, &b.pixels, &b.info) != 0) return kThumbImageLoad;
    if (Dib_Scale(&b.info, &b.pixels, s, s, 1) != 0) return kThumbImageScale;
  } else if (bits == 8 || bits == 24) {
    // Enlarging loads the whole image and expands it to 24 bits for bilinear scaling. Reducing
    // reads it already scaled over its full corners and keeps its depth.
    if (s >= 1) {
      if (Bmp_Load(input, &b.pixels, &b.info) != 0) return kThumbImageLoad;
      if (BmpImg_To24Bit(b.info, &b.pixels) != 0) return kThumbImageExpand;
      if (BmpImg_ScaleBilinear(b.info, &b.pixels, s, s) != 0) return kThumbImageScale;
    } else {
      const BmpPoint corner1{0, 0}, corner2{int(w - 1), int(h - 1)};
      if (Dib_LoadBmpReduced(input, &corner1, &corner2, &b.info, &b.pixels, s, s) != 0) return kThumbImageReduced;
    }
  } else {
    // 4-bit and other depths leave the file to the drawing road.
    return kThumbImageDepth;
  }
  return BmpImg_Save(b.info, b.pixels, output) == 0 ? 0 : kThumbImageSave;
}
