#include "tools/images/dib_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/dib_ops.h"
#include "drawlib/global_mem.h"
#include "drawlib/mem_dc.h"
#include "platform/gdi/gdi.h"
#include "toolframe/mem_blocks.h"

namespace {
int64_t Rows(const BITMAPINFOHEADER& h) { return h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight; }
bool Walkable(const BITMAPINFOHEADER& h) { return h.biWidth >= 1 && h.biHeight != 0; }

// Where Dib_24To8 takes its blocks; tests put a failing allocator here.
void* (*g_alloc_zero)(size_t, size_t) = Mem_GlobalAllocZero;

struct ColorEntry {
  uint8_t b, g, r;
  uint32_t count;
  int index;
};
constexpr int kMaxColors = 2049;
constexpr int kHashSlots = 5191;
constexpr uint16_t kEmpty = 0xFFFF;

int Hash(int b, int g, int r) {
  return static_cast<int>(static_cast<uint32_t>((b + g) * (b + r) * (g + r)) % kHashSlots);
}

// Slot of the colour, or the empty slot where it would go.
int Find(const std::vector<uint16_t>& hash, const std::vector<ColorEntry>& colors, int b, int g, int r) {
  int s = Hash(b, g, r);
  while (hash[s] != kEmpty) {
    const ColorEntry& e = colors[hash[s]];
    if (e.b == b && e.g == g && e.r == r) return s;
    s = s == kHashSlots - 1 ? 0 : s + 1;
  }
  return s;
}
}  // namespace

uint32_t Dib_RowBytes(const BITMAPINFOHEADER* h) {
  if (!h) return 0;
  uint64_t v = Bmp_RowBytes64(h->biWidth, h->biBitCount);
  return v > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(v);
}

double Dib_FileSize(const BITMAPINFOHEADER* h) {
  if (!h) return 0.0;
  return 54.0 + 4.0 * Dib_ColorCount(h) + static_cast<double>(Bmp_RowBytes64(h->biWidth, h->biBitCount)) * Rows(*h);
}

int Dib_InfoBytes(const BITMAPINFOHEADER* h) {
  if (!h || h->biBitCount >= 24) return 40;
  if (h->biClrUsed) return static_cast<int>(std::min<uint64_t>(40 + 4ull * h->biClrUsed, 0x7FFFFFFF));
  return 40 + 4 * (1 << std::min<int>(h->biBitCount, 16));
}

