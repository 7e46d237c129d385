// PNG and BMP files of any surface, for snapshots and tests.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/gdi/gdi_ext.h"

namespace gdi {
namespace {

// Deleter for unique_ptr, so every return path closes the file.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

}  // namespace

bool WritePng(const Surface& s, const std::string& path, PngAlpha alpha) {
  // A surface that is empty or has no pixels writes nothing and leaves no file.
  if (!s.bits || s.width <= 0 || s.height <= 0) return false;
  std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> row;
  // libpng reports errors by longjmp back to this setjmp, which then returns nonzero. The write
  // struct is freed, false is returned, and the file is closed by its unique_ptr.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, f.get());
  // Surfaces of 1 to 8 bits a pixel go out as palette images at the same bit depth, with one entry
  // per possible index, e.g. 16 for 4 bits.
  bool palette = s.bpp <= 8;
  // A 32-bit surface keeps its fourth byte only as straight alpha; otherwise that byte is dropped
  // and the image is RGB.
  bool withAlpha = s.bpp == 32 && alpha == PngAlpha::Straight;
  int type = palette ? PNG_COLOR_TYPE_PALETTE : (withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height),
               palette ? s.bpp : 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  if (palette) {
    size_t n = size_t{1} << s.bpp;
    for (size_t i = 0; i < n; ++i) {
      COLORREF c = StoredToColor(s, static_cast<uint32_t>(i));
      pal.push_back(png_color{GetRValue(c), GetGValue(c), GetBValue(c)});
    }
    png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
  }
  png_write_info(png, info);
  const size_t in = palette ? 0 : static_cast<size_t>(s.bpp / 8), out = withAlpha ? 4 : 3;
  // Packed palette rows round up to whole bytes: 10 pixels at 4 bits take (40 + 7) / 8 = 5 bytes.
  size_t rowBytes = palette ? (static_cast<size_t>(s.width) * s.bpp + 7) / 8 : static_cast<size_t>(s.width) * out;
  row.resize(rowBytes);
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* src = s.Row(y);
    if (palette) {
      std::memcpy(row.data(), src, rowBytes);
    } else {
      // Stored blue, green, red (and the fourth byte) as PNG's red, green, blue.
      for (size_t x = 0; x < static_cast<size_t>(s.width); ++x) {
        row[x * out] = src[x * in + 2];
        row[x * out + 1] = src[x * in + 1];
        row[x * out + 2] = src[x * in];
        if (withAlpha) row[x * out + 3] = src[x * in + 3];
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Success needs the buffered bytes to reach the file; fclose runs afterwards in the deleter.
  return std::fflush(f.get()) == 0;
}

bool WriteBmp(const Surface& s, const std::string& path) {
  if (!s.bits || s.width <= 0 || s.height <= 0) return false;
  // The file size and pixel offset must fit the header's 32-bit fields, so larger images are
  // refused before the file is opened.
  uint64_t image = s.stride * static_cast<uint64_t>(s.height);
  uint32_t colors = s.bpp <= 8 ? (1u << s.bpp) : 0;
  // Headers plus 4 bytes per colour-table entry, e.g. 1024 extra bytes for 8 bits a pixel.
  uint64_t off = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + colors * 4ull;
  if (off + image > 0xFFFFFFFFull) return false;
  std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(off + image), 0, 0, static_cast<DWORD>(off)};
  // A positive height marks the rows as bottom-up, which matches the write order below.
  BITMAPINFOHEADER ih{sizeof(BITMAPINFOHEADER), s.width, s.height, 1, static_cast<WORD>(s.bpp), BI_RGB,
                      static_cast<DWORD>(image), 3780, 3780, colors, 0};
  bool ok = std::fwrite(&fh, sizeof fh, 1, f.get()) == 1 && std::fwrite(&ih, sizeof ih, 1, f.get()) == 1;
  for (uint32_t i = 0; ok && i < colors; ++i) {
    COLORREF c = StoredToColor(s, i);
    // BMP colour tables store blue, green, red, then a zero byte.
    RGBQUAD q{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    ok = std::fwrite(&q, 4, 1, f.get()) == 1;
  }
  // Bottom-up, as every reader expects.
  for (int y = s.height - 1; ok && y >= 0; --y) ok = std::fwrite(s.Row(y), s.stride, 1, f.get()) == 1;
  return ok && std::fflush(f.get()) == 0;
}

bool WritePng(HBITMAP bitmap, const std::string& path) {
  // BitmapSurface yields null for handles without a surface, so those fail without opening a file.
  const Surface* s = BitmapSurface(bitmap);
  return s && WritePng(*s, path);
}

bool WriteBmp(HBITMAP bitmap, const std::string& path) {
  const Surface* s = BitmapSurface(bitmap);
  return s && WriteBmp(*s, path);
}

}  // namespace gdi
