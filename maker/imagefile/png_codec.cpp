// PNG through libpng, read from memory. libpng reports errors by longjmp:
// the frames between setjmp and the library hold no object with a
// destructor, and the row pointers live in the caller's page.
#include <png.h>

#include <cstring>

#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/raster.h"

namespace {

struct PngSource {
  const ImgBytes* bytes;
  uint64_t at;
};

void PngRead(png_structp png, png_bytep buffer, png_size_t size) {
  auto* m = static_cast<PngSource*>(png_get_io_ptr(png));
  if (m->at > m->bytes->size() || size > m->bytes->size() - m->at) png_error(png, "truncated");
  std::memcpy(buffer, m->bytes->data() + m->at, size);
  m->at += size;
}
// The library answers with codes and prints nothing: errors jump straight
// back to the reader's setjmp, warnings are dropped.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct Reader {
  explicit Reader(const ImgBytes* bytes) : m{bytes, 0} {}
  PngSource m;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> rgba;
  ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Fills the page's info; decodes its pixels when asked.
int ReadPng(Reader* r, bool decode, ImgPixels* out) {
  if (Img_Sniff(*r->m.bytes) != ImgFormat::Png) return IMGKT_FORMAT;
  r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, PngWarning);
  if (!r->png) return IMGKT_NO_MEMORY;
  r->info = png_create_info_struct(r->png);
  if (!r->info) return IMGKT_NO_MEMORY;
  if (setjmp(png_jmpbuf(r->png))) return IMGKT_DAMAGED;
  png_set_read_fn(r->png, &r->m, PngRead);
  png_read_info(r->png, r->info);
  const png_uint_32 w = png_get_image_width(r->png, r->info), h = png_get_image_height(r->png, r->info);
  const int depth = png_get_bit_depth(r->png, r->info), type = png_get_color_type(r->png, r->info);
  ImgInfo& info = out->info;
  info.width = static_cast<int32_t>(w);
  info.height = static_cast<int32_t>(h);
  info.own_bits = 0;
  const bool grey = (type & PNG_COLOR_MASK_COLOR) == 0;
  info.kind = grey && depth == 1 ? ImgKind::Bilevel
              : grey             ? ImgKind::Grey
              : type == PNG_COLOR_TYPE_PALETTE ? ImgKind::Palette
                                               : ImgKind::Colour;
  png_uint_32 xr = 0, yr = 0;
  int unit = 0;
  info.x_ppm = info.y_ppm = 0;
  if (png_get_pHYs(r->png, r->info, &xr, &yr, &unit) && unit == PNG_RESOLUTION_METER && xr <= 0x7FFFFFFF &&
      yr <= 0x7FFFFFFF) {
    info.x_ppm = static_cast<int32_t>(xr);
    info.y_ppm = static_cast<int32_t>(yr);
  }
  if (!decode) return IMGKT_OK;
  if (!Img_SizeAllowed(w, h, r->m.bytes->size())) return IMGKT_TOO_LARGE;
  // Deflate packs at most 1032 bytes into one: an image whose rows (a
  // filter byte each, then its samples) could not come out of the file's
  // bytes claims more than it holds, and is refused before any is decoded.
  const uint64_t channels = type == PNG_COLOR_TYPE_PALETTE ? 1
                            : ((type & PNG_COLOR_MASK_COLOR) ? 3 : 1) + ((type & PNG_COLOR_MASK_ALPHA) ? 1 : 0);
  const uint64_t raw = static_cast<uint64_t>(h) * (1 + (static_cast<uint64_t>(w) * channels * depth + 7) / 8);
  if (raw > static_cast<uint64_t>(r->m.bytes->size()) * 1032) return IMGKT_TOO_LARGE;
  // Everything to 8-bit RGBA, then alpha laid over white.
  png_set_expand(r->png);
  png_set_strip_16(r->png);
  png_set_gray_to_rgb(r->png);
  png_set_add_alpha(r->png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);
  if (png_get_rowbytes(r->png, r->info) != static_cast<png_size_t>(w) * 4) return IMGKT_DAMAGED;
  const size_t row = static_cast<size_t>(w) * 4;
  auto blend = [](const uint8_t* s, size_t pixels, uint8_t* d) {
    for (size_t i = 0; i < pixels; ++i, s += 4, d += 3)
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * s[3] + 255 * (255 - s[3])) / 255);
  };
  if (passes == 1) {
    // Row by row: the page grows as rows arrive, so a file cut short costs
    // what it holds, not what its header claims.
    r->rgba.resize(row);
    for (png_uint_32 y = 0; y < h; ++y) {
      png_read_row(r->png, r->rgba.data(), nullptr);
      out->rgb.resize(static_cast<size_t>(y + 1) * w * 3);
      blend(r->rgba.data(), w, &out->rgb[static_cast<size_t>(y) * w * 3]);
    }
    png_read_end(r->png, nullptr);
    return IMGKT_OK;
  }
  // An interlaced image's passes each touch every part of the page.
  r->rgba.resize(row * h);
  r->rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) r->rows[y] = &r->rgba[static_cast<size_t>(y) * row];
  png_read_image(r->png, r->rows.data());
  png_read_end(r->png, nullptr);
  out->rgb.resize(static_cast<size_t>(w) * h * 3);
  blend(r->rgba.data(), static_cast<size_t>(w) * h, out->rgb.data());
  return IMGKT_OK;
}

}  // namespace

int Png_InfoOf(const ImgBytes& bytes, ImgInfo* out) {
  Reader r(&bytes);
  ImgPixels page;
  int rc = ReadPng(&r, false, &page);
  if (rc == IMGKT_OK) *out = page.info;
  return rc;
}

int Png_DecodeBytes(const ImgBytes& bytes, ImgPixels* out) {
  Reader r(&bytes);
  return ReadPng(&r, true, out);
}
