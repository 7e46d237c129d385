/*
 * Writes small test images to disk in each format the library reads. A frame-and-diagonal picture
 * is drawn as top-down RGB, then encoded by hand for BMP, or into memory through libtiff, libjpeg,
 * giflib or libpng. The finished bytes go to Img_WriteFileWhole, so a failed encoder leaves no
 * file. The Sink buffer takes the encoders' output through their write callbacks, and for TIFF it
 * also answers reads, seeks and size queries.
 */
#include "maker/imagefile/sample_files.h"

#include <cstdio>
#include <cstdlib>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstring>

#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/raster.h"

namespace {

// Dark on light: a two-pixel frame and the diagonal.
bool Ink(int x, int y, int w, int h) {
  // Ink is the two-pixel border and the diagonal where x * h / w equals y in integer division: at
  // w 8 and h 4, x 4 gives 16 / 8 = 2, so (4, 2) is ink; a picture wider than tall marks several x
  // per row.
  return x < 2 || y < 2 || x >= w - 2 || y >= h - 2 || x * h / w == y;
}

// Ink is black; a colour picture's paper is red with green rising left to right and blue 64, and
// every other kind has white paper.
ImgPixels Picture(int w, int h, ImgKind kind) {
  ImgPixels p;
  p.info.width = w, p.info.height = h, p.info.kind = kind;
  p.rgb.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* d = &p.rgb[(static_cast<size_t>(y) * w + x) * 3];
      if (Ink(x, y, w, h)) d[0] = d[1] = d[2] = 0;
      else if (kind == ImgKind::Colour) d[0] = 255, d[1] = static_cast<uint8_t>(x * 255 / w), d[2] = 64;
      else d[0] = d[1] = d[2] = 255;
    }
  return p;
}

// Writes v little-endian into n bytes: v 0x1234 with n 2 writes 0x34 then 0x12. The caller sizes
// the buffer.
void Put(ImgBytes* b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Sink {
  ImgBytes bytes;
  uint64_t at = 0;
};
// libtiff reads back what it wrote when it links the next directory.
tsize_t TRead(thandle_t h, tdata_t data, tsize_t size) {
  auto* s = static_cast<Sink*>(h);
  if (size < 0 || s->at >= s->bytes.size()) return 0;
  uint64_t n = s->bytes.size() - s->at;
  if (static_cast<uint64_t>(size) < n) n = static_cast<uint64_t>(size);
  std::memcpy(data, s->bytes.data() + s->at, n);
  s->at += n;
  return static_cast<tsize_t>(n);
}
tsize_t TWrite(thandle_t h, tdata_t data, tsize_t size) {
  auto* s = static_cast<Sink*>(h);
  // Writing past the end grows the buffer, and resize zero-fills any gap left by an earlier seek
  // beyond the end.
  if (s->at + static_cast<uint64_t>(size) > s->bytes.size()) s->bytes.resize(s->at + static_cast<uint64_t>(size));
  std::memcpy(s->bytes.data() + s->at, data, static_cast<size_t>(size));
  s->at += static_cast<uint64_t>(size);
  return size;
}
toff_t TSeek(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<Sink*>(h);
  // The offset is added to the start, the cursor or the end; nothing is clamped, since a later
  // write grows the buffer up to the cursor.
  s->at = (whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->bytes.size() : 0) + offset;
  return s->at;
}
int TClose(thandle_t) { return 0; }
toff_t TSize(thandle_t h) { return static_cast<Sink*>(h)->bytes.size(); }
int TMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TUnmap(thandle_t, tdata_t, toff_t) {}

}  // namespace

