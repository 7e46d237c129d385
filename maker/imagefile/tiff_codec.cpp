// TIFF through libtiff, read from memory, or for the information alone
// through the file: a directory may lie anywhere in it, mostly after the
// strips, and only the directory is read. Pages are the file's directories.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/raster.h"
#include "platform/kernel/crt.h"

namespace {

// The file's bytes in memory, or the open file itself (bytes then hold its
// start, for the format test).
struct TiffSource {
  const ImgBytes* bytes;
  FILE* file = nullptr;
  uint64_t size = bytes->size();
  uint64_t at = 0;
  bool cut = false;  // a tag or strip ran past the end of the file
};

tsize_t TiffRead(thandle_t h, tdata_t buffer, tsize_t size) {
  auto* m = static_cast<TiffSource*>(h);
  if (size < 0 || m->at >= m->size) return 0;
  uint64_t n = m->size - m->at;
  if (static_cast<uint64_t>(size) < n) n = static_cast<uint64_t>(size);
  if (m->file) {
    if (fseeko(m->file, static_cast<off_t>(m->at), SEEK_SET) != 0) return 0;
    n = fread(buffer, 1, n, m->file);
  } else {
    std::memcpy(buffer, m->bytes->data() + m->at, n);
  }
  m->at += n;
  return static_cast<tsize_t>(n);
}
tsize_t WriteProc(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<TiffSource*>(h);
  uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
  m->at = base + offset;
  return m->at;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
int MapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void UnmapProc(thandle_t, tdata_t, toff_t) {}

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// The library answers with codes and prints nothing. libtiff only warns
// when a tag's data lies past the end of the file and drops the tag: such a
// truncated file is refused like a cut strip.
int OnError(TIFF*, void*, const char*, const char*, va_list) { return 1; }
int TiffWarning(TIFF*, void* user, const char*, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  if (std::strstr(text, "IO error") || std::strstr(text, "Read error")) static_cast<TiffSource*>(user)->cut = true;
  return 1;
}

TiffPtr OpenTiff(TiffSource* m) {
  static const bool quiet = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)quiet;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, m);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, m);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, 256 << 20);
  TiffPtr t(TIFFClientOpenExt("image", "rm", m, TiffRead, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                              UnmapProc, options));
  TIFFOpenOptionsFree(options);
  return t;
}

int InfoOfCurrent(TIFF* t, ImgInfo* out) {
  uint32_t w = 0, h = 0;
  uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, unit = RESUNIT_INCH;
  float xres = 0, yres = 0;
  if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h)) return IMGKT_DAMAGED;
  if (w < 1 || h < 1 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return IMGKT_DAMAGED;
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
  out->width = static_cast<int32_t>(w);
  out->height = static_cast<int32_t>(h);
  out->own_bits = 0;
  const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
  if (grey && spp == 1 && bps == 1) out->kind = ImgKind::Bilevel;
  else if (grey) out->kind = ImgKind::Grey;
  else if (photometric == PHOTOMETRIC_PALETTE && bps <= 8) out->kind = ImgKind::Palette;
  else out->kind = ImgKind::Colour;
  out->x_ppm = TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres) ? Img_PpmOf(xres, unit) : 0;
  out->y_ppm = TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres) ? Img_PpmOf(yres, unit) : 0;
  return IMGKT_OK;
}

// Opens the file at page `page`.
int OpenPage(TiffSource* m, int page, TiffPtr* out) {
  if (page < 1) return IMGKT_NO_PATH;
  if (Img_Sniff(*m->bytes) != ImgFormat::Tiff) return IMGKT_FORMAT;
  TiffPtr t = OpenTiff(m);
  if (!t) return IMGKT_DAMAGED;
  if (page > 1 && !TIFFSetDirectory(t.get(), static_cast<tdir_t>(page - 1))) return IMGKT_NO_PAGE;
  if (m->cut) return IMGKT_DAMAGED;
  *out = std::move(t);
  return IMGKT_OK;
}

}  // namespace

