// Flood fills: the pixels connected to the start (4-neighbours) that are
// not the border colour, or that are the surface colour, become a region
// the brush fills under the DC's ROP2.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/meta_hook.h"

using namespace gdi;

namespace {

// Builds the fill region with a scanline fill. It pops a seed and widens it left and right over
// unseen inside pixels on its row. It marks that run seen and records it as a one-row rect. It
// then seeds the rows above and below across the run's span. The caller must pass a seed that lies
// on the surface, since the seed itself is never bounds-checked.
Region FloodRegion(const Surface& s, const Region& clip, int x0, int y0, uint32_t key, bool border) {
  auto same = [&](int x, int y) {
    uint32_t v = GetStored(s, x, y);
    // On 32-bpp surfaces only the low 24 bits are compared, which matches the caller masking the
    // key the same way.
    if (s.bpp == 32) v &= 0xFFFFFF;
    return v == key;
  };
  // Border mode fills everything that is not the key colour, up to the border. Surface mode fills
  // only pixels of the key colour.
  auto inside = [&](int x, int y) { return border ? !same(x, y) : same(x, y); };
  std::vector<uint8_t> seen(static_cast<size_t>(s.width) * s.height, 0);
  std::vector<RECT> runs;
  std::vector<std::pair<int, int>> todo{{x0, y0}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    size_t row = static_cast<size_t>(y) * s.width;
    // A pixel can be pushed more than once, for example by runs above and below it. The seen check
    // makes every push after the first a no-op.
    if (seen[row + x] || !inside(x, y)) continue;
    int l = x, r = x + 1;
    while (l > 0 && !seen[row + l - 1] && inside(l - 1, y)) --l;
    while (r < s.width && !seen[row + r] && inside(r, y)) ++r;
    std::fill(seen.begin() + static_cast<long>(row + l), seen.begin() + static_cast<long>(row + r), 1);
    runs.push_back(RECT{l, y, r, y + 1});
    for (int ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= s.height) continue;
      size_t nrow = static_cast<size_t>(ny) * s.width;
      // Seeds only the first pixel of each stretch of unseen inside pixels under the run. For
      // inside flags 0 1 1 0 1 1 across l..r-1, that gives two seeds, at l+1 and l+4, instead of
      // four.
      for (int nx = l; nx < r; ++nx) {
        // One seed per run of candidates on the neighbouring row.
        if (!seen[nrow + nx] && inside(nx, ny) && (nx == l || seen[nrow + nx - 1] || !inside(nx - 1, ny)))
          todo.push_back({nx, ny});
      }
    }
  }
  // Connectivity is traced over the whole surface, including pixels outside the clip. Only the
  // finished region is intersected with the clip.
  return Region::Combine(Region::FromRects(runs), clip, RGN_AND);
}

}  // namespace

// Returns FALSE when the type is unknown or the DC is unknown. It also returns FALSE when the DC
// has no pixel surface, the start is off the surface or outside the clip, or the start pixel is
// not fillable. A metafile DC returns TRUE without touching pixels.
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
  if (type != FLOODFILLBORDER && type != FLOODFILLSURFACE) return FALSE;
  GDI_META(hdc, FloodFill(x, y, color, type));
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->kind == DcKind::Metafile) return TRUE;  // written for the player
  const Surface* s = dc->backend ? dc->backend->Pixels() : nullptr;
  if (!s || s->width <= 0 || s->height <= 0) return FALSE;
  PointD p = ToDevice(*dc, x, y);
  // Rounds the device point to the nearest pixel, so 3.5 becomes 4 and -0.4 becomes 0.
  double fx = std::floor(p.x + 0.5), fy = std::floor(p.y + 0.5);
  Region clip = EffectiveClip(*dc);
  // The range test runs on the doubles, before the int cast, so huge or NaN coordinates are
  // rejected and never converted.
  if (!(fx >= 0 && fy >= 0 && fx < s->width && fy < s->height)) return FALSE;
  int px = static_cast<int>(fx), py = static_cast<int>(fy);
  if (!clip.Contains(px, py)) return FALSE;
  // Converts the colour to the surface's stored format so it can be compared directly with
  // GetStored values.
  uint32_t key = ColorToStored(*s, color & 0xFFFFFF);
  if (s->bpp == 32) key &= 0xFFFFFF;
  bool border = type == FLOODFILLBORDER;
  uint32_t at = GetStored(*s, px, py) & (s->bpp == 32 ? 0xFFFFFFu : 0xFFFFFFFFu);
  // There is nothing to fill if border mode starts on the border colour, or if surface mode starts
  // off the surface colour.
  if (border ? at == key : at != key) return FALSE;
  Paint paint = BrushPaint(*dc, dc->st.brush);
  Region r = FloodRegion(*s, clip, px, py, key, border);
  // A null brush, or a region emptied by clipping, still reports success but paints nothing.
  if (paint.kind != Paint::Kind::Null && !r.Empty()) dc->backend->FillRegion(r, paint, dc->st.rop2);
  return TRUE;
}

// Plain FloodFill is the border-colour mode of ExtFloodFill.
BOOL FloodFill(HDC hdc, int x, int y, COLORREF color) { return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER); }