// A bits of 24 writes a colour picture; any other count writes a grey one through a palette of 1
// << bits grey steps. os2 selects the 12-byte core header with 16-bit size fields and 3-byte
// palette entries; otherwise the 40-byte header carries the image size and resolution.
int ImgSample_Bmp(const char* path, int width, int height, int bits, bool os2, int32_t ppm) {
  ImgPixels p = Picture(width, height, bits == 24 ? ImgKind::Colour : ImgKind::Grey);
  const int colours = bits == 24 ? 0 : 1 << bits;
  const size_t header = os2 ? 12 : 40, entry = os2 ? 3 : 4;
  // Rows are padded to 4 bytes: width 10 at 1 bit gives (10 + 31) / 32 * 4 = 4.
  const size_t row_bytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t offset = 14 + header + entry * colours;
  ImgBytes b(offset + row_bytes * height, 0);
  b[0] = 'B', b[1] = 'M';
  Put(&b, 2, static_cast<uint32_t>(b.size()), 4);
  Put(&b, 10, static_cast<uint32_t>(offset), 4);
  Put(&b, 14, static_cast<uint32_t>(header), 4);
  if (os2) {
    Put(&b, 18, width, 2), Put(&b, 20, height, 2), Put(&b, 22, 1, 2), Put(&b, 24, bits, 2);
  } else {
    Put(&b, 18, width, 4), Put(&b, 22, height, 4), Put(&b, 26, 1, 2), Put(&b, 28, bits, 2);
    Put(&b, 34, static_cast<uint32_t>(row_bytes * height), 4);
    Put(&b, 38, ppm, 4), Put(&b, 42, ppm, 4);
  }
  // Grey ramp palette: entry i is i * 255 / (colours - 1), so entry 0 is black.
  for (int i = 0; i < colours; ++i) {
    // At 24 bits colours is 0, so this loop never runs and colours - 1 is never a divisor.
    const uint8_t v = static_cast<uint8_t>(i * 255 / (colours - 1));
    for (int c = 0; c < 3; ++c) b[14 + header + entry * i + c] = v;
  }
  for (int y = 0; y < height; ++y) {
    // BMP rows are bottom-up: picture row y lands in file row height - 1 - y.
    uint8_t* row = &b[offset + row_bytes * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      const uint8_t* s = &p.rgb[(static_cast<size_t>(y) * width + x) * 3];
      if (bits == 24) {
        row[x * 3] = s[2], row[x * 3 + 1] = s[1], row[x * 3 + 2] = s[0];
      } else {
        // The red channel picks the palette entry: black 0 gives 0, white 255 gives colours - 1.
        const int index = s[0] * (colours - 1) / 255;
        const int per = 8 / bits;
        // Pixels are packed from the byte's top bits: at 4 bits, x 1 shifts by 8 - 4 - 4 = 0 into
        // the low nibble.
        row[x / per] |= static_cast<uint8_t>(index << (8 - bits - (x % per) * bits));
      }
    }
  }
  return Img_WriteFileWhole(path, b);
}

