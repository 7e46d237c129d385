// The rasteriser on DIB memory. Work goes row by row: a run of stored
// pixels (unpacked to one byte per pixel below 8 bits) meets its pattern
// and source rows in ApplyRop3; solid copies take a memcpy path.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/backend.h"
#include "platform/gdi/line_steps.h"
#include "platform/gdi/rop.h"

namespace gdi {
namespace {

// std::llround without its library call, the same to the bit: below 2^52
// the fraction v - trunc(v) is exact. Every end of every cosmetic line
// passes here.
inline int64_t RoundHalfAway(double v) {
  // Values at or beyond 2^52, and NaN (the negated test is true for it), go to std::llround. Below
  // that, truncation toward zero plus the fraction rounds: 2.5 gives i = 2 and fraction 0.5, so 3;
  // -2.5 gives i = -2 and fraction -0.5, so -3.
  if (!(std::fabs(v) < 4503599627370496.0)) return std::llround(v);
  const int64_t i = static_cast<int64_t>(v);
  const double fraction = v - static_cast<double>(i);
  return i + static_cast<int64_t>(fraction >= 0.5) - static_cast<int64_t>(fraction <= -0.5);
}

// A remainder in [0, m) for either sign of a, when m is positive: Mod(-3, 8) is (-3 + 8) % 8 = 5.
// Pattern and dash positions left of or above their origin therefore still wrap correctly.
int Mod(int64_t a, int m) { return static_cast<int>(((a % m) + m) % m); }

class RasterBackend final : public Backend {
 public:
  explicit RasterBackend(const Surface& s) : s_(s) {
    // Depths below 8 count one byte because their runs are unpacked to one byte per pixel.
    unit_ = s_.bpp < 8 ? 1 : s_.bpp / 8;
    // The mask keeps a value within the depth, for example 0xF at 4 bpp. At 32 bpp the shift would
    // span the full width, so all bits are set directly.
    valueMask_ = s_.bpp >= 32 ? 0xFFFFFFFFu : ((1u << s_.bpp) - 1);
  }
  int Width() const override { return s_.width; }
  int Height() const override { return s_.height; }
  const Surface* Pixels() const override { return &s_; }

  void FillRegion(const Region& rgn, const Paint& paint, int rop2) override;
  void FillPolygons(const std::vector<std::vector<PointD>>& polys, int fillMode,
                    const Paint& paint, int rop2, const Region& clip) override;
  void StrokeCosmetic(const std::vector<PointD>& pts, const CosmeticPen& pen, int rop2,
                      const Region& clip, int64_t& phase) override;
  bool Blit(const BlitRequest& req, const Region& clip) override;
  COLORREF GetPixel(int x, int y) override {
    if (x < 0 || y < 0 || x >= s_.width || y >= s_.height) return CLR_INVALID;
    return StoredToColor(s_, GetStored(s_, x, y));
  }
  COLORREF SetPixel(int x, int y, COLORREF c) override {
    if (x < 0 || y < 0 || x >= s_.width || y >= s_.height) return CLR_INVALID;
    uint32_t v = ColorToStored(s_, c);
    SetStored(s_, x, y, v);
    return StoredToColor(s_, v);
  }

 private:
  // A paint converted to stored values. A solid paint uses value alone. Otherwise cells holds w x
  // h values row by row, skip marks cells (nonzero) that leave the destination as it is, and org
  // is where cell (0, 0) falls.
  struct StoredPattern {
    bool solid = true;
    uint32_t value = 0;
    int w = 1, h = 1;
    std::vector<uint32_t> cells;
    std::vector<uint8_t> skip;
    POINT org{0, 0};
  };
  StoredPattern Resolve(const Paint& paint) const;
  void PutValue(uint8_t* out, uint32_t v) const {
    std::memcpy(out, &v, unit_);  // little-endian stored bytes
  }
  // Unpacked destination row [x0, x1) into buf (sub-byte depths) or a
  // pointer into the surface.
  uint8_t* DestRun(int y, int x0, int x1, std::vector<uint8_t>& buf) const;
  void StoreRun(int y, int x0, int x1, const uint8_t* run) const;
  void PatternRun(const StoredPattern& p, int y, int x0, int x1, uint8_t* out,
                  uint8_t* skip) const;
  void SolidCopy(int y, int x0, int x1, uint32_t v);
  void Span(const StoredPattern& p, uint8_t rop3, int y, int x0, int x1);
  void Plot(int x, int y, uint32_t v, int rop2) const {
    if (rop2 == R2_COPYPEN && s_.bpp >= 8) {
      // A copy never needs the destination: a store without a dependent
      // load keeps long scattered lines off the memory latency.
      // Stores of a fixed size, not a memcpy call for every pixel.
      uint8_t* out = s_.Row(y) + static_cast<size_t>(x) * unit_;
      switch (unit_) {
        case 1: *out = static_cast<uint8_t>(v); break;
        case 3: std::memcpy(out, &v, 3); break;
        case 4: std::memcpy(out, &v, 4); break;
        default: std::memcpy(out, &v, unit_); break;
      }
      return;
    }
    // Other mixes, and depths below 8, read the stored value, mix it with ApplyRop2 and mask the
    // result to the depth.
    uint32_t d = GetStored(s_, x, y);
    SetStored(s_, x, y, ApplyRop2(rop2, v, d) & valueMask_);
  }

