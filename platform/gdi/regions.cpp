// Region objects and region painting.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/kernel/errors.h"
#include "platform/gdi/meta_hook.h"

using namespace gdi;

namespace gdi {
// Scan conversion of device polygons (vertices on pixel corners) into a
// region, shared with paths; `bound` (or +-2^30 without one) cuts it.
Region PolygonRegion(const std::vector<std::vector<PointD>>& polys, int mode, const RECT* bound = nullptr);
std::vector<PointD> EllipsePoints(double cx, double cy, double rx, double ry);
}  // namespace gdi

namespace {

// Moves the region into a new region object and returns the handle that AddObject assigns.
HRGN NewRegion(Region r) {
  auto o = std::make_shared<RegionObject>();
  o->region = std::move(r);
  return AddObject(o);
}

// An unknown handle, or one that is not a region, sets ERROR_INVALID_HANDLE and yields null.
std::shared_ptr<RegionObject> Rgn(HRGN h) {
  auto r = FindAs<RegionObject>(h, OBJ_REGION);
  if (!r) SetLastError(ERROR_INVALID_HANDLE);
  return r;
}

}  // namespace

// Keeps pixel row fy when its centre fy + 0.5 lies inside the polygons. Keeps column x when its
// centre lies between two crossings, which ceil(v - 0.5) computes per crossing. Example: crossings
// at 2.3 and 5.7 give ceil(1.8) = 2 and ceil(5.2) = 6. That selects pixels 2 to 5, whose centres
// 2.5 to 5.5 lie inside.
Region gdi::PolygonRegion(const std::vector<std::vector<PointD>>& polys, int mode, const RECT* bound) {
  // Only rows within the bound are scanned, so the work goes by what is
  // kept, however far the vertices lie.
  const double kFar = 1073741824.0;
  const double left = bound ? bound->left : -kFar, right = bound ? bound->right : kFar;
  const double top = bound ? bound->top : -kFar, bottom = bound ? bound->bottom : kFar;
  double minY = INFINITY, maxY = -INFINITY;
  for (const auto& p : polys)
    for (const PointD& q : p) {
      minY = std::min(minY, q.y);
      maxY = std::max(maxY, q.y);
    }
  Region out;
  // No vertices, all vertices on one row, or an empty bound gives the empty region.
  if (!(minY < maxY) || !(left < right) || !(top < bottom)) return out;
  // The raster backend scans within its clip: give it a surface-free one
  // by scanning here over the polygon's own rows.
  struct Edge { double ytop, ybot, x0, y0, slope; int dir; };
  std::vector<Edge> edges;
  for (const auto& poly : polys) {
    size_t n = poly.size();
    for (size_t i = 0; n >= 2 && i < n; ++i) {
      PointD a = poly[i], b = poly[(i + 1) % n];
      // Horizontal edges never cross a row centre. Summing the four coordinates turns any infinity
      // or NaN into a non-finite sum, so such edges are dropped.
      if (a.y == b.y || !std::isfinite(a.x + a.y + b.x + b.y)) continue;
      // The direction is recorded for the winding count before the ends are ordered top to bottom.
      int dir = b.y > a.y ? 1 : -1;
      if (b.y < a.y) std::swap(a, b);
      edges.push_back(Edge{a.y, b.y, a.x, a.y, (b.x - a.x) / (b.y - a.y), dir});
    }
  }
  // These are the first and end rows whose centres lie within the vertices' y span. They are
  // narrowed to the bound, so rows outside it are never visited.
  double lo = std::max(std::ceil(minY - 0.5), top), hi = std::min(std::ceil(maxY - 0.5), bottom);
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.ytop < b.ytop; });
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  std::vector<int> runs;
  size_t next = 0;
  for (double fy = lo; fy < hi; ++fy) {
    double yc = fy + 0.5;
    while (next < edges.size() && edges[next].ytop <= yc) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->ybot <= yc; }),
                 active.end());
    xs.clear();
    for (const Edge* e : active) xs.emplace_back(e->x0 + (yc - e->y0) * e->slope, e->dir);
    std::sort(xs.begin(), xs.end());
    runs.clear();
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // Walks the crossings left to right. The span after crossing i is inside when the running
      // direction sum is non-zero (WINDING) or after an odd number of crossings (any other mode).
      wind = mode == WINDING ? wind + xs[i].second : (wind ^ 1);
      if (!wind) continue;
      // Clamping to the bound before the int cast keeps far vertices from overflowing it.
      double a = std::clamp(std::ceil(xs[i].first - 0.5), left, right);
      double b = std::clamp(std::ceil(xs[i + 1].first - 0.5), left, right);
      if (a >= b) continue;
      int ia = static_cast<int>(a), ib = static_cast<int>(b);
      // Spans that meet after rounding are merged, so the runs stay disjoint.
      if (!runs.empty() && runs.back() >= ia) runs.back() = std::max(runs.back(), ib);
      else { runs.push_back(ia); runs.push_back(ib); }
    }
    // AppendRow drops rows with no runs and merges rows with equal runs, so a rectangle ends up as
    // a single band.
    out.AppendRow(static_cast<int>(fy), runs);
  }
  return out;
}

