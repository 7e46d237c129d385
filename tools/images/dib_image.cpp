#include "tools/images/dib_image.h"

#include <sched.h>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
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

namespace {
// The colour adjustment of 24-bit pixels as one linear map: out = m x (red,
// green, blue) + offset, each channel limited to 0..255 and rounded. Single
// precision keeps each channel within a thousandth of a unit.
struct ColorMap {
  float m[3][3];      // m[out][in], out and in red, green, blue
  float offset_half;  // the offset plus the half that rounds
  uint32_t written;   // the bytes of a pixel's word written back
};

// One pixel's word (blue, green, red, and the next byte kept) through the
// map. The whole part of a sum below zero or above 255 is limited to the
// range: the same as limiting first and rounding after.
inline uint32_t MapPixel(const ColorMap& map, uint32_t word) {
  const float r = static_cast<float>(word >> 16 & 0xFF), g = static_cast<float>(word >> 8 & 0xFF),
              b = static_cast<float>(word & 0xFF);
  uint32_t made = 0;
  for (int o = 0; o < 3; ++o) {
    const float v = map.m[o][0] * r + map.m[o][1] * g + map.m[o][2] * b + map.offset_half;
    made |= static_cast<uint32_t>(std::clamp(static_cast<int>(v), 0, 255)) << (16 - 8 * o);
  }
  return (word & ~map.written) | (made & map.written);
}

// A row through the map. Each pixel is read as one 4-byte word (its fourth
// byte the next pixel's first); the row's last pixel goes byte by byte (its
// fourth byte may be past the block). Four pixels at a time on SSE2 (every
// x86-64), with the same operations in the same order as MapPixel, so both
// give the same bytes; the few pixels left over go one by one, each word
// written back with its fourth byte as it was read, before the next pixel
// is read.
void MapRow(const ColorMap& map, uint8_t* row, int64_t width) {
  int64_t x = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  __m128 m[3][3];
  for (int o = 0; o < 3; ++o)
    for (int i = 0; i < 3; ++i) m[o][i] = _mm_set1_ps(map.m[o][i]);
  const __m128 offset = _mm_set1_ps(map.offset_half);
  const __m128i low = _mm_set1_epi32(0xFF), written = _mm_set1_epi32(static_cast<int>(map.written)),
                kept = _mm_set1_epi32(static_cast<int>(~map.written & 0xFFFFFF)), zero = _mm_setzero_si128();
  auto load = [](const uint8_t* p) {
    int32_t w;
    std::memcpy(&w, p, 4);
    return w;
  };
  for (; x + 4 < width; x += 4) {
    uint8_t* p = row + 3 * x;
    const __m128i words = _mm_setr_epi32(load(p), load(p + 3), load(p + 6), load(p + 9));
    const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(words, 16), low)),
                 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(words, 8), low)),
                 b = _mm_cvtepi32_ps(_mm_and_si128(words, low));
    __m128i out[3];
#pragma GCC unroll 3
    for (int o = 0; o < 3; ++o) {
      const __m128 v = _mm_add_ps(
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[o][0], r), _mm_mul_ps(m[o][1], g)), _mm_mul_ps(m[o][2], b)), offset);
      out[o] = _mm_cvttps_epi32(v);
    }
    // Saturating packs limit each channel to 0..255: bytes 0-3 red, 4-7
    // green, 8-11 blue; then interleaved into blue, green, red, 0 words.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(out[0], out[1]), _mm_packs_epi32(out[2], out[2]));
    const __m128i bg = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_srli_si128(bytes, 4));
    const __m128i made = _mm_unpacklo_epi16(bg, _mm_unpacklo_epi8(bytes, zero));
    const __m128i result = _mm_or_si128(_mm_and_si128(kept, words), _mm_and_si128(made, written));
    // The four pixels' twelve bytes as eight and four: a word store would
    // reach into the next four pixels, whose load would wait for it.
    const auto lo = static_cast<uint64_t>(_mm_cvtsi128_si64(result)),
               hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(result, 8)));
    const uint64_t first = (lo & 0xFFFFFF) | (lo >> 32) << 24 | hi << 48;
    const auto rest = static_cast<uint32_t>((hi & 0xFFFFFFFF) >> 16 | (hi >> 32) << 8);
    std::memcpy(p, &first, 8);
    std::memcpy(p + 8, &rest, 4);
  }
#endif
  for (; x + 1 < width; ++x) {
    uint32_t w;
    std::memcpy(&w, row + 3 * x, 4);
    w = MapPixel(map, w);
    std::memcpy(row + 3 * x, &w, 4);
  }
  uint8_t* last = row + 3 * (width - 1);
  const uint32_t w = MapPixel(map, uint32_t(last[0]) | uint32_t(last[1]) << 8 | uint32_t(last[2]) << 16);
  last[0] = static_cast<uint8_t>(w), last[1] = static_cast<uint8_t>(w >> 8), last[2] = static_cast<uint8_t>(w >> 16);
}