  Surface s_;
  int unit_ = 1;
  uint32_t valueMask_ = 0;
  // Scratch rows reused from call to call so fills do not allocate per row; each is resized to its
  // run before use. solidRowValue_ names the value that solidRow_ currently holds.
  std::vector<uint8_t> dbuf_, pbuf_, sbuf_, skipbuf_, keep_, solidRow_;
  uint32_t solidRowValue_ = 0;
};

RasterBackend::StoredPattern RasterBackend::Resolve(const Paint& paint) const {
  StoredPattern p;
  if (paint.kind == Paint::Kind::Solid) {
    p.value = ColorToStored(s_, paint.color);
    return p;
  }
  p.solid = false;
  // Sizes of at least 1 keep Mod and the cell indexing defined.
  p.w = std::max(1, paint.width);
  p.h = std::max(1, paint.height);
  p.org = paint.origin;
  p.cells.resize(static_cast<size_t>(p.w) * p.h);
  // Patterns repeat few colours: remember the last conversion.
  COLORREF lastC = CLR_INVALID;
  uint32_t lastV = 0;
  // Cells with no matching entry in paint.colors stay 0.
  for (size_t i = 0; i < p.cells.size() && i < paint.colors.size(); ++i) {
    if (paint.colors[i] != lastC) {
      lastC = paint.colors[i];
      lastV = ColorToStored(s_, lastC);
    }
    p.cells[i] = lastV;
  }
  if (!paint.transparent.empty()) {
    p.skip = paint.transparent;
    // The transparency mask is padded with 0 (drawn) up to the cell count.
    p.skip.resize(p.cells.size(), 0);
  }
  return p;
}

// At 8 bpp and above the run is the surface memory itself, so ApplyRop3 writes in place and
// StoreRun does nothing. Below 8 bpp it is an unpacked copy, which StoreRun must pack back with
// the same y, x0 and x1.
uint8_t* RasterBackend::DestRun(int y, int x0, int x1, std::vector<uint8_t>& buf) const {
  if (s_.bpp >= 8) return s_.Row(y) + static_cast<size_t>(x0) * unit_;
  buf.resize(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) buf[x - x0] = static_cast<uint8_t>(GetStored(s_, x, y));
  return buf.data();
}

void RasterBackend::StoreRun(int y, int x0, int x1, const uint8_t* run) const {
  if (s_.bpp >= 8) return;
  // Masking keeps each unpacked byte within the depth before packing.
  for (int x = x0; x < x1; ++x) SetStored(s_, x, y, run[x - x0] & valueMask_);
}

void RasterBackend::PatternRun(const StoredPattern& p, int y, int x0, int x1, uint8_t* out,
                               uint8_t* skip) const {
  if (p.solid) {
    for (int x = x0; x < x1; ++x) PutValue(out + static_cast<size_t>(x - x0) * unit_, p.value);
    return;
  }
  // The pattern cell of the run's first pixel comes from its position relative to the origin. With
  // org.x = 3, w = 8 and x0 = 1, cx = Mod(-2, 8) = 6; cx then wraps back to 0 after w - 1.
  int cy = Mod(static_cast<int64_t>(y) - p.org.y, p.h);
  int cx = Mod(static_cast<int64_t>(x0) - p.org.x, p.w);
  const uint32_t* row = p.cells.data() + static_cast<size_t>(cy) * p.w;
  const uint8_t* srow = p.skip.empty() ? nullptr : p.skip.data() + static_cast<size_t>(cy) * p.w;
  for (int x = x0; x < x1; ++x) {
    PutValue(out + static_cast<size_t>(x - x0) * unit_, row[cx]);
    // Written only when the caller asks for it; without a mask every cell is drawn.
    if (skip) skip[x - x0] = srow ? srow[cx] : 0;
    if (++cx == p.w) cx = 0;
  }
}

void RasterBackend::SolidCopy(int y, int x0, int x1, uint32_t v) {
  if (s_.bpp == 8) {
    // At 8 bpp a stored value is one byte, so the run is a single memset.
    std::memset(s_.Row(y) + x0, static_cast<int>(v), static_cast<size_t>(x1 - x0));
    return;
  }
  if (s_.bpp < 8) {
    // Below 8 bpp several pixels share a byte, so each is set on its own.
    for (int x = x0; x < x1; ++x) SetStored(s_, x, y, v);
    return;
  }
  // A row of the colour made once; runs are copied from it in blocks.
  constexpr size_t kBlockPixels = 256;
  // The block is rebuilt only when the value changes, so a fill of one colour builds it once. At
  // 24 bpp a 600-pixel run is 1800 bytes: two 768-byte blocks, then the last 264.
  if (solidRow_.empty() || solidRowValue_ != v) {
    solidRow_.resize(kBlockPixels * unit_);
    for (size_t i = 0; i < kBlockPixels; ++i) PutValue(solidRow_.data() + i * unit_, v);
    solidRowValue_ = v;
  }
  uint8_t* d = s_.Row(y) + static_cast<size_t>(x0) * unit_;
  size_t left = static_cast<size_t>(x1 - x0) * unit_;
  const size_t block = kBlockPixels * unit_;
  while (left >= block) {
    std::memcpy(d, solidRow_.data(), block);
    d += block;
    left -= block;
  }
  std::memcpy(d, solidRow_.data(), left);
}

void RasterBackend::Span(const StoredPattern& p, uint8_t rop3, int y, int x0, int x1) {
  if (x0 >= x1) return;
  // 0xF0 copies the pattern, 0x00 gives all zero bits and 0xFF all bits of the depth (valueMask_).
  // With a solid pattern none of these reads the destination, so the run is a plain fill.
  if (p.solid && (rop3 == 0xF0 || rop3 == 0x00 || rop3 == 0xFF)) {
    uint32_t v = rop3 == 0xF0 ? p.value : (rop3 == 0 ? 0 : valueMask_);
    SolidCopy(y, x0, x1, v);
    return;
  }
  size_t n = static_cast<size_t>(x1 - x0);
  pbuf_.resize(n * unit_);
  bool skipping = !p.skip.empty();
  if (skipping) skipbuf_.resize(n);
  PatternRun(p, y, x0, x1, pbuf_.data(), skipping ? skipbuf_.data() : nullptr);
  uint8_t* d = DestRun(y, x0, x1, dbuf_);
  // For transparent pattern cells the destination is saved before the mix. Those pixels are put
  // back afterwards, so they stay as they were.
  if (skipping) keep_.assign(d, d + n * unit_);
  ApplyRop3(rop3, pbuf_.data(), nullptr, d, n * unit_);
  if (skipping)
    for (size_t i = 0; i < n; ++i)
      if (skipbuf_[i]) std::memcpy(d + i * unit_, keep_.data() + i * unit_, unit_);
  StoreRun(y, x0, x1, d);
}

void RasterBackend::FillRegion(const Region& rgn, const Paint& paint, int rop2) {
  if (paint.kind == Paint::Kind::Null) return;
  // The region is cut to the surface first, so spans never leave the pixel memory. Each band row
  // is filled over its pairs [xs[i], xs[i+1]).
  Region bounds = Region::FromRect(0, 0, s_.width, s_.height);
  Region r = Region::Combine(rgn, bounds, RGN_AND);
  StoredPattern p = Resolve(paint);
  // Span and ApplyRop3 take ternary codes, so the two-operand mix is converted once for the whole
  // fill.
  uint8_t rop3 = Rop2ToRop3(rop2);
  for (const Region::Band& b : r.Bands())
    for (int y = b.top; y < b.bottom; ++y)
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) Span(p, rop3, y, b.xs[i], b.xs[i + 1]);
}

void RasterBackend::FillPolygons(const std::vector<std::vector<PointD>>& polys, int fillMode,
                                 const Paint& paint, int rop2, const Region& clip) {
  if (paint.kind == Paint::Kind::Null) return;
  struct Edge {
    double ytop, ybot, x0, y0, slope;
    int dir;
  };
  std::vector<Edge> edges;
  double minY = INFINITY, maxY = -INFINITY;
  for (const auto& poly : polys) {
    size_t n = poly.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      // Each polygon closes on itself through (i + 1) % n.
      PointD a = poly[i], b = poly[(i + 1) % n];
      // Horizontal edges add no crossing and are dropped, as are edges with a non-finite end.
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
          !std::isfinite(b.y) || a.y == b.y)
        continue;
      Edge e;
      // The direction is taken before the ends are ordered: +1 for an edge going down, -1 for one
      // going up.
      e.dir = b.y > a.y ? 1 : -1;
      if (b.y < a.y) std::swap(a, b);
      e.ytop = a.y;
      e.ybot = b.y;
      e.x0 = a.x;
      e.y0 = a.y;
      e.slope = (b.x - a.x) / (b.y - a.y);
      edges.push_back(e);
      minY = std::min(minY, a.y);
      maxY = std::max(maxY, b.y);
    }
  }
  if (edges.empty() || clip.Empty()) return;
  RECT box = clip.Box();
  box.left = std::max<LONG>(box.left, 0);
  box.top = std::max<LONG>(box.top, 0);
  box.right = std::min<LONG>(box.right, s_.width);
  box.bottom = std::min<LONG>(box.bottom, s_.height);
  // Rows whose centre lies in [minY, maxY).
  double fy0 = std::max<double>(std::ceil(minY - 0.5), box.top);
  double fy1 = std::min<double>(std::ceil(maxY - 0.5), box.bottom);
  if (fy0 >= fy1) return;
  int y0 = static_cast<int>(fy0), y1 = static_cast<int>(fy1);
  // Sorting by top lets edges enter the active list in order through next.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.ytop < b.ytop; });
  // Active edge table: each row's crossings make runs that meet the clip's
  // runs of that row and go straight to the span writers, with no region
  // built per figure.
  StoredPattern p = Resolve(paint);
  uint8_t rop3 = Rop2ToRop3(rop2);
  const std::vector<Region::Band>& bands = clip.Bands();
  size_t band = 0;
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  std::vector<int> runs;
  size_t next = 0;
  for (int y = y0; y < y1; ++y) {
    double yc = y + 0.5;
    while (next < edges.size() && edges[next].ytop <= yc) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](const Edge* e) { return e->ybot <= yc; }),
                 active.end());
    while (band < bands.size() && bands[band].bottom <= y) ++band;
    if (band == bands.size()) break;
    if (bands[band].top > y) continue;
    xs.clear();
    for (const Edge* e : active)
      if (e->ytop <= yc) xs.emplace_back(e->x0 + (yc - e->y0) * e->slope, e->dir);
    std::sort(xs.begin(), xs.end());
    runs.clear();
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // WINDING adds each crossing's direction and fills where the sum is nonzero. The other mode
      // toggles parity, filling between the 1st and 2nd crossing, the 3rd and 4th, and so on.
      wind = fillMode == WINDING ? wind + xs[i].second : (wind ^ 1);
      if (wind == 0) continue;
      // Pixels are filled when their centre x + 0.5 lies in [xa, xb). Crossings at 2.3 and 5.5
      // give ceil(1.8) = 2 and ceil(5.0) = 5, so pixels 2 to 4.
      double a = std::ceil(xs[i].first - 0.5), b = std::ceil(xs[i + 1].first - 0.5);
      a = std::max<double>(a, box.left);
      b = std::min<double>(b, box.right);
      if (a >= b) continue;
      int ia = static_cast<int>(a), ib = static_cast<int>(b);
      // A run that touches or overlaps the previous one is merged into it. This keeps the list
      // ascending and disjoint for the merge below.
      if (!runs.empty() && runs.back() >= ia) runs.back() = std::max(runs.back(), ib);
      else { runs.push_back(ia); runs.push_back(ib); }
    }
    // Both run lists ascend: one merge pass gives their intersection.
    const std::vector<int>& cx = bands[band].xs;
    size_t i = 0, j = 0;
    while (i + 1 < runs.size() && j + 1 < cx.size()) {
      int a = std::max(runs[i], cx[j]), b = std::min(runs[i + 1], cx[j + 1]);
      if (a < b) Span(p, rop3, y, a, b);
      // Whichever run ends first is finished; the other may still meet the next run.
      if (runs[i + 1] < cx[j + 1]) i += 2; else j += 2;
    }
  }
}