// Uses enough vertices that each chord sags about a quarter pixel: a chord spanning angle step on
// radius r sags r(1 - cos(step/2)). Example: r = 100 gives step = 2 acos(0.9975) ≈ 0.1415, so n =
// ceil(2π / 0.1415) = 45. n is kept between 8 and 2^20. Points run counter-clockwise on a y-down
// device.
std::vector<PointD> gdi::EllipsePoints(double cx, double cy, double rx, double ry) {
  double r = std::max(std::fabs(rx), std::fabs(ry));
  int n = 8;
  if (r > 0.25) {
    double step = 2 * std::acos(std::max(-1.0, 1 - 0.25 / r));
    n = std::clamp(static_cast<int>(std::ceil(2 * M_PI / step)), 8, 1 << 20);
  }
  std::vector<PointD> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    pts[static_cast<size_t>(i)] = PointD{cx + rx * std::cos(a), cy - ry * std::sin(a)};
  }
  return pts;
}

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(Region::FromRect(l, t, r, b)); }
HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  double cx = (static_cast<double>(l) + r) / 2, cy = (static_cast<double>(t) + b) / 2;
  return NewRegion(PolygonRegion({EllipsePoints(cx, cy, (static_cast<double>(r) - l) / 2,
                                                (static_cast<double>(b) - t) / 2)},
                                 ALTERNATE));
}
HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Each radius is half the given size, capped at half the rectangle. For example, w = 30 on a
  // 20-wide rectangle gives rx = 10.
  double rx = std::min<double>(std::abs(w), r - l) / 2, ry = std::min<double>(std::abs(h), b - t) / 2;
  std::vector<PointD> pts;
  auto corner = [&](double cx, double cy, double a0) {
    for (int i = 0; i <= 16; ++i) {
      double a = a0 + M_PI / 2 * i / 16;
      pts.push_back(PointD{cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
  };
  // Four 17-point quarter arcs, starting at the top-right corner and going counter-clockwise, form
  // one closed polygon. The straight sides are the edges that join consecutive arcs.
  corner(r - rx, t + ry, 0);
  corner(l + rx, t + ry, M_PI / 2);
  corner(l + rx, b - ry, M_PI);
  corner(r - rx, b - ry, 3 * M_PI / 2);
  return NewRegion(PolygonRegion({pts}, ALTERNATE));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) {
  if (!pts || count < 0) return 0;
  return CreatePolyPolygonRgn(pts, &count, 1, mode);
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int mode) {
  if (!pts || !counts || polys <= 0 || (mode != ALTERNATE && mode != WINDING)) return 0;
  std::vector<std::vector<PointD>> ps;
  size_t k = 0;
  for (int i = 0; i < polys; ++i) {
    if (counts[i] < 0) return 0;
    std::vector<PointD> p;
    // k keeps counting across polygons, so pts holds all polygons' points back to back.
    for (int j = 0; j < counts[i]; ++j, ++k) p.push_back(PointD{double(pts[k].x), double(pts[k].y)});
    ps.push_back(PixelCentrePolygon(p));  // the pixels Polygon fills
  }
  return NewRegion(PolygonRegion(ps, mode));
}

HRGN ExtCreateRegion(const XFORM* xf, DWORD size, const RGNDATA* data) {
  if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.dwSize < sizeof(RGNDATAHEADER) ||
      data->rdh.iType != RDH_RECTANGLES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Computed in 64 bits so that dwSize + nCount * sizeof(RECT) cannot wrap before it is compared
  // with size.
  uint64_t need = static_cast<uint64_t>(data->rdh.dwSize) + static_cast<uint64_t>(data->rdh.nCount) * sizeof(RECT);
  if (need > size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<RECT> rects(data->rdh.nCount);
  // The rectangles start dwSize bytes into data, so they are copied out rather than read in place.
  if (!rects.empty())
    std::memcpy(rects.data(), reinterpret_cast<const char*>(data) + data->rdh.dwSize, rects.size() * sizeof(RECT));
  // A non-identity transform can rotate or shear the rectangles. Each one becomes a four-point
  // polygon filled with WINDING, which unions overlaps; the identity keeps the exact rectangle
  // union.
  if (xf && (xf->eM11 != 1 || xf->eM22 != 1 || xf->eM12 != 0 || xf->eM21 != 0 || xf->eDx != 0 || xf->eDy != 0)) {
    std::vector<std::vector<PointD>> ps;
    auto tr = [&](double x, double y) {
      return PointD{x * xf->eM11 + y * xf->eM21 + xf->eDx, x * xf->eM12 + y * xf->eM22 + xf->eDy};
    };
    for (const RECT& r : rects)
      ps.push_back({tr(r.left, r.top), tr(r.right, r.top), tr(r.right, r.bottom), tr(r.left, r.bottom)});
    return NewRegion(PolygonRegion(ps, WINDING));
  }
  return NewRegion(Region::FromRects(rects));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = Rgn(dest), ra = Rgn(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // RGN_COPY never looks at b, so an invalid b is accepted in that mode only.
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return d->region.Kind();
  }
  auto rb = Rgn(b);
  if (!rb) return ERROR;
  // The result is assigned only after Combine finishes, so dest may be the same handle as a or b.
  d->region = Region::Combine(ra->region, rb->region, mode);
  return d->region.Kind();
}

BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  auto d = Rgn(rgn);
  if (!d) return FALSE;
  d->region = Region::FromRect(l, t, r, b);
  return TRUE;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  auto d = Rgn(rgn);
  if (!d) return ERROR;
  d->region.Offset(dx, dy);
  return d->region.Kind();
}

int GetRgnBox(HRGN rgn, RECT* out) {
  auto d = Rgn(rgn);
  if (!d || !out) return ERROR;
  *out = d->region.Box();
  return d->region.Kind();
}

// With out null, returns the needed size. With a size that is too small, returns 0. Otherwise
// writes a header (count, byte size, bounding box) followed by the rectangles from Rects, in band
// order.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* out) {
  auto d = Rgn(rgn);
  if (!d) return 0;
  std::vector<RECT> rects = d->region.Rects();
  uint64_t need = sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT);
  if (need > 0xFFFFFFFFu) return 0;
  if (!out) return static_cast<DWORD>(need);
  if (size < need) return 0;
  RGNDATAHEADER h{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
                  static_cast<DWORD>(rects.size() * sizeof(RECT)), d->region.Box()};
  std::memcpy(out, &h, sizeof h);
  if (!rects.empty()) std::memcpy(reinterpret_cast<char*>(out) + sizeof h, rects.data(), rects.size() * sizeof(RECT));
  return static_cast<DWORD>(need);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = Rgn(a), rb = Rgn(b);
  if (!ra || !rb) return ERROR;
  return ra->region == rb->region;
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  auto d = Rgn(rgn);
  return d && d->region.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  auto d = Rgn(rgn);
  // Tests for overlap by intersecting with the rectangle; FromRect orders reversed corners first.
  return d && rc && !Region::Combine(d->region, Region::FromRect(*rc), RGN_AND).Empty();
}