// Every page is the same bilevel picture, coded CCITT Group 4 in one strip, min-is-white, with its
// page number and optional inch resolution. Each page's fields are set anew before its scanlines,
// because every TIFFWriteDirectory starts a fresh directory.
int ImgSample_BilevelTiff(const char* path, int width, int height, int pages, int dpi) {
  Sink sink;
  TIFF* t = TIFFClientOpen("sample", "w", &sink, TRead, TWrite, TSeek, TClose, TSize, TMap, TUnmap);
  if (!t) return IMGKT_WRITE;
  const ImgPixels p = Picture(width, height, ImgKind::Bilevel);
  std::vector<uint8_t> row((width + 7) / 8);
  bool ok = true;
  for (int page = 0; page < pages && ok; ++page) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
    if (dpi > 0) {
      TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
      TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
      TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // Pages count from 0 here, with the total as the second value.
    TIFFSetField(t, TIFFTAG_PAGENUMBER, page, pages);
    for (int y = 0; y < height && ok; ++y) {
      std::fill(row.begin(), row.end(), 0);
      // Min-is-white: a set bit is ink.
      for (int x = 0; x < width; ++x)
        if (p.rgb[(static_cast<size_t>(y) * width + x) * 3] == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      ok = TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    ok = ok && TIFFWriteDirectory(t);
  }
  TIFFClose(t);
  // The file is written only when every scanline and directory succeeded, after TIFFClose has
  // finished with the sink.
  return ok ? Img_WriteFileWhole(path, sink.bytes) : IMGKT_WRITE;
}

namespace {

// The library's manager comes first, so the err pointer libjpeg hands back can be cast to reach
// the jump buffer.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
[[noreturn]] void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

}  // namespace

// JFIF density unit 1 means dots per inch; with no dpi, unit 0 with density 1:1 records only
// square pixels. Quality is 90.
int ImgSample_Jpeg(const char* path, int width, int height, int dpi, bool grey) {
  const ImgPixels p = Picture(width, height, grey ? ImgKind::Grey : ImgKind::Colour);
  jpeg_compress_struct c;
  JpegError err;
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // Any libjpeg error jumps back here; the compressor is destroyed and the memory buffer it
  // allocated is freed.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    free(mem);
    return IMGKT_WRITE;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  c.write_JFIF_header = TRUE;
  c.density_unit = dpi ? 1 : 0;
  c.X_density = c.Y_density = static_cast<UINT16>(dpi ? dpi : 1);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  while (c.next_scanline < c.image_height) {
    const uint8_t* s = &p.rgb[static_cast<size_t>(c.next_scanline) * width * 3];
    for (int x = 0; x < width; ++x) {
      if (grey) row[x] = s[x * 3];
      else std::memcpy(&row[x * 3], s + x * 3, 3);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  ImgBytes bytes(mem, mem + size);
  jpeg_destroy_compress(&c);
  free(mem);
  return Img_WriteFileWhole(path, bytes);
}

namespace {

int GifWrite(GifFileType* gif, const GifByteType* data, int size) {
  auto* s = static_cast<Sink*>(gif->UserData);
  s->bytes.insert(s->bytes.end(), data, data + size);
  return size;
}

}  // namespace

int ImgSample_Gif(const char* path, int width, int height) {
  Sink sink;
  int error = 0;
  GifFileType* gif = EGifOpen(&sink, GifWrite, &error);
  if (!gif) return IMGKT_WRITE;
  // Index 0 is black, 1 white, 2 red and 3 blue; two bits per pixel cover all four.
  GifColorType colours[4] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  bool ok = map && EGifPutScreenDesc(gif, width, height, 2, 1, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y = 0; y < height && ok; ++y) {
    // Ink is black, the left half's paper red and the right half's paper blue.
    for (int x = 0; x < width; ++x) line[x] = Ink(x, y, width, height) ? 0 : x < width / 2 ? 2 : 3;
    ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  // The file is closed even after a failure so giflib frees it; either failure fails the call.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return ok ? Img_WriteFileWhole(path, sink.bytes) : IMGKT_WRITE;
}

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* s = static_cast<Sink*>(png_get_io_ptr(png));
  s->bytes.insert(s->bytes.end(), data, data + size);
}
void PngFlush(png_structp) {}

}  // namespace

int ImgSample_Png(const char* path, int width, int height, int32_t ppm) {
  const ImgPixels p = Picture(width, height, ImgKind::Colour);
  Sink sink;
  // With no error callbacks, libpng's own handler longjmps to png_jmpbuf, which is caught below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // A null png also leaves info null, so both creation failures and any later libpng error end
  // here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return IMGKT_WRITE;
  }
  png_set_write_fn(png, &sink, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (ppm) png_set_pHYs(png, info, static_cast<png_uint_32>(ppm), static_cast<png_uint_32>(ppm), PNG_RESOLUTION_METER);
  // The left quarter is transparent: it reads as white.
  for (size_t i = 0; i < rgba.size() / 4; ++i) {
    std::memcpy(&rgba[i * 4], &p.rgb[i * 3], 3);
    rgba[i * 4 + 3] = static_cast<int>(i % static_cast<size_t>(width)) < width / 4 ? 0 : 255;
  }
  for (int y = 0; y < height; ++y) rows[y] = &rgba[static_cast<size_t>(y) * width * 4];
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return Img_WriteFileWhole(path, sink.bytes);
}
