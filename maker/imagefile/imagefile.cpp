/*
 * Carries out the library's public calls: a file is read, its format is sniffed from the bytes,
 * and the bytes are handed to that format's decoder. Information calls read only the file's start,
 * in growing steps. A TIFF's directories are read through the file, and the whole file is read
 * only as a last resort. Conversions decode the whole file to top-down RGB and write a BMP through
 * Img_WriteFileWhole, while rescaling samples each output channel through per-axis taps.
 * Allocation failures inside decoders become IMGKT_NO_MEMORY here.
 */
#include "maker/imagefile/imagefile.h"

#include <cmath>
#include <new>

#include "maker/imagefile/raster.h"

namespace {

// Only non-null outputs are written; bits is a BMP's own count, else the depth the page's kind
// asks for.
void Give(const ImgInfo& info, int32_t* width, int32_t* height, int32_t* bits, int32_t* x_ppm, int32_t* y_ppm) {
  if (width) *width = info.width;
  if (height) *height = info.height;
  if (bits) *bits = info.Bits();
  if (x_ppm) *x_ppm = info.x_ppm;
  if (y_ppm) *y_ppm = info.y_ppm;
}

// A file's headers lie in its first bytes (a TIFF's directories anywhere:
// they are read through the file); a JPEG or PNG with long records before
// its image header is read on in a larger step, and only a file whose
// headers are damaged is read whole.
constexpr size_t kInfoSteps[] = {4 * 1024, 256 * 1024};

// The info of page `page` from `bytes`, the start of a file of `file_size`
// bytes or all of it.
int InfoOfBytes(const ImgBytes& bytes, uint64_t file_size, int page, ImgFormat want, ImgInfo* info) {
  const ImgFormat format = Img_Sniff(bytes);
  if (format == ImgFormat::None || (want != ImgFormat::None && format != want)) return IMGKT_FORMAT;
  // Only TIFF holds more than one page, so page 2 of a JPEG is IMGKT_NO_PAGE rather than a decoder
  // error.
  if (page > 1 && format != ImgFormat::Tiff) return IMGKT_NO_PAGE;
  try {
    switch (format) {
      case ImgFormat::Bmp: return Bmp_InfoOf(bytes, file_size, info);
      case ImgFormat::Tiff: return Tiff_InfoOf(bytes, page, info);
      case ImgFormat::Jpeg: return Jpeg_InfoOf(bytes, info);
      case ImgFormat::Gif: return Gif_InfoOf(bytes, info);
      case ImgFormat::Png: return Png_InfoOf(bytes, info);
      case ImgFormat::None: break;
    }
  } catch (const std::bad_alloc&) {
    return IMGKT_NO_MEMORY;
  }
  return IMGKT_FORMAT;
}

// The info of page `page` of any known format (only `want` when not None),
// from the file's first bytes when they hold it.
int InfoOf(const char* path, int page, ImgFormat want, ImgInfo* info) {
  // A page below 1 is reported as IMGKT_NO_PATH, the header's code for a bad page number.
  if (page < 1) return IMGKT_NO_PATH;
  ImgBytes bytes;
  for (size_t most : kInfoSteps) {
    uint64_t file_size = 0;
    int rc = Img_ReadStart(path, most, &bytes, &file_size);
    if (rc != IMGKT_OK) return rc;
    // A TIFF's directories may lie anywhere, so it is read through the file at the first step;
    // when another format was asked for, InfoOfBytes answers IMGKT_FORMAT instead.
    if (Img_Sniff(bytes) == ImgFormat::Tiff && (want == ImgFormat::None || want == ImgFormat::Tiff)) {
      try {
        return Tiff_InfoOfFile(path, bytes, page, info);
      } catch (const std::bad_alloc&) {
        return IMGKT_NO_MEMORY;
      }
    }
    rc = InfoOfBytes(bytes, file_size, page, want, info);
    // These answers hold for the whole file, as does any answer from bytes that already cover it;
    // another failure, such as a header cut at the step's end, tries the next step. A 10 KiB JPEG
    // whose frame header lies past 4 KiB fails the first step, and the second reads all of it.
    if (rc == IMGKT_OK || rc == IMGKT_FORMAT || rc == IMGKT_NO_MEMORY || bytes.size() >= file_size) return rc;
  }
  // Both steps failed on part of the file, so the whole file settles it.
  int rc = Img_ReadFile(path, &bytes);
  return rc != IMGKT_OK ? rc : InfoOfBytes(bytes, bytes.size(), page, want, info);
}

int InfoCall(const char* path, int page, ImgFormat want, int32_t* width, int32_t* height, int32_t* bits,
             int32_t* x_ppm, int32_t* y_ppm) {
  ImgInfo info;
  int rc = InfoOf(path, page, want, &info);
  if (rc == IMGKT_OK) Give(info, width, height, bits, x_ppm, y_ppm);
  return rc;
}

int DecodeFile(const char* path, int page, ImgPixels* out) {
  if (page < 1) return IMGKT_NO_PATH;
  ImgBytes bytes;
  int rc = Img_ReadFile(path, &bytes);
  if (rc != IMGKT_OK) return rc;
  const ImgFormat format = Img_Sniff(bytes);
  // A file of no known format keeps IMGKT_FORMAT even for a later page.
  if (page > 1 && format != ImgFormat::Tiff && format != ImgFormat::None) return IMGKT_NO_PAGE;
  switch (format) {
    case ImgFormat::Bmp: return Bmp_DecodeBytes(bytes, out);
    case ImgFormat::Tiff: return Tiff_DecodeBytes(bytes, page, out);
    case ImgFormat::Jpeg: return Jpeg_DecodeBytes(bytes, out);
    case ImgFormat::Gif: return Gif_DecodeBytes(bytes, out);
    case ImgFormat::Png: return Png_DecodeBytes(bytes, out);
    case ImgFormat::None: break;
  }
  return IMGKT_FORMAT;
}

// One axis of a rescale: for each output position the source span it
// covers (averaging down) or the two neighbours and their weight (up).
struct Tap {
  int64_t first, last;  // averaging: the covered source pixels
  double weight;        // bilinear: weight of `last` against `first`
};

// Maps `from` source pixels onto `to` outputs with step = from / to. Shrinking or keeping the size
// gives output i the span floor(i*step) .. ceil((i+1)*step) - 1: from 5 to 2, step 2.5, output 0
// covers 0..2 and output 1 covers 2..4. Enlarging centres outputs on the source: from 2 to 4, step
// 0.5, output 1 sits at 0.25, between pixels 0 and 1 with weight 0.25, and output 3 at 1.25 clamps
// to pixel 1.
std::vector<Tap> Taps(int64_t from, int64_t to) {
  std::vector<Tap> taps(static_cast<size_t>(to));
  const double step = static_cast<double>(from) / static_cast<double>(to);
  for (int64_t i = 0; i < to; ++i) {
    Tap& t = taps[static_cast<size_t>(i)];
    if (to <= from) {
      t.first = static_cast<int64_t>(i * step);
      t.last = std::max(t.first, static_cast<int64_t>(std::ceil((i + 1) * step)) - 1);
      if (t.last >= from) t.last = from - 1;
      t.weight = 0;
    } else {
      double at = (i + 0.5) * step - 0.5;
      if (at < 0) at = 0;
      t.first = static_cast<int64_t>(at);
      t.last = std::min(t.first + 1, from - 1);
      t.weight = at - static_cast<double>(t.first);
    }
  }
  return taps;
}

// The value of channel c at output (ox, oy).
double Sample(const ImgPixels& src, const Tap& tx, const Tap& ty, bool down_x, bool down_y, int c) {
  // Each source row the vertical tap names is first reduced along x (box mean or two-point blend),
  // then those row values are combined along y the same way, so enlarging both axes is bilinear.
  const uint64_t w = static_cast<uint64_t>(src.info.width);
  auto at = [&](int64_t x, int64_t y) { return static_cast<double>(src.rgb[(static_cast<uint64_t>(y) * w + static_cast<uint64_t>(x)) * 3 + c]); };
  auto along_x = [&](int64_t y) {
    if (down_x) {
      double sum = 0;
      for (int64_t x = tx.first; x <= tx.last; ++x) sum += at(x, y);
      return sum / static_cast<double>(tx.last - tx.first + 1);
    }
    return at(tx.first, y) * (1 - tx.weight) + at(tx.last, y) * tx.weight;
  };
  if (down_y) {
    double sum = 0;
    for (int64_t y = ty.first; y <= ty.last; ++y) sum += along_x(y);
    return sum / static_cast<double>(ty.last - ty.first + 1);
  }
  return along_x(ty.first) * (1 - ty.weight) + along_x(ty.last) * ty.weight;
}

}  // namespace