namespace {

// Region painting: the region is in the DC's device coordinates.
BOOL PaintRegionWith(HDC hdc, const Region& rgn, const Paint* paint, int rop2) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  // With no backend there is nothing to paint, and the call still succeeds.
  if (!dc->backend) return TRUE;
  Region r = rgn;
  // The region is shifted by the DC origin and cut to the effective clip here, so callers pass it
  // unclipped.
  r.Offset(dc->origin.x, dc->origin.y);
  r = Region::Combine(r, EffectiveClip(*dc), RGN_AND);
  // InvertRgn passes no paint, so a solid default is used. Under R2_NOT only the destination
  // matters.
  Paint black;
  black.kind = Paint::Kind::Solid;
  dc->backend->FillRegion(r, paint ? *paint : black, rop2);
  return TRUE;
}

}  // namespace

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  GDI_META(hdc, FillRgn(rgn, brush));
  auto dc = FindDc(hdc);
  auto r = Rgn(rgn);
  if (!dc || !r || !FindAs<BrushObject>(brush, OBJ_BRUSH)) return FALSE;
  Paint p = BrushPaint(*dc, brush);
  return PaintRegionWith(hdc, r->region, &p, R2_COPYPEN);
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  GDI_META(hdc, PaintRgn(gdi::emr::PAINTRGN, rgn));
  auto dc = FindDc(hdc);
  auto r = Rgn(rgn);
  if (!dc || !r) return FALSE;
  // Uses the DC's selected brush and its current ROP2, whereas FillRgn and FrameRgn pass
  // R2_COPYPEN.
  Paint p = BrushPaint(*dc, dc->st.brush);
  return PaintRegionWith(hdc, r->region, &p, dc->st.rop2);
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  GDI_META(hdc, PaintRgn(gdi::emr::INVERTRGN, rgn));
  auto r = Rgn(rgn);
  if (!r) return FALSE;
  return PaintRegionWith(hdc, r->region, nullptr, R2_NOT);
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
  GDI_META(hdc, FrameRgn(rgn, brush, w, h));
  auto dc = FindDc(hdc);
  auto r = Rgn(rgn);
  if (!dc || !r || !FindAs<BrushObject>(brush, OBJ_BRUSH) || w < 0 || h < 0) return FALSE;
  // The frame is the region less the region shrunk by w, h (the region
  // intersected with itself moved by +-w and +-h).
  Region inner = r->region;
  // Example with w = 2, h = 0: a pixel stays in inner only if the pixels 2 to its left and 2 to
  // its right are also in the region. For the run [0,10), inner is [2,8), so the frame is [0,2)
  // and [8,10).
  for (auto [dx, dy] : {std::pair{w, 0}, std::pair{-w, 0}, std::pair{0, h}, std::pair{0, -h}}) {
    Region moved = r->region;
    moved.Offset(dx, dy);
    inner = Region::Combine(inner, moved, RGN_AND);
  }
  Paint p = BrushPaint(*dc, brush);
  return PaintRegionWith(hdc, Region::Combine(r->region, inner, RGN_DIFF), &p, R2_COPYPEN);
}