void RasterBackend::StrokeCosmetic(const std::vector<PointD>& pts, const CosmeticPen& pen,
                                   int rop2, const Region& clip, int64_t& phase) {
  if (pts.size() < 2 || clip.Empty()) return;
  const RECT box = ClipBoxOn(clip, s_);
  if (box.left >= box.right || box.top >= box.bottom) return;
  // When the clip is a single rectangle, the box test inside LinePixels is enough. Otherwise each
  // pixel is also tested with Contains.
  bool simpleClip = clip.Kind() == SIMPLEREGION;
  uint32_t v = ColorToStored(s_, pen.color);
  uint32_t gap = ColorToStored(s_, pen.gapColor);
  std::vector<uint8_t> on;
  // The dash array is expanded to one entry per pixel. Even entries are drawn and odd ones are
  // gaps, each length held to 1..1024, and the expansion stops once 4096 entries are reached.
  // Lengths {3, 2} give period 5: on, on, on, off, off.
  for (size_t i = 0; i < pen.dashes.size() && on.size() < 4096; ++i)
    on.insert(on.end(), static_cast<size_t>(std::clamp(pen.dashes[i], 1, 1024)), (i % 2) == 0);
  const int64_t period = static_cast<int64_t>(on.size());
  // A solid copy pen on a 24-bit DIB within a rectangle, the monitor's
  // every line: its pixels are three stores each, nothing read or looked up.
  const bool direct = period == 0 && simpleClip && rop2 == R2_COPYPEN && s_.bpp == 24;
  const double kFar = 268435456.0;  // 2^28: beyond it segments are cut first
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    PointD a = pts[i], b = pts[i + 1];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
      continue;
    int64_t stepsTotal = static_cast<int64_t>(
        RoundHalfAway(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y))));
    int64_t phaseStart = phase;
    // phase advances by the segment's full step count whether its pixels are drawn, clipped or
    // skipped. The dash pattern therefore carries on across segments and calls.
    phase += stepsTotal;
    if (std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)}) > kFar) {
      // Cut to the clip box grown a little (Liang-Barsky), keeping the
      // dash position of the cut start.
      double x0 = box.left - 4.0, x1 = box.right + 4.0, y0 = box.top - 4.0, y1 = box.bottom + 4.0;
      double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
      // Liang-Barsky: for each side of the grown box, q / p is where the segment crosses it.
      // Entering sides raise t0 and leaving sides lower t1. If t0 > t1, or a parallel segment lies
      // outside a side, nothing is visible.
      double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
      bool out = false;
      for (int k = 0; k < 4 && !out; ++k) {
        if (p[k] == 0) { if (q[k] < 0) out = true; continue; }
        double t = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, t); else t1 = std::min(t1, t);
        if (t0 > t1) out = true;
      }
      if (out) continue;
      // The length cut from the front is added to the dash position: with stepsTotal = 1000 and t0
      // = 0.25, phaseStart grows by 250.
      phaseStart += static_cast<int64_t>(std::llround(t0 * stepsTotal));
      PointD na{a.x + t0 * dx, a.y + t0 * dy}, nb{a.x + t1 * dx, a.y + t1 * dy};
      a = na;
      b = nb;
    }
    // Ends are rounded half away from zero, the same rule used for stepsTotal.
    const int64_t ax = RoundHalfAway(a.x), ay = RoundHalfAway(a.y);
    const int64_t bx = RoundHalfAway(b.x), by = RoundHalfAway(b.y);
    if (direct) {
      LinePixels(ax, ay, bx, by, box, Solid24Pixels(s_, v));
      continue;
    }
    LinePixels(ax, ay, bx, by, box, [&](int x, int y, int64_t k) {
      if (!simpleClip && !clip.Contains(x, y)) return;
      bool draw = true;
      // The dash entry is the start position plus the k that LinePixels passes with each pixel,
      // wrapped by Mod into the period.
      if (period > 0) draw = on[static_cast<size_t>(Mod(phaseStart + k, static_cast<int>(period)))];
      if (draw) Plot(x, y, v, rop2);
      else if (pen.opaqueGaps) Plot(x, y, gap, rop2);
    });
  }
}