int Dib_PaletteReduce(BITMAPINFO* info, const void* source, void* target, int palette_size, int mask_red,
                      int mask_green, int mask_blue) {
  if (!info || !source || !target || palette_size < 0) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 24 || !Walkable(h)) return 0;
  int64_t width = h.biWidth, rows = Rows(h);
  uint64_t srcRow = Bmp_RowBytes64(width, 24), dstRow = Bmp_RowBytes64(width, 8);
  std::vector<ColorEntry> colors;
  std::vector<uint16_t> hash;
  try {
    colors.reserve(kMaxColors);
    hash.assign(kHashSlots, kEmpty);
  } catch (...) {
    return 0;
  }
  const auto* src = static_cast<const uint8_t*>(source);
  int mr = mask_red & 0xFF, mg = mask_green & 0xFF, mb = mask_blue & 0xFF;
  for (;;) {
    bool full = false;
    for (int64_t y = 0; y < rows && !full; ++y) {
      const uint8_t* p = src + static_cast<uint64_t>(y) * srcRow;
      for (int64_t x = 0; x < width; ++x, p += 3) {
        int b = p[0] & mb, g = p[1] & mg, r = p[2] & mr;
        int s = Find(hash, colors, b, g, r);
        if (hash[s] != kEmpty) {
          ++colors[hash[s]].count;
          continue;
        }
        if (static_cast<int>(colors.size()) == kMaxColors) {
          full = true;
          break;
        }
        hash[s] = static_cast<uint16_t>(colors.size());
        colors.push_back(ColorEntry{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 1, -1});
      }
    }
    if (!full) break;
    // Too many colours: drop one bit, blue first, then red, then green.
    if (mg > mr)
      mg = (mg << 1) & 0xFF;
    else if (mr > mb)
      mr = (mr << 1) & 0xFF;
    else
      mb = (mb << 1) & 0xFF;
    colors.clear();
    std::fill(hash.begin(), hash.end(), kEmpty);
  }
  int n = static_cast<int>(colors.size());
  int used = std::min(palette_size, n);
  std::vector<uint32_t> counts(colors.size());
  for (int i = 0; i < n; ++i) counts[i] = colors[i].count;
  std::vector<int> chosen;
  for (int i = 0; i < used; ++i) {
    int best = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    colors[best].index = i;
    counts[best] = 0;
    chosen.push_back(best);
    info->bmiColors[i] = RGBQUAD{colors[best].b, colors[best].g, colors[best].r, 0};
  }
  for (ColorEntry& e : colors) {
    if (e.index >= 0) continue;
    int bestDist = 0x30000, best = 0;
    for (int i = 0; i < used; ++i) {
      const ColorEntry& p = colors[chosen[i]];
      int d = (e.b - p.b) * (e.b - p.b) + (e.g - p.g) * (e.g - p.g) + (e.r - p.r) * (e.r - p.r);
      if (d < bestDist) {
        bestDist = d;
        best = i;
      }
    }
    e.index = best;
  }
  auto* dst = static_cast<uint8_t*>(target);
  // Row by row in increasing order: with target == source every 8-bit byte
  // lands on 24-bit bytes already read.
  for (int64_t y = 0; y < rows; ++y) {
    const uint8_t* p = src + static_cast<uint64_t>(y) * srcRow;
    uint8_t* q = dst + static_cast<uint64_t>(y) * dstRow;
    for (int64_t x = 0; x < width; ++x, p += 3) {
      int s = Find(hash, colors, p[0] & mb, p[1] & mg, p[2] & mr);
      q[x] = static_cast<uint8_t>(colors[hash[s]].index);
    }
    for (uint64_t x = static_cast<uint64_t>(width); x < dstRow; ++x) q[x] = 0;
  }
  return 1;
}

int Dib_24To8(BITMAPINFO** info, void** pixels) {
  if (!info || !*info || !pixels || !*pixels) return -9681;
  const BITMAPINFOHEADER& h = (*info)->bmiHeader;
  int rc = Dib_CheckHeader(&h);
  if (rc != 0) return -9175;
  if (!Walkable(h)) return -9175;
  if (h.biBitCount != 24) return -9176;
  uint64_t rowBytes = Bmp_RowBytes64(h.biWidth, 8);
  uint64_t bytes = static_cast<uint64_t>(h.biPlanes) * rowBytes * static_cast<uint64_t>(Rows(h));
  // Both new blocks are had before anything is reduced, and the 8-bit rows
  // go straight into the new block: on any failure the caller still holds
  // its 24-bit image as it was.
  auto* newInfo = static_cast<BITMAPINFO*>(g_alloc_zero(1, 40 + 256 * 4));
  if (!newInfo) return -9178;
  auto* px = static_cast<uint8_t*>(g_alloc_zero(1, bytes ? bytes : 1));
  if (!px) {
    Mem_Free(newInfo);
    return -9178;
  }
  newInfo->bmiHeader = h;
  if (!Dib_PaletteReduce(newInfo, *pixels, px, 256, 255, 255, 255)) {
    Mem_Free(newInfo);
    Mem_Free(px);
    return -9177;
  }
  newInfo->bmiHeader.biBitCount = 8;
  // The image size follows the 8-bit rows: later writers trust it.
  newInfo->bmiHeader.biSizeImage = static_cast<DWORD>(bytes);
  Mem_Free(*info);
  Mem_Free(*pixels);
  *info = newInfo;
  *pixels = px;
  return 0;
}

void Dib_SetAllocatorForTests(void* (*alloc_zero)(size_t count, size_t size)) {
  g_alloc_zero = alloc_zero ? alloc_zero : Mem_GlobalAllocZero;
}

