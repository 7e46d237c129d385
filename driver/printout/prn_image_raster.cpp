// Raster images on the page: the clip of a BMP cut into tiles small enough
// to load, each turned, scaled and drawn at its place in the (turned)
// destination, opaque or see-through.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "drawlib/bmp_files.h"
#include "drawlib/dib_ops.h"
#include "driver/printout/prn_dib.h"
#include "driver/printout/prn_image_parts.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/vector_dc.h"
#include "tools/images/dib_image.h"
#include "toolframe/mem_blocks.h"

namespace {

// A DIB that frees its blocks.
struct Dib {
  BITMAPINFO* info = nullptr;
  void* pixels = nullptr;
  Dib() = default;
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  ~Dib() {
    Mem_Free(info);
    Mem_Free(pixels);
  }
  int Width() const { return info->bmiHeader.biWidth; }
  int Height() const { return std::abs(info->bmiHeader.biHeight); }
  int Bits() const { return info->bmiHeader.biBitCount; }
};

bool IsWhite(const RGBQUAD& q) { return q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255; }

// The entries a DIB's palette holds (a one-bit table may hold one).
int Entries(const Dib& d) { return Dib_ColorCount(&d.info->bmiHeader); }

// The colour a one-bit tile draws: its first entry that is not white, or
// black, which an index past a short table shows.
RGBQUAD DrawnEntry(const Dib& d) {
  for (int i = 0; i < Entries(d); ++i)
    if (!IsWhite(d.info->bmiColors[i])) return d.info->bmiColors[i];
  return RGBQUAD{0, 0, 0, 0};
}

struct TileJob {
  HDC dc = 0;
  const char* path = nullptr;
  BmpPoint c1{}, c2{};  // the tile in the image
  int rotation = 1;
  int left = 0, top = 0, width = 1, height = 1;  // device rows
  int mode = 0;
  int tolerance = 0;
  bool monoDevice = false;
  bool grey = false;       // monochrome mode: colours drawn as their grey
  bool magnified = false;  // scale X x scale Y >= 1
};

int Blit(HDC dc, const TileJob& t, const Dib& d, DWORD rop) {
  int lines = StretchDIBits(dc, t.left, t.top, t.width, t.height, 0, 0, d.Width(), d.Height(), d.pixels, d.info,
                            DIB_RGB_COLORS, rop);
  return lines > 0 ? 0 : 104;
}

// The see-through mask of a tile at its final size: white where the tile
// shows, black where it is white (within the tolerance), so that XOR, AND
// NOT mask and XOR again leave the page under white parts as it was.
bool MakeMask(const Dib& tile, int tolerance, Dib* mask) {
  BmpPoint s{0, 0}, e{tile.Width() - 1, tile.Height() - 1};
  if (Dib_TwoColourMask(tile.info, tile.pixels, &s, &e, tile.Bits() == 1 ? 0 : tolerance, &mask->info,
                        &mask->pixels) != 0)
    return false;
  mask->info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
  mask->info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  return true;
}

int DrawSeeThroughByRop(const TileJob& t, const Dib& tile) {
  Dib mask;
  if (!MakeMask(tile, t.tolerance, &mask)) return 117;
  SetStretchBltMode(t.dc, COLORONCOLOR);
  if (int rc = Blit(t.dc, t, tile, SRCINVERT)) return rc;
  if (int rc = Blit(t.dc, t, mask, DSNA)) return rc;
  return Blit(t.dc, t, tile, SRCINVERT);
}

int DrawSeeThroughByRegion(const TileJob& t, const Dib& tile) {
  BmpPoint s{0, 0}, e{tile.Width() - 1, tile.Height() - 1};
  HRGN region = 0;
  if (tile.Bits() == 1) {
    region = Dib_RegionExcept(tile.info, tile.pixels, &s, &e, 1, 1, RGB(255, 255, 255));
  } else {
    // Near-white counts as white here as on the raster-operation road.
    Dib mask;
    if (!MakeMask(tile, t.tolerance, &mask)) return 117;
    region = Dib_RegionExcept(mask.info, mask.pixels, &s, &e, 1, 1, RGB(0, 0, 0));
  }
  if (!region) return 0;  // all white: nothing shows
  OffsetRgn(region, t.left, t.top);
  int rc = 0;
  if (tile.Bits() == 1) {
    const RGBQUAD q = DrawnEntry(tile);
    HBRUSH brush = CreateSolidBrush(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    if (!brush || !FillRgn(t.dc, region, brush)) rc = 104;
    if (brush) DeleteObject(brush);
  } else {
    int saved = SaveDC(t.dc);
    ExtSelectClipRgn(t.dc, region, RGN_AND);
    SetStretchBltMode(t.dc, COLORONCOLOR);
    rc = Blit(t.dc, t, tile, SRCCOPY);
    RestoreDC(t.dc, saved);
  }
  DeleteObject(region);
  return rc;
}

// The grey of the same luma for every colour of a tile (its palette, or its
// pixels at 24 and 32 bits), as monochrome mode fills areas.
void GreyTile(const Dib& tile) {
  auto grey = [](uint8_t* r, uint8_t* g, uint8_t* b) {
    double hue, chroma, luma;
    int red, green, blue;
    Color_RgbToHcy(*r, *g, *b, &hue, &chroma, &luma);
    Color_HcyToRgb(hue, 0, luma, &red, &green, &blue);
    *r = uint8_t(red), *g = uint8_t(green), *b = uint8_t(blue);
  };
  if (tile.Bits() <= 8) {
    for (int i = 0; i < Entries(tile); ++i) {
      RGBQUAD& q = tile.info->bmiColors[i];
      grey(&q.rgbRed, &q.rgbGreen, &q.rgbBlue);
    }
    return;
  }
  const uint64_t row = Bmp_RowBytes64(tile.Width(), tile.Bits()), bytes = uint64_t(tile.Bits()) / 8;
  auto* px = static_cast<uint8_t*>(tile.pixels);
  for (int y = 0; y < tile.Height(); ++y)
    for (int x = 0; x < tile.Width(); ++x) {
      uint8_t* p = px + row * uint64_t(y) + uint64_t(x) * bytes;
      grey(&p[2], &p[1], &p[0]);
    }
}

int DrawTile(const TileJob& t) {
  Dib tile;
  if (Dib_LoadBmpPart(t.path, &t.c1, &t.c2, &tile.info, &tile.pixels) != 0 || !tile.info || !tile.pixels) return 108;
  // One-bit tiles take the device's colour, already drawn as its grey.
  if (t.grey && tile.Bits() > 1) GreyTile(tile);
  if (tile.Bits() == 1) {
    // The drawn entry takes the image's colour (the device's current one);
    // a 1-bit device draws it black.
    COLORREF c = t.monoDevice ? RGB(0, 0, 0) : GetTextColor(t.dc);
    for (int i = 0; i < Entries(tile); ++i)
      if (!IsWhite(tile.info->bmiColors[i])) tile.info->bmiColors[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
  }
  int turned = 0;
  switch (t.rotation) {
    case 2: turned = Dib_Rotate90(tile.info, &tile.pixels); break;
    case 3: turned = Dib_Rotate180(tile.info, &tile.pixels); break;
    case 4: turned = Dib_Rotate270(tile.info, &tile.pixels); break;
    default: break;
  }
  if (turned != 0) return 110;
  bool final_size = false;
  if (t.monoDevice && tile.Bits() > 1) {
    if (Dib_Scale(&tile.info, &tile.pixels, double(t.width) / tile.Width(), double(t.height) / tile.Height(),
                  COLORONCOLOR) != 0)
      return 118;
    if (Dib_DitherToMono(&tile.info, &tile.pixels) != 0) return 117;
    final_size = true;
  }
  bool see_through = t.mode & kDrvImgSeeThrough;
  if (!see_through && t.magnified && !final_size) {
    SetStretchBltMode(t.dc, tile.Bits() == 1 ? BLACKONWHITE : COLORONCOLOR);
    return Blit(t.dc, t, tile, SRCCOPY);
  }
  if (!final_size) {
    double fx = double(t.width) / tile.Width(), fy = double(t.height) / tile.Height();
    int rc = tile.Bits() == 1 ? Dib_Scale(&tile.info, &tile.pixels, fx, fy, BLACKONWHITE)
                              : Dib_ScaleNearest(tile.info, &tile.pixels, fx, fy);
    if (rc != 0) return 118;
  }
  if (!see_through) {
    SetStretchBltMode(t.dc, COLORONCOLOR);
    return Blit(t.dc, t, tile, SRCCOPY);
  }
  return t.mode & kDrvImgByRegion ? DrawSeeThroughByRegion(t, tile) : DrawSeeThroughByRop(t, tile);
}

// Tile sides in image pixels.
int TileSide(int bits, int mode) {
  if (bits == 1) return mode & kDrvImgSeeThrough ? 3000 : 9000;
  return bits == 24 ? 2000 : 3000;
}

}  // namespace

int DrvImg_PlaceRaster(DrvDevice* dev, const DrvImgDest& dest, const char* bmp, int clip_sx, int clip_sy,
                       int clip_ex, int clip_ey, int mode, int tolerance) {
  BITMAPINFO* head = nullptr;
  if (!bmp || Dib_LoadBmpInfo(bmp, &head) != 0 || !head) return 101;
  const int iw = head->bmiHeader.biWidth, ih = std::abs(head->bmiHeader.biHeight), bits = head->bmiHeader.biBitCount;
  Mem_Free(head);
  // No clip at all ("CLIP" all 0) is the whole image.
  BmpPoint s{0, 0}, e{iw - 1, ih - 1};
  if (clip_sx || clip_sy || clip_ex || clip_ey) {
    BmpPoint a{clip_sx, clip_sy}, b{clip_ex, clip_ey};
    if (Dib_ClipToImage(iw, ih, &a, &b, &s, &e) != 0) return 0;
  }
  const int cw = e.x - s.x + 1, ch = e.y - s.y + 1;
  const bool quarter = dest.rotation == 2 || dest.rotation == 4;
  const double ext_x = std::abs(dest.x2 - dest.x1), ext_y = std::abs(dest.y2 - dest.y1);
  const double sx = (quarter ? ext_y : ext_x) / std::max(cw - 1, 1);
  const double sy = (quarter ? ext_x : ext_y) / std::max(ch - 1, 1);
  if (sx < 0.00001 || sy < 0.00001) return 109;
  HDC dc = DrvDev_DrawingDc(dev);
  if (!dc) return 104;
  // Vector devices have no XOR or AND-NOT blits: see-through goes through
  // regions there.
  gdi::VectorDcReport report;
  if ((mode & kDrvImgSeeThrough) && gdi::GetVectorDcReport(dc, &report)) mode |= kDrvImgByRegion;
  const bool mono_device = DrvDev_HoldsMonoBitmap(dc);
  const bool grey = DrvDev_DrawsGrey(dev) != 0;
  const bool magnified = sx * sy >= 1;
  int tile_w = TileSide(bits, mode), tile_h = tile_w;
  if ((!mono_device && !(mode & kDrvImgSeeThrough) && magnified) || (sx < 1 && sy < 1)) {
    tile_w = std::min(tile_w, cw), tile_h = std::min(tile_h, ch);
  } else {
    // Tiles are scaled in memory: keep the scaled tile near the tile size.
    if (tile_w < cw * sx) tile_w = std::max(1, int(std::lround(tile_w / sx)));
    if (tile_h < ch * sy) tile_h = std::max(1, int(std::lround(tile_h / sy)));
    tile_w = std::min(tile_w, cw), tile_h = std::min(tile_h, ch);
  }
  const int dev_w = DrvDev_Width(dev), dev_h = DrvDev_Height(dev);
  const double x0 = std::min(dest.x1, dest.x2), y0 = std::min(dest.y1, dest.y2);
  for (int v0 = 0; v0 < ch; v0 += tile_h) {
    const int v1 = std::min(v0 + tile_h, ch);
    for (int u0 = 0; u0 < cw; u0 += tile_w) {
      const int u1 = std::min(u0 + tile_w, cw);
      // The tile's edges on the page (y up), turned with the image.
      double ax, bx, ay, by;
      switch (dest.rotation) {
        case 2: ax = (ch - v1) * sy, bx = (ch - v0) * sy, ay = u0 * sx, by = u1 * sx; break;
        case 3: ax = (cw - u1) * sx, bx = (cw - u0) * sx, ay = (ch - v1) * sy, by = (ch - v0) * sy; break;
        case 4: ax = v0 * sy, bx = v1 * sy, ay = (cw - u1) * sx, by = (cw - u0) * sx; break;
        default: ax = u0 * sx, bx = u1 * sx, ay = v0 * sy, by = v1 * sy; break;
      }
      TileJob t;
      t.left = int(std::lround(x0 + ax));
      t.width = std::max(1, int(std::lround(x0 + bx)) - t.left);
      t.top = dev_h - int(std::lround(y0 + by));
      t.height = std::max(1, dev_h - int(std::lround(y0 + ay)) - t.top);
      // A tile wholly off the page is neither loaded nor drawn.
      if (t.left >= dev_w || t.top >= dev_h || t.left + t.width <= 0 || t.top + t.height <= 0) continue;
      t.dc = dc;
      t.path = bmp;
      t.c1 = {s.x + u0, s.y + v0};
      t.c2 = {s.x + u1 - 1, s.y + v1 - 1};
      t.rotation = dest.rotation;
      t.mode = mode;
      t.tolerance = tolerance;
      t.monoDevice = mono_device;
      t.grey = grey;
      t.magnified = magnified;
      if (int rc = DrawTile(t)) return rc;
    }
  }
  return 0;
}