// The rows through the map, shared among the cores this process may run on
// when the image is large: on a busy machine each thread still takes its
// own share of the processors.
void MapRows(const ColorMap& map, uint8_t* pixels, uint64_t rowBytes, int64_t rows, int64_t width) {
  constexpr int64_t kPixelsPerThread = 1 << 20;
  cpu_set_t cpus;
  int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  const int64_t wanted = std::min<int64_t>({cores, 16, rows, rows * width / kPixelsPerThread});
  auto part = [&](int64_t from, int64_t to) {
    for (int64_t y = from; y < to; ++y) MapRow(map, pixels + static_cast<uint64_t>(y) * rowBytes, width);
  };
  std::vector<std::thread> helpers;
  int64_t done = 0;
  if (wanted > 1) {
    try {
      for (int64_t t = 1; t < wanted; ++t) {
        const int64_t to = rows * t / wanted;
        helpers.emplace_back(part, done, to);
        done = to;
      }
    } catch (...) {
      // No thread to be had: this thread maps what is left.
    }
  }
  part(done, rows);
  for (std::thread& t : helpers) t.join();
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
  std::vector<ColorEntry> colors, spare;
  std::vector<uint16_t> hash;
  try {
    colors.reserve(kMaxColors);
    spare.reserve(kMaxColors);
    hash.assign(kHashSlots, kEmpty);
  } catch (...) {
    return 0;
  }
  const auto* src = static_cast<const uint8_t*>(source);
  int mr = mask_red & 0xFF, mg = mask_green & 0xFF, mb = mask_blue & 0xFF;
  // Too many colours: one bit less (blue first, then red, then green), and
  // the colours counted so far fold into the coarser ones. Folding them in
  // the order they were first met keeps that order, and the sums are the
  // counts a fresh pass from the first pixel would find up to here: the
  // pass goes on from the pixel that overflowed instead of starting again.
  auto coarser = [&] {
    if (mg > mr)
      mg = (mg << 1) & 0xFF;
    else if (mr > mb)
      mr = (mr << 1) & 0xFF;
    else
      mb = (mb << 1) & 0xFF;
    spare.assign(colors.begin(), colors.end());
    colors.clear();
    std::fill(hash.begin(), hash.end(), kEmpty);
    for (const ColorEntry& e : spare) {
      const int b = e.b & mb, g = e.g & mg, r = e.r & mr;
      const int s = Find(hash, colors, b, g, r);
      if (hash[s] != kEmpty) {
        colors[hash[s]].count += e.count;
        continue;
      }
      hash[s] = static_cast<uint16_t>(colors.size());
      colors.push_back(ColorEntry{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), e.count, -1});
    }
  };
  // Scanned drawings run in long stretches of one colour: a pixel equal to
  // the one before it takes that one's entry without a look-up.
  auto raw = [](const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; };
  constexpr uint32_t kNoPixel = 0xFFFFFFFF;
  uint32_t last = kNoPixel;
  int lastEntry = 0;
  for (int64_t y = 0; y < rows; ++y) {
    const uint8_t* p = src + static_cast<uint64_t>(y) * srcRow;
    for (int64_t x = 0; x < width; ++x, p += 3) {
      const uint32_t v = raw(p);
      if (v == last) {
        ++colors[lastEntry].count;
        continue;
      }
      int s = Find(hash, colors, p[0] & mb, p[1] & mg, p[2] & mr);
      while (hash[s] == kEmpty && static_cast<int>(colors.size()) == kMaxColors) {
        coarser();
        s = Find(hash, colors, p[0] & mb, p[1] & mg, p[2] & mr);
      }
      if (hash[s] == kEmpty) {
        hash[s] = static_cast<uint16_t>(colors.size());
        colors.push_back(ColorEntry{static_cast<uint8_t>(p[0] & mb), static_cast<uint8_t>(p[1] & mg),
                                    static_cast<uint8_t>(p[2] & mr), 0, -1});
      }
      lastEntry = hash[s];
      ++colors[lastEntry].count;
      last = v;
    }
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
    uint32_t lastPixel = kNoPixel;
    uint8_t lastIndex = 0;
    for (int64_t x = 0; x < width; ++x, p += 3) {
      const uint32_t v = raw(p);
      if (v != lastPixel) {
        lastIndex = static_cast<uint8_t>(colors[hash[Find(hash, colors, p[0] & mb, p[1] & mg, p[2] & mr)]].index);
        lastPixel = v;
      }
      q[x] = lastIndex;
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
  ColorMap map;
  for (int out = 0; out < 3; ++out)
    for (int in = 0; in < 3; ++in) map.m[out][in] = static_cast<float>(m[out][in]);
  map.offset_half = static_cast<float>(offset + 0.5);
  map.written = (mask & 0xFF0000 ? 0xFF0000u : 0) | (mask & 0xFF00 ? 0xFF00u : 0) | (mask & 0xFF ? 0xFFu : 0);
  MapRows(map, static_cast<uint8_t*>(pixels), Bmp_RowBytes64(h.biWidth, 24), Rows(h), h.biWidth);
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