int GetTiffFileInfo(const char* path, int32_t* width, int32_t* height, int32_t* bits, int32_t* x_ppm,
                    int32_t* y_ppm) {
  return InfoCall(path, 1, ImgFormat::Tiff, width, height, bits, x_ppm, y_ppm);
}
int GetJpegFileInfo(const char* path, int32_t* width, int32_t* height, int32_t* bits, int32_t* x_ppm,
                    int32_t* y_ppm) {
  return InfoCall(path, 1, ImgFormat::Jpeg, width, height, bits, x_ppm, y_ppm);
}
int GetGifFileInfo(const char* path, int32_t* width, int32_t* height, int32_t* bits, int32_t* x_ppm,
                   int32_t* y_ppm) {
  return InfoCall(path, 1, ImgFormat::Gif, width, height, bits, x_ppm, y_ppm);
}
int GetImageFileInfo(const char* path, int32_t* width, int32_t* height, int32_t* bits, int32_t* x_ppm,
                     int32_t* y_ppm) {
  return InfoCall(path, 1, ImgFormat::None, width, height, bits, x_ppm, y_ppm);
}
int GetImageFileInfoPage(const char* path, int page, int32_t* width, int32_t* height, int32_t* bits,
                         int32_t* x_ppm, int32_t* y_ppm) {
  return InfoCall(path, page, ImgFormat::None, width, height, bits, x_ppm, y_ppm);
}