bool RasterBackend::Blit(const BlitRequest& rq, const Region& clip) {
  int x = rq.x, y = rq.y, w = rq.w, h = rq.h;
  int sx = rq.sx, sy = rq.sy, sw = rq.sw, sh = rq.sh;
  bool mirrorX = false, mirrorY = false;
  // A negative extent counts back from its pixel: (x, -w) covers x - w + 1 .. x.
  if (w < 0) { x += w + 1; w = -w; mirrorX = !mirrorX; }
  if (h < 0) { y += h + 1; h = -h; mirrorY = !mirrorY; }
  if (sw < 0) { sx += sw + 1; sw = -sw; mirrorX = !mirrorX; }
  if (sh < 0) { sy += sh + 1; sh = -sh; mirrorY = !mirrorY; }
  if (w == 0 || h == 0) return true;
  uint8_t rop = rq.rop3;
  bool useSrc = RopUsesSource(rop) || (rq.mask && RopUsesSource(rq.rop3Back)) ||
                rq.transparentColor != CLR_INVALID || rq.alphaBlend;
  const Surface* src = rq.src.surface;
  // A needed source that is missing or empty fails the blit. An empty destination, or a clip that
  // leaves nothing, succeeds with nothing drawn.
  if (useSrc && (!src || sw == 0 || sh == 0)) return false;
  Region r = Region::Combine(
      clip, Region::FromRect(x, y, static_cast<int64_t>(x) + w, static_cast<int64_t>(y) + h), RGN_AND);
  r = Region::Combine(r, Region::FromRect(0, 0, s_.width, s_.height), RGN_AND);
  if (r.Empty()) return true;

  StoredPattern pat;
  bool usePat = RopUsesPattern(rop) || (rq.mask && RopUsesPattern(rq.rop3Back));
  if (usePat) {
    if (!rq.pattern || rq.pattern->kind == Paint::Kind::Null) {
      pat.value = 0;  // a null brush paints as black
    } else {
      pat = Resolve(*rq.pattern);
    }
  }

  // A source that is the destination itself is copied first, so rows read
  // are never rows already written.
  Surface copy;
  std::vector<uint8_t> copyBits;
  if (useSrc && src->bits == s_.bits) {
    // The whole surface is copied, not only the rows in use.
    copyBits.assign(src->bits, src->bits + src->stride * static_cast<size_t>(src->height));
    copy = *src;
    copy.bits = copyBits.data();
    src = &copy;
  }

  // Source stored value -> destination stored value.
  std::vector<uint32_t> lut;
  bool rawCopy = false;
  auto convertColor = [&](COLORREF c) -> uint32_t {
    // For a colour source onto a monochrome destination, pixels in the source's background colour
    // become 1 and all others 0.
    if (s_.IsMono() && !(src && src->IsMono())) return (c & 0xFFFFFF) == (rq.src.bkColor & 0xFFFFFF) ? 1 : 0;
    return ColorToStored(s_, c);
  };
  auto srcColor = [&](uint32_t v) -> COLORREF {
    // A monochrome source's 1 bits take the destination background colour and its 0 bits the text
    // colour.
    if (src->IsMono()) return v ? rq.dstBk : rq.dstText;
    return StoredToColor(*src, v);
  };
  if (useSrc) {
    // Stored values pass unchanged when both surfaces are mono, when both share a depth of 24 or
    // more, or when both have the same depth and palettes equal in red, green and blue (the
    // reserved byte is ignored).
    if (src->IsMono() && s_.IsMono()) rawCopy = true;
    else if (src->bpp == s_.bpp && s_.bpp >= 24) rawCopy = true;
    else if (src->bpp == s_.bpp && src->hasTable && s_.hasTable && src->table.size() == s_.table.size() &&
             std::equal(src->table.begin(), src->table.end(), s_.table.begin(), [](const RGBQUAD& a, const RGBQUAD& b) {
               return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
             }))
      rawCopy = true;
    if (!rawCopy && src->bpp <= 8) {
      // Otherwise a source of 8 bpp or less gets a table over all 2^bpp of its values, built once
      // per blit: 256 entries at 8 bpp.
      lut.resize(size_t{1} << src->bpp);
      for (size_t i = 0; i < lut.size(); ++i) lut[i] = convertColor(srcColor(static_cast<uint32_t>(i)));
    }
  }
  uint32_t lastSrc = 0xFFFFFFFFu, lastDst = 0;
  auto convert = [&](uint32_t v) -> uint32_t {
    // Raw copies keep all 32 bits at 32 bpp, alpha included, and mask to the depth otherwise.
    if (rawCopy) return s_.bpp == 32 ? v : (v & valueMask_);
    if (src->bpp <= 8) return lut[v];
    v &= 0xFFFFFF;
    if (s_.bpp >= 24) return v;
    // A one-entry cache, so a run of one colour is converted only once.
    if (v != lastSrc) { lastSrc = v; lastDst = convertColor(srcColor(v)); }
    return lastDst;
  };
  bool stretch = sw != w || sh != h;
  // Several source pixels are combined into one only when shrinking on some axis and the mode is
  // not COLORONCOLOR, which picks a single pixel.
  bool combine = stretch && (sw > w || sh > h) && rq.stretchMode != COLORONCOLOR;
  auto srcIndex = [](int64_t i, int64_t s, int64_t d) { return i * s / d; };

  RECT box = r.Box();
  std::vector<int> colMap;   // destination column -> source column (-1: outside)
  std::vector<int> colEnd;
  if (useSrc) {
    colMap.resize(static_cast<size_t>(box.right - box.left));
    colEnd.resize(colMap.size());
    for (int cx = box.left; cx < box.right; ++cx) {
      int64_t j = cx - x;
      if (mirrorX) j = w - 1 - j;
      // With sw = 10 and w = 4, j = 1 gives c0 = 2 and c1 = max(3, 5) = 5, so source columns 2 to
      // 4 feed that pixel. When enlarging, c1 is at least c0 + 1.
      int64_t c0 = srcIndex(j, sw, w), c1 = std::max(c0 + 1, srcIndex(j + 1, sw, w));
      int64_t scx = sx + c0;
      // Columns outside the source map to -1, and their pixels are skipped, keeping the
      // destination. colEnd is held to the source width for combining.
      colMap[cx - box.left] = (scx < 0 || scx >= src->width) ? -1 : static_cast<int>(scx);
      colEnd[cx - box.left] = static_cast<int>(std::min<int64_t>(sx + c1, src->width));
    }
  }
  // For a raw, unstretched, unmirrored copy with no per-pixel work, a run whose first and last
  // columns lie inside the source reads the source row in place instead of filling sbuf_.
  bool fastRow = useSrc && rawCopy && !stretch && !mirrorX && s_.bpp >= 8 && !rq.mask &&
                 rq.transparentColor == CLR_INVALID && !rq.alphaBlend;
  std::vector<uint8_t> skip;
  for (const Region::Band& band : r.Bands()) {
    for (int yy = band.top; yy < band.bottom; ++yy) {
      int64_t i = yy - y;
      if (mirrorY) i = h - 1 - i;
      int64_t r0 = srcIndex(i, sh, h), r1 = std::max(r0 + 1, srcIndex(i + 1, sh, h));
      int64_t srow = sy + r0;
      bool rowInside = !useSrc || (srow >= 0 && srow < src->height);
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        int x0 = band.xs[k], x1 = band.xs[k + 1];
        size_t n = static_cast<size_t>(x1 - x0);
        // A source row outside the source leaves every run of this destination row untouched.
        if (useSrc && !rowInside) continue;
        const uint8_t* S = nullptr;
        skip.assign(n, 0);
        bool anySkip = false;
        if (useSrc) {
          int firstCol = colMap[x0 - box.left];
          if (fastRow && firstCol >= 0 && colMap[x1 - 1 - box.left] >= 0) {
            S = src->Row(static_cast<int>(srow)) + static_cast<size_t>(firstCol) * unit_;
          } else {
            sbuf_.resize(n * unit_);
            for (int cx = x0; cx < x1; ++cx) {
              int c = colMap[cx - box.left];
              size_t o = static_cast<size_t>(cx - x0);
              if (c < 0) { skip[o] = 1; anySkip = true; continue; }
              uint32_t sv;
              if (combine) {
                int64_t rEnd = std::min<int64_t>(sy + r1, src->height);
                int cEnd = colEnd[cx - box.left];
                if (rq.stretchMode == HALFTONE) {
                  // HALFTONE averages red, green and blue over source rows srow..rEnd and columns
                  // c..cEnd. The block holds at least one pixel, since rEnd > srow and cEnd > c,
                  // so cnt is never zero.
                  uint64_t rs = 0, gs = 0, bs = 0, cnt = 0;
                  for (int64_t ry = srow; ry < rEnd; ++ry)
                    for (int rx = c; rx < cEnd; ++rx) {
                      COLORREF col = srcColor(GetStored(*src, rx, static_cast<int>(ry)));
                      rs += GetRValue(col); gs += GetGValue(col); bs += GetBValue(col); ++cnt;
                    }
                  sv = convertColor(RGB(static_cast<int>(rs / cnt), static_cast<int>(gs / cnt),
                                        static_cast<int>(bs / cnt)));
                } else {
                  // Other modes combine the converted values: BLACKONWHITE with AND, the rest with
                  // OR.
                  bool isAnd = rq.stretchMode == BLACKONWHITE;
                  uint32_t acc = isAnd ? 0xFFFFFFFFu : 0;
                  for (int64_t ry = srow; ry < rEnd; ++ry)
                    for (int rx = c; rx < cEnd; ++rx) {
                      uint32_t dv = convert(GetStored(*src, rx, static_cast<int>(ry)));
                      acc = isAnd ? (acc & dv) : (acc | dv);
                    }
                  sv = acc;
                }
              } else {
                uint32_t raw = GetStored(*src, c, static_cast<int>(srow));
                // The match compares 24-bit colours. The pixel is still computed, then restored
                // from the saved destination afterwards.
                if (rq.transparentColor != CLR_INVALID &&
                    (srcColor(raw) & 0xFFFFFF) == (rq.transparentColor & 0xFFFFFF)) {
                  skip[o] = 1;
                  anySkip = true;
                }
                if (rq.alphaBlend) {
                  COLORREF sc = srcColor(raw);
                  COLORREF dc = StoredToColor(s_, GetStored(s_, cx, yy));
                  int ca = rq.constantAlpha;
                  int sa = rq.sourceAlpha && src->bpp == 32 ? static_cast<int>(raw >> 24) : 255;
                  // Example without source alpha: ca = 128 gives a = 128. For a source channel of
                  // 200 over 100: 200 * 128 / 255 = 100, plus 100 * 127 / 255 = 49, giving 149.
                  int a = sa * ca / 255;
                  auto mix = [&](int sCh, int dCh) {
                    // Premultiplied source: d = s * ca + d * (1 - a).
                    int sv2 = rq.sourceAlpha ? sCh * ca / 255 : sCh * a / 255;
                    return std::min(255, sv2 + dCh * (255 - a) / 255);
                  };
                  sv = ColorToStored(s_, RGB(mix(GetRValue(sc), GetRValue(dc)),
                                             mix(GetGValue(sc), GetGValue(dc)),
                                             mix(GetBValue(sc), GetBValue(dc))));
                } else {
                  sv = convert(raw);
                }
              }
              PutValue(sbuf_.data() + o * unit_, sv);
            }
            S = sbuf_.data();
          }
        }
        const uint8_t* P = nullptr;
        if (usePat) {
          pbuf_.resize(n * unit_);
          PatternRun(pat, yy, x0, x1, pbuf_.data(), nullptr);
          P = pbuf_.data();
        }
        uint8_t* D = DestRun(yy, x0, x1, dbuf_);
        // Both operations run on copies of the same destination. A pixel keeps the foreground
        // result where its mask pixel is nonzero, and takes the background result otherwise,
        // including where the mask offset falls outside the mask. Skipped pixels then get the
        // saved destination back.
        if (rq.mask) {
          // Each pixel takes the foreground or background operation.
          keep_.assign(D, D + n * unit_);
          std::vector<uint8_t> back(keep_);
          ApplyRop3(rop, P, S, D, n * unit_);
          ApplyRop3(rq.rop3Back, P, S, back.data(), n * unit_);
          for (size_t o = 0; o < n; ++o) {
            int64_t mxp = rq.mx + (static_cast<int64_t>(x0) + static_cast<int64_t>(o) - x);
            int64_t myp = rq.my + (yy - y);
            bool fg = mxp >= 0 && myp >= 0 && mxp < rq.mask->width && myp < rq.mask->height &&
                      GetStored(*rq.mask, static_cast<int>(mxp), static_cast<int>(myp));
            if (!fg) std::memcpy(D + o * unit_, back.data() + o * unit_, unit_);
            if (skip[o]) std::memcpy(D + o * unit_, keep_.data() + o * unit_, unit_);
          }
        } else if (anySkip) {
          keep_.assign(D, D + n * unit_);
          // A blended value is already final, so 0xCC copies the source as it is.
          ApplyRop3(rq.alphaBlend ? 0xCC : rop, P, S, D, n * unit_);
          for (size_t o = 0; o < n; ++o)
            if (skip[o]) std::memcpy(D + o * unit_, keep_.data() + o * unit_, unit_);
        } else {
          ApplyRop3(rq.alphaBlend ? 0xCC : rop, P, S, D, n * unit_);
        }
        StoreRun(yy, x0, x1, D);
      }
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<Backend> CreateRasterBackend(const Surface& surface) {
  return std::make_unique<RasterBackend>(surface);
}

}  // namespace gdi
