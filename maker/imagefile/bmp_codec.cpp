// BMP files of every header the suite meets (OS/2 1.x and 2.x, Windows 3
// and later), uncompressed, with bit-field masks or run-length encoded
// (RLE8 and RLE4).
#include <cstring>
#include <unordered_map>

#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/raster.h"

namespace {

uint32_t U32(const ImgBytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const ImgBytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

struct BmpHead {
  ImgInfo info;
  uint64_t pixel_offset = 0;
  uint64_t row_bytes = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t rle = 0;              // 1 RLE8, 2 RLE4, 0 plain rows
  std::vector<uint8_t> palette;  // r, g, b triples
  uint32_t masks[3] = {};        // bit fields (16 and 32 bits)
};

int MaskShift(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// The mask's value scaled to 0..255.
uint8_t MaskValue(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  uint32_t v = (pixel & mask) >> MaskShift(mask);
  uint32_t max = mask >> MaskShift(mask);
  return static_cast<uint8_t>(v * 255u / max);
}

// The header and palette of `b`, a file of `file_size` bytes (b may hold
// only its start).
int ParseHead(const ImgBytes& b, uint64_t file_size, BmpHead* h) {
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return IMGKT_FORMAT;
  const uint32_t header_size = U32(b, 14);
  int64_t width = 0, height = 0;
  uint32_t compression = 0, colours_used = 0;
  int planes = 1;
  size_t entry = 4;
  if (header_size == 12) {
    width = U16(b, 18);
    height = static_cast<int16_t>(U16(b, 20));
    planes = U16(b, 22);
    h->bits = U16(b, 24);
    entry = 3;
  } else if (header_size == 40 || header_size == 52 || header_size == 56 || header_size == 64 ||
             header_size == 108 || header_size == 124) {
    if (b.size() < 14u + header_size) return IMGKT_DAMAGED;
    width = static_cast<int32_t>(U32(b, 18));
    height = static_cast<int32_t>(U32(b, 22));
    planes = U16(b, 26);
    h->bits = U16(b, 28);
    compression = U32(b, 30);
    h->info.x_ppm = static_cast<int32_t>(U32(b, 38));
    h->info.y_ppm = static_cast<int32_t>(U32(b, 42));
    colours_used = U32(b, 46);
  } else {
    return IMGKT_DAMAGED;
  }
  if (b.size() < 14u + header_size || planes != 1) return IMGKT_DAMAGED;
  if (h->info.x_ppm < 0) h->info.x_ppm = 0;
  if (h->info.y_ppm < 0) h->info.y_ppm = 0;
  h->top_down = height < 0;
  if (height < 0) height = -height;
  if (width < 1 || height < 1) return IMGKT_DAMAGED;
  switch (h->bits) {
    case 1: case 4: case 8: case 24: break;
    case 16: case 32: break;
    default: return IMGKT_DAMAGED;
  }
  // Bit fields: the masks follow a 40-byte header, or stand inside a longer one.
  if (compression == 3 && (h->bits == 16 || h->bits == 32) && header_size >= 40) {
    if (b.size() < 14u + 40 + 12) return IMGKT_DAMAGED;
    for (int i = 0; i < 3; ++i) h->masks[i] = U32(b, 54 + 4 * i);
  } else if (compression == 0 && h->bits == 16) {
    h->masks[0] = 0x7C00, h->masks[1] = 0x03E0, h->masks[2] = 0x001F;
  } else if (compression == 0 && h->bits == 32) {
    h->masks[0] = 0xFF0000, h->masks[1] = 0xFF00, h->masks[2] = 0xFF;
  } else if ((compression == 1 && h->bits == 8) || (compression == 2 && h->bits == 4)) {
    // Run-length rows are stored bottom-up only.
    if (h->top_down) return IMGKT_DAMAGED;
    h->rle = compression;
  } else if (compression != 0) {
    return IMGKT_DAMAGED;
  }
  h->info.width = static_cast<int32_t>(width);
  h->info.height = static_cast<int32_t>(height);
  h->info.own_bits = h->bits;
  uint64_t palette_offset = 14ull + header_size + (compression == 3 && header_size == 40 ? 12 : 0);
  if (h->bits <= 8) {
    uint64_t count = colours_used ? colours_used : 1u << h->bits;
    if (count > (1u << h->bits)) count = 1u << h->bits;
    if (palette_offset + count * entry > b.size()) return IMGKT_DAMAGED;
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* e = &b[palette_offset + i * entry];
      h->palette.insert(h->palette.end(), {e[2], e[1], e[0]});
    }
  }
  h->pixel_offset = U32(b, 10);
  h->row_bytes = (static_cast<uint64_t>(width) * h->bits + 31) / 32 * 4;
  const uint64_t image = h->row_bytes * static_cast<uint64_t>(height);
  // Runs take what room they need: only their start must lie in the file.
  const uint64_t stored = h->rle ? 1 : image;
  if (h->pixel_offset < palette_offset || h->pixel_offset > file_size || stored > file_size - h->pixel_offset)
    return IMGKT_DAMAGED;
  // The kind a conversion keeps: two-colour black and white images stay
  // bilevel, grey palettes grey.
  bool grey = !h->palette.empty(), bw = h->palette.size() <= 6;
  for (size_t i = 0; i < h->palette.size(); i += 3) {
    uint8_t r = h->palette[i], g = h->palette[i + 1], bl = h->palette[i + 2];
    if (r != g || g != bl) grey = bw = false;
    if (r != 0 && r != 255) bw = false;
  }
  h->info.kind = h->bits > 8 ? ImgKind::Colour : bw ? ImgKind::Bilevel : grey ? ImgKind::Grey : ImgKind::Palette;
  return IMGKT_OK;
}

// The palette index of every pixel of a run-length encoded image, rows
// bottom-up as stored; pixels the runs skip or leave out keep index 0.
// False for a run that reaches past the file.
bool DecodeRuns(const ImgBytes& b, const BmpHead& h, std::vector<uint8_t>* index) {
  const uint64_t w = static_cast<uint64_t>(h.info.width), rows = static_cast<uint64_t>(h.info.height);
  index->assign(w * rows, 0);
  const bool four = h.bits == 4;
  uint64_t x = 0, y = 0;
  auto put = [&](uint8_t v) {
    if (x < w && y < rows) (*index)[y * w + x] = v;
    ++x;
  };
  size_t at = static_cast<size_t>(h.pixel_offset);
  while (at + 2 <= b.size() && y < rows) {
    const uint8_t count = b[at], value = b[at + 1];
    at += 2;
    if (count > 0) {  // a run of one value (two alternating nibbles in RLE4)
      for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {  // end of row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of image
      break;
    } else if (value == 2) {  // move right and up
      if (at + 2 > b.size()) return false;
      x += b[at];
      y += b[at + 1];
      at += 2;
    } else {  // `value` pixels as they stand, padded to a whole word
      const size_t bytes = four ? (value + 1u) / 2 : value;
      if (at + bytes > b.size()) return false;
      for (int i = 0; i < value; ++i) put(four ? (i % 2 ? b[at + i / 2] & 15 : b[at + i / 2] >> 4) : b[at + i]);
      at += bytes + (bytes & 1);
    }
  }
  return true;
}

void PutLE(ImgBytes* out, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

int Bmp_InfoOf(const ImgBytes& bytes, uint64_t file_size, ImgInfo* out) {
  BmpHead h;
  int rc = ParseHead(bytes, file_size, &h);
  if (rc == IMGKT_OK) *out = h.info;
  return rc;
}

int Bmp_DecodeBytes(const ImgBytes& b, ImgPixels* out) {
  BmpHead h;
  int rc = ParseHead(b, b.size(), &h);
  if (rc != IMGKT_OK) return rc;
  if (!Img_SizeAllowed(h.info.width, h.info.height, b.size())) return IMGKT_TOO_LARGE;
  out->info = h.info;
  const uint64_t w = static_cast<uint64_t>(h.info.width), height = static_cast<uint64_t>(h.info.height);
  out->rgb.assign(w * height * 3, 0);
  const size_t colours = h.palette.size() / 3;
  if (h.rle) {
    std::vector<uint8_t> index;
    if (!DecodeRuns(b, h, &index)) return IMGKT_DAMAGED;
    for (uint64_t y = 0; y < height; ++y)
      for (uint64_t x = 0; x < w; ++x) {
        size_t i = index[(height - 1 - y) * w + x];
        if (i >= colours) i = 0;  // an index past a short palette
        if (colours) std::memcpy(&out->rgb[(y * w + x) * 3], &h.palette[i * 3], 3);
      }
    return IMGKT_OK;
  }
  for (uint64_t y = 0; y < height; ++y) {
    const uint64_t stored = h.top_down ? y : height - 1 - y;
    const uint8_t* row = &b[h.pixel_offset + stored * h.row_bytes];
    uint8_t* dst = &out->rgb[y * w * 3];
    for (uint64_t x = 0; x < w; ++x, dst += 3) {
      if (h.bits <= 8) {
        const uint64_t per_byte = 8 / static_cast<uint64_t>(h.bits);
        size_t index = row[x / per_byte] >> (8 - h.bits - static_cast<int>(x % per_byte) * h.bits) & ((1 << h.bits) - 1);
        if (index >= colours) index = 0;  // an index past a short palette
        if (colours) std::memcpy(dst, &h.palette[index * 3], 3);
      } else if (h.bits == 24) {
        dst[0] = row[x * 3 + 2], dst[1] = row[x * 3 + 1], dst[2] = row[x * 3];
      } else {
        uint32_t p = h.bits == 16 ? static_cast<uint32_t>(row[x * 2] | row[x * 2 + 1] << 8)
                                  : row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16 |
                                        static_cast<uint32_t>(row[x * 4 + 3]) << 24;
        for (int c = 0; c < 3; ++c) dst[c] = MaskValue(p, h.masks[c]);
      }
    }
  }
  return IMGKT_OK;
}

ImgBytes Bmp_Encode(const ImgPixels& page) {
  const uint64_t w = static_cast<uint64_t>(page.info.width), h = static_cast<uint64_t>(page.info.height);
  const uint8_t* px = page.rgb.data();
  // Depth and palette by the page's kind; a palette page indexes its own
  // colours, or falls back to 24 bits past 256 of them.
  int bits = page.info.kind == ImgKind::Bilevel ? 1 : page.info.kind == ImgKind::Colour ? 24 : 8;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> index;  // palette index per pixel (8 bits)
  if (page.info.kind == ImgKind::Bilevel) {
    palette = {0x000000, 0xFFFFFF};
  } else if (page.info.kind == ImgKind::Grey) {
    for (uint32_t i = 0; i < 256; ++i) palette.push_back(i * 0x010101);
  } else if (page.info.kind == ImgKind::Palette) {
    std::unordered_map<uint32_t, uint8_t> slot;
    index.resize(w * h);
    for (uint64_t i = 0; i < w * h && bits == 8; ++i) {
      uint32_t c = static_cast<uint32_t>(px[i * 3]) << 16 | px[i * 3 + 1] << 8 | px[i * 3 + 2];
      auto found = slot.find(c);
      if (found == slot.end()) {
        if (palette.size() == 256) {
          bits = 24;
          break;
        }
        found = slot.emplace(c, static_cast<uint8_t>(palette.size())).first;
        palette.push_back(c);
      }
      index[i] = found->second;
    }
    if (bits == 24) palette.clear();
  }
  const uint64_t row_bytes = (w * static_cast<uint64_t>(bits) + 31) / 32 * 4;
  const uint32_t offset = 54 + 4 * static_cast<uint32_t>(palette.size());
  ImgBytes out;
  out.reserve(offset + row_bytes * h);
  out.push_back('B'), out.push_back('M');
  PutLE(&out, static_cast<uint32_t>(offset + row_bytes * h), 4);
  PutLE(&out, 0, 4);
  PutLE(&out, offset, 4);
  PutLE(&out, 40, 4);
  PutLE(&out, static_cast<uint32_t>(w), 4);
  PutLE(&out, static_cast<uint32_t>(h), 4);
  PutLE(&out, 1, 2);
  PutLE(&out, static_cast<uint32_t>(bits), 2);
  PutLE(&out, 0, 4);
  PutLE(&out, static_cast<uint32_t>(row_bytes * h), 4);
  PutLE(&out, static_cast<uint32_t>(page.info.x_ppm), 4);
  PutLE(&out, static_cast<uint32_t>(page.info.y_ppm), 4);
  PutLE(&out, static_cast<uint32_t>(palette.size()), 4);
  PutLE(&out, 0, 4);
  for (uint32_t c : palette) PutLE(&out, c, 4);  // blue, green, red, 0
  std::vector<uint8_t> row(row_bytes);
  for (uint64_t y = h; y-- > 0;) {
    std::fill(row.begin(), row.end(), 0);
    const uint8_t* src = px + y * w * 3;
    for (uint64_t x = 0; x < w; ++x, src += 3) {
      if (bits == 1) {
        // Black on white: dark pixels (by luminance) are entry 0.
        int lum = (30 * src[0] + 59 * src[1] + 11 * src[2]) / 100;
        if (lum >= 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else if (bits == 8) {
        row[x] = index.empty() ? src[0] : index[y * w + x];
      } else {
        row[x * 3] = src[2], row[x * 3 + 1] = src[1], row[x * 3 + 2] = src[0];
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}