// A TIFF's directories are counted through the file; any other file is read for its information
// only to prove it readable, and the count stays 1.
int GetPageCntImageFile(const char* path, int32_t* count) {
  ImgBytes bytes;
  uint64_t file_size = 0;
  int rc = Img_ReadStart(path, kInfoSteps[0], &bytes, &file_size);
  if (rc != IMGKT_OK) return rc;
  int32_t n = 1;
  if (Img_Sniff(bytes) == ImgFormat::Tiff) {
    try {
      rc = Tiff_PageCountFile(path, bytes, &n);
    } catch (const std::bad_alloc&) {
      rc = IMGKT_NO_MEMORY;
    }
  } else {
    ImgInfo info;
    rc = InfoOf(path, 1, ImgFormat::None, &info);
  }
  if (rc == IMGKT_OK && count) *count = n;
  return rc;
}

int ImageHenkanPageBMP(const char* source, const char* target, int page) {
  if (!target || !*target) return IMGKT_NO_PATH;
  try {
    ImgPixels pixels;
    int rc = DecodeFile(source, page, &pixels);
    if (rc != IMGKT_OK) return rc;
    return Img_WriteFileWhole(target, Bmp_Encode(pixels));
  } catch (const std::bad_alloc&) {
    return IMGKT_NO_MEMORY;
  }
}

int ImageScaleChange(const char* source, const char* target, double x_factor, double y_factor) {
  // A NaN factor fails the > 0 test; zero, negative or infinite factors also give IMGKT_NO_PATH.
  if (!target || !*target || !(x_factor > 0) || !(y_factor > 0) || !std::isfinite(x_factor) ||
      !std::isfinite(y_factor))
    return IMGKT_NO_PATH;
  try {
    ImgBytes bytes;
    int rc = Img_ReadFile(source, &bytes);
    if (rc != IMGKT_OK) return rc;
    if (Img_Sniff(bytes) != ImgFormat::Bmp) return IMGKT_FORMAT;
    ImgPixels src;
    if ((rc = Bmp_DecodeBytes(bytes, &src)) != IMGKT_OK) return rc;
    // Rounded half up: width 100 at factor 0.333 gives trunc(33.3 + 0.5) = 33. Sizes below 1
    // become 1, and the 1e9 cap keeps the conversion to int64_t in range before the size test.
    const double fw = std::trunc(src.info.width * x_factor + 0.5), fh = std::trunc(src.info.height * y_factor + 0.5);
    const int64_t w = fw < 1 ? 1 : static_cast<int64_t>(std::min(fw, 1e9)),
                  h = fh < 1 ? 1 : static_cast<int64_t>(std::min(fh, 1e9));
    if (!Img_SizeAllowed(w, h, 1ull << 30)) return IMGKT_TOO_LARGE;
    ImgPixels out;
    out.info = src.info;
    out.info.width = static_cast<int32_t>(w);
    out.info.height = static_cast<int32_t>(h);
    // With no own bit count, Bits and Bmp_Encode go by the page's kind.
    out.info.own_bits = 0;
    // Averaging makes greys of a bilevel image: it is written as grey.
    if (out.info.kind == ImgKind::Bilevel) out.info.kind = ImgKind::Grey;
    // Averaged or blended colours need not lie in the source palette.
    if (out.info.kind == ImgKind::Palette) out.info.kind = ImgKind::Colour;
    out.rgb.resize(static_cast<size_t>(w * h * 3));
    const std::vector<Tap> tx = Taps(src.info.width, w), ty = Taps(src.info.height, h);
    // Each axis chooses on its own, so an image can shrink in x while growing in y.
    const bool down_x = w <= src.info.width, down_y = h <= src.info.height;
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          out.rgb[static_cast<size_t>((y * w + x) * 3 + c)] = static_cast<uint8_t>(
              Sample(src, tx[static_cast<size_t>(x)], ty[static_cast<size_t>(y)], down_x, down_y, c) + 0.5);
    return Img_WriteFileWhole(target, Bmp_Encode(out));
  } catch (const std::bad_alloc&) {
    return IMGKT_NO_MEMORY;
  }
}