int Dib_LoadBmpPart(const char* path, const BmpPoint* corner1, const BmpPoint* corner2, BITMAPINFO** info,
                    void** pixels) {
  return Dib_LoadBmpRect(path, corner1, corner2, pixels, info);
}

int Dib_GammaByte(int value, double gamma) {
  double v = std::pow(value / 255.0, 1.0 / gamma);
  if (!(v >= 0)) v = std::isnan(v) ? 0 : v;
  v = std::clamp(v, 0.0, 1.0);
  return static_cast<int>(255 * v);
}

int Dib_GammaRGB(uint8_t* red, uint8_t* green, uint8_t* blue, double gamma) {
  if (std::fabs(gamma) < 0.00001) return -9123;
  for (uint8_t* c : {red, green, blue})
    if (c) *c = static_cast<uint8_t>(Dib_GammaByte(*c, gamma));
  return 0;
}

int Dib_GammaTable(double gamma, uint8_t* table) {
  if (!table) return -9563;
  if (std::fabs(gamma) < 0.00001) return -9124;
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(Dib_GammaByte(v, gamma));
  return 0;
}

int Dib_Gamma(BITMAPINFO* info, void* pixels, double gamma) {
  if (!info) return -9564;
  if (std::fabs(gamma - 1) <= 0.00001) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int rc = Dib_CheckHeader(&h);
  if (rc != 0) return rc;
  if (h.biBitCount <= 8) {
    int n = Dib_ColorCount(&h);
    for (int i = 0; i < n; ++i) {
      RGBQUAD& q = info->bmiColors[i];
      rc = Dib_GammaRGB(&q.rgbRed, &q.rgbGreen, &q.rgbBlue, gamma);
      if (rc != 0) return rc;
    }
    return 0;
  }
  if (!pixels) return -9693;
  if (!Walkable(h)) return -9175;
  uint8_t table[256];
  rc = Dib_GammaTable(gamma, table);
  if (rc != 0) return rc;
  uint64_t rowBytes = Bmp_RowBytes64(h.biWidth, 24), used = static_cast<uint64_t>(h.biWidth) * 3;
  auto* px = static_cast<uint8_t*>(pixels);
  for (int64_t y = 0; y < Rows(h); ++y) {
    uint8_t* row = px + static_cast<uint64_t>(y) * rowBytes;
    for (uint64_t i = 0; i < used; ++i) row[i] = table[row[i]];
  }
  return 0;
}

void Color_RgbToHcy(int r, int g, int b, double* hue, double* chroma, double* luma) {
  double y = 0.59 * g + 0.11 * b + 0.30 * r;
  double h = std::atan2(r - y, b - y) * 57.29577951308232;
  if (h < 0) h += 360;
  if (hue) *hue = h;
  if (chroma) *chroma = std::sqrt((b - y) * (b - y) + (r - y) * (r - y));
  if (luma) *luma = y;
}

void Color_HcyToRgb(double hue, double chroma, double luma, int* red, int* green, int* blue) {
  double a = hue / 57.29577951308232;
  double bp = chroma * std::cos(a), rp = chroma * std::sin(a);
  auto byte = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0) + 0.5); };
  if (red) *red = byte(luma + rp);
  if (green) *green = byte(luma - 0.5084745762711864 * rp - 0.1864406779661017 * bp);
  if (blue) *blue = byte(luma + bp);
}