namespace {

int CountPages(TiffSource* m, int32_t* count) {
  TiffPtr t;
  int rc = OpenPage(m, 1, &t);
  if (rc != IMGKT_OK) return rc;
  // libtiff stops at a directory chain that loops back.
  const tdir_t n = TIFFNumberOfDirectories(t.get());
  if (n < 1) return IMGKT_DAMAGED;
  *count = static_cast<int32_t>(n);
  return IMGKT_OK;
}

// The file at `path` for libtiff to read through; its first bytes stay in
// m->bytes. Closed by the caller.
int ThroughFile(const char* path, TiffSource* m) {
  m->file = path && *path ? crt_fopen(path, "rb") : nullptr;
  if (!m->file) return IMGKT_OPEN;
  const off_t end = fseeko(m->file, 0, SEEK_END) == 0 ? ftello(m->file) : -1;
  if (end < 0) return IMGKT_OPEN;
  m->size = static_cast<uint64_t>(end);
  return IMGKT_OK;
}

}  // namespace

int Tiff_PageCountFile(const char* path, const ImgBytes& start, int32_t* count) {
  TiffSource m{&start};
  int rc = ThroughFile(path, &m);
  if (rc == IMGKT_OK) rc = CountPages(&m, count);
  if (m.file) std::fclose(m.file);
  return rc;
}

int Tiff_InfoOf(const ImgBytes& bytes, int page, ImgInfo* out) {
  TiffSource m{&bytes};
  TiffPtr t;
  int rc = OpenPage(&m, page, &t);
  return rc != IMGKT_OK ? rc : InfoOfCurrent(t.get(), out);
}

int Tiff_InfoOfFile(const char* path, const ImgBytes& start, int page, ImgInfo* out) {
  TiffSource m{&start};
  int rc = ThroughFile(path, &m);
  if (rc == IMGKT_OK) {
    TiffPtr t;
    rc = OpenPage(&m, page, &t);
    if (rc == IMGKT_OK) rc = InfoOfCurrent(t.get(), out);
  }
  if (m.file) std::fclose(m.file);
  return rc;
}

int Tiff_DecodeBytes(const ImgBytes& bytes, int page, ImgPixels* out) {
  TiffSource m{&bytes};
  TiffPtr t;
  int rc = OpenPage(&m, page, &t);
  if (rc == IMGKT_OK) rc = InfoOfCurrent(t.get(), &out->info);
  if (rc != IMGKT_OK) return rc;
  const uint64_t w = static_cast<uint64_t>(out->info.width), h = static_cast<uint64_t>(out->info.height);
  if (!Img_SizeAllowed(out->info.width, out->info.height, bytes.size())) return IMGKT_TOO_LARGE;
  // libtiff's RGBA reader handles every photometric sense, palettes, CMYK
  // and YCbCr alike; its colours come premultiplied, so laying them over
  // white adds the uncovered part.
  std::vector<uint32_t> rgba;
  try {
    rgba.resize(w * h);
    out->rgb.resize(w * h * 3);
  } catch (const std::bad_alloc&) {
    return IMGKT_NO_MEMORY;
  }
  char message[1024] = {};
  if (!TIFFRGBAImageOK(t.get(), message)) return IMGKT_DAMAGED;
  if (!TIFFReadRGBAImageOriented(t.get(), static_cast<uint32_t>(w), static_cast<uint32_t>(h), rgba.data(),
                                 ORIENTATION_TOPLEFT, 1) ||
      m.cut)
    return IMGKT_DAMAGED;
  for (uint64_t i = 0; i < w * h; ++i) {
    const uint32_t p = rgba[i];
    const uint32_t a = TIFFGetA(p);
    const uint32_t c[3] = {TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)};
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = c[k] + 255 - a;
      out->rgb[i * 3 + k] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  return IMGKT_OK;
}
