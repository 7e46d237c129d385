// GIF through giflib, read from memory: the first image laid on the
// logical screen (white where it does not cover, and for its transparent
// colour).
#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/raster.h"

namespace {

// Cursor over an in-memory GIF that giflib pulls from through GifRead. `at` is the next unread
// byte, and bytes must outlive the open handle.
struct GifSource {
  const ImgBytes* bytes;
  uint64_t at = 0;
};

// giflib's input callback: copies at most size bytes from the cursor, advances it, and returns the
// count copied. It returns 0 once the data is used up or size is not positive.
int GifRead(GifFileType* gif, GifByteType* buffer, int size) {
  auto* m = static_cast<GifSource*>(gif->UserData);
  if (size <= 0 || m->at >= m->bytes->size()) return 0;
  uint64_t n = m->bytes->size() - m->at;
  if (static_cast<uint64_t>(size) < n) n = static_cast<uint64_t>(size);
  std::memcpy(buffer, m->bytes->data() + m->at, n);
  m->at += n;
  return static_cast<int>(n);
}

// Deleter for GifPtr, so every early return closes the handle; the close error code is discarded.
struct GifCloser {
  void operator()(GifFileType* g) const {
    int error = 0;
    DGifCloseFile(g, &error);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// Checks the magic first, so non-GIF bytes report IMGKT_FORMAT rather than damage. A logical
// screen with zero width or height is refused.
int OpenGif(const ImgBytes& bytes, GifSource* m, GifPtr* out) {
  if (Img_Sniff(bytes) != ImgFormat::Gif) return IMGKT_FORMAT;
  int error = 0;
  GifPtr gif(DGifOpen(m, GifRead, &error));
  if (!gif) return IMGKT_DAMAGED;
  if (gif->SWidth < 1 || gif->SHeight < 1) return IMGKT_DAMAGED;
  *out = std::move(gif);
  return IMGKT_OK;
}

// Nothing here reads a resolution or bit depth from the GIF, so own_bits and both ppm values are
// 0, and the kind is always Palette.
void InfoFromGif(const GifFileType* gif, ImgInfo* out) {
  out->width = gif->SWidth;
  out->height = gif->SHeight;
  out->own_bits = 0;
  out->kind = ImgKind::Palette;
  out->x_ppm = out->y_ppm = 0;
}

}  // namespace

int Gif_InfoOf(const ImgBytes& bytes, ImgInfo* out) {
  GifSource m{&bytes};
  GifPtr gif;
  int rc = OpenGif(bytes, &m, &gif);
  if (rc == IMGKT_OK) InfoFromGif(gif.get(), out);
  return rc;
}

int Gif_DecodeBytes(const ImgBytes& bytes, ImgPixels* out) {
  GifSource m{&bytes};
  GifPtr gif;
  int rc = OpenGif(bytes, &m, &gif);
  if (rc != IMGKT_OK) return rc;
  InfoFromGif(gif.get(), &out->info);
  // The size check uses the logical screen and runs before DGifSlurp decodes any image data.
  if (!Img_SizeAllowed(gif->SWidth, gif->SHeight, bytes.size())) return IMGKT_TOO_LARGE;
  if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1) return IMGKT_DAMAGED;
  const SavedImage& image = gif->SavedImages[0];
  const GifImageDesc& desc = image.ImageDesc;
  // The first image's local colour map takes precedence over the global one.
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!map || !image.RasterBits || desc.Width < 1 || desc.Height < 1) return IMGKT_DAMAGED;
  int transparent = -1;
  GraphicsControlBlock gcb;
  // Transparency comes from image 0's graphics control block. Without one, transparent stays -1
  // and matches no index.
  if (DGifSavedExtensionToGCB(gif.get(), 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
  const uint64_t w = static_cast<uint64_t>(gif->SWidth), h = static_cast<uint64_t>(gif->SHeight);
  // The screen starts all white, so areas the image leaves uncovered, and its transparent pixels,
  // stay white.
  out->rgb.assign(w * h * 3, 255);
  for (int64_t y = 0; y < desc.Height; ++y) {
    const int64_t sy = desc.Top + y;
    // The image sits at (Left, Top), and pixels falling off the screen are clipped. For example,
    // Left 5 on a screen 8 wide keeps only image columns 0..2.
    if (sy < 0 || static_cast<uint64_t>(sy) >= h) continue;
    for (int64_t x = 0; x < desc.Width; ++x) {
      const int64_t sx = desc.Left + x;
      if (sx < 0 || static_cast<uint64_t>(sx) >= w) continue;
      const int index = image.RasterBits[y * desc.Width + x];
      // Indexes beyond the colour map are skipped and stay white.
      if (index == transparent || index >= map->ColorCount) continue;
      uint8_t* dst = &out->rgb[(static_cast<uint64_t>(sy) * w + static_cast<uint64_t>(sx)) * 3];
      dst[0] = map->Colors[index].Red, dst[1] = map->Colors[index].Green, dst[2] = map->Colors[index].Blue;
    }
  }
  return IMGKT_OK;
}