int Dib_AdjustColor(BITMAPINFO* info, void* pixels, double hue, double saturation, double brightness,
                    uint32_t mask) {
  if (!info) return -9000;
  double factor = std::max((saturation + 100) * 0.01, 0.0);
  double offset = std::max(brightness * 2.55, 0.0);
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int rc = Dib_CheckHeader(&h);
  if (rc != 0) return rc;
  auto adjust = [&](uint8_t& r, uint8_t& g, uint8_t& b) {
    double hh, c, y;
    Color_RgbToHcy(r, g, b, &hh, &c, &y);
    int nr, ng, nb;
    Color_HcyToRgb(hh + hue, c * factor, y + offset, &nr, &ng, &nb);
    if (mask & 0xFF0000) r = static_cast<uint8_t>(nr);
    if (mask & 0xFF00) g = static_cast<uint8_t>(ng);
    if (mask & 0xFF) b = static_cast<uint8_t>(nb);
  };
  if (h.biBitCount <= 8) {
    int n = Dib_ColorCount(&h);
    for (int i = 0; i < n; ++i) adjust(info->bmiColors[i].rgbRed, info->bmiColors[i].rgbGreen, info->bmiColors[i].rgbBlue);
    return 0;
  }
  if (h.biBitCount != 24) return -9189;
  if (!pixels) return -9701;
  if (!Walkable(h)) return -9175;
  // Per pixel the hue turn, the chroma factor and the luma offset make one
  // linear map of red, green and blue plus the offset: worked out once here
  // instead of an arc tangent, a root and two angles per pixel.
  const double turn = hue / 57.29577951308232, cs = std::cos(turn), sn = std::sin(turn);
  double m[3][3];  // m[out][in], out and in red, green, blue
  for (int in = 0; in < 3; ++in) {
    const double r = in == 0, g = in == 1, b = in == 2;
    const double y = 0.30 * r + 0.59 * g + 0.11 * b, u = b - y, v = r - y;
    const double u2 = factor * (u * cs - v * sn), v2 = factor * (u * sn + v * cs);
    m[0][in] = y + v2;
    m[1][in] = y - 0.5084745762711864 * v2 - 0.1864406779661017 * u2;
    m[2][in] = y + u2;
  }
  // Each output channel is three table lookups in fixed point (16 bits of
  // fraction; the offset rides in the red table).
  constexpr int kShift = 16;
  std::vector<int32_t> table(3 * 3 * 256);
  for (int out = 0; out < 3; ++out)
    for (int in = 0; in < 3; ++in)
      for (int v = 0; v < 256; ++v) {
        double f = m[out][in] * v + (in == 0 ? offset : 0.0);
        table[(out * 3 + in) * 256 + v] = static_cast<int32_t>(std::lround(f * (1 << kShift)));
      }
  auto byte = [](int32_t fixed) {
    // Limited to 0..255 before the half is added, as the formula does.
    const int32_t top = 255 << kShift;
    fixed = fixed < 0 ? 0 : fixed > top ? top : fixed;
    return static_cast<uint8_t>((fixed + (1 << (kShift - 1))) >> kShift);
  };
  const int32_t* t = table.data();
  const bool wr = mask & 0xFF0000, wg = mask & 0xFF00, wb = mask & 0xFF;
  uint64_t rowBytes = Bmp_RowBytes64(h.biWidth, 24);
  auto* px = static_cast<uint8_t*>(pixels);
  for (int64_t y = 0; y < Rows(h); ++y) {
    uint8_t* p = px + static_cast<uint64_t>(y) * rowBytes;
    for (int64_t x = 0; x < h.biWidth; ++x, p += 3) {
      const int r = p[2], g = p[1], b = p[0];
      if (wr) p[2] = byte(t[r] + t[256 + g] + t[512 + b]);
      if (wg) p[1] = byte(t[768 + r] + t[1024 + g] + t[1280 + b]);
      if (wb) p[0] = byte(t[1536 + r] + t[1792 + g] + t[2048 + b]);
    }
  }
  return 0;
}

int Dib_CreateMemDC(int width, int height, int mono, HDC* dc, HBITMAP* bitmap) {
  if (!dc || !bitmap) return -2;
  *dc = 0;
  *bitmap = 0;
  if (width < 1 || height < 1) return -1;
  if (mono == 1) {
    HDC mem = CreateCompatibleDC(0);
    HBITMAP bm = mem ? CreateBitmap(width, height, 1, 1, nullptr) : 0;
    if (!bm || !SelectObject(mem, bm)) {
      if (bm) DeleteObject(bm);
      if (mem) DeleteDC(mem);
      return -1;
    }
    *dc = mem;
    *bitmap = bm;
    return 0;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  return Dib_CreateSection(0, &info, dc, bitmap, nullptr) == 0 ? 0 : -1;
}
