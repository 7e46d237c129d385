// The clip region of a DC (kept in device coordinates of the DC).
#include <algorithm>
#include <cmath>

#include "platform/gdi/dc.h"
#include "platform/kernel/errors.h"
#include "platform/gdi/meta_hook.h"

using namespace gdi;

namespace {

// The surface rectangle in the DC's own device coordinates: the DC origin is subtracted, so the
// surface pixel at the origin becomes (0, 0). Without a backend, the size comes from the device
// info.
Region DeviceBounds(const DcObject& dc) {
  int w = dc.backend ? dc.backend->Width() : dc.info.width;
  int h = dc.backend ? dc.backend->Height() : dc.info.height;
  return Region::FromRect(-static_cast<int64_t>(dc.origin.x), -static_cast<int64_t>(dc.origin.y),
                          static_cast<int64_t>(w) - dc.origin.x, static_cast<int64_t>(h) - dc.origin.y);
}

// The clip as it stands: the whole device when none is set.
Region CurrentClip(const DcObject& dc) { return dc.st.hasClip ? dc.st.clip : DeviceBounds(dc); }

// Unlike EffectiveClip, this stays in the DC's coordinates (no origin shift) and ignores the
// provider's visible region. Callers use its Kind and Box as results.
Region VisibleClip(const DcObject& dc) {
  Region r = Region::Combine(CurrentClip(dc), DeviceBounds(dc), RGN_AND);
  if (dc.st.hasMeta) r = Region::Combine(r, dc.st.meta, RGN_AND);
  return r;
}

// NaN (v != v) becomes 0. Rounds half up and clamps to ±4e18 so the cast stays inside int64.
int64_t R64(double v) {
  if (!(v == v)) return 0;
  return static_cast<int64_t>(std::clamp(std::floor(v + 0.5), -4e18, 4e18));
}

Region LogicalRect(const DcObject& dc, int l, int t, int r, int b) {
  Matrix m = DcToDevice(dc);
  // Both corners are mapped and then sorted, so a flipped y axis (as in the metric map modes)
  // still gives a proper rectangle.
  PointD a = m.Apply(l, t), c = m.Apply(r, b);
  return Region::FromRect(R64(std::min(a.x, c.x)), R64(std::min(a.y, c.y)), R64(std::max(a.x, c.x)),
                          R64(std::max(a.y, c.y)));
}

// GetClipRgn and GetMetaRgn: 1 and a copy in rgn, 0 when the DC has none,
// -1 on error.
int CopyDcRegion(HDC hdc, HRGN rgn, bool DcState::*has, Region DcState::*region) {
  auto dc = FindDc(hdc);
  auto r = FindAs<RegionObject>(rgn, OBJ_REGION);
  if (!dc || !r) return -1;
  // The member pointers let one routine serve both the clip and the meta region.
  if (!(dc->st.*has)) return 0;
  r->region = dc->st.*region;
  return 1;
}

}  // namespace

namespace gdi {
// RGN_COPY with a null region removes the clip. Every other mode needs a region and combines it
// with CurrentClip, so the first AND against an unset clip intersects with the whole device. The
// result is the Kind of the visible clip, not of the stored clip.
int SetClip(DcObject& dc, const Region* rgn, int mode) {
  if (mode == RGN_COPY) {
    if (!rgn) {
      dc.st.hasClip = false;
      dc.st.clip = Region();
    } else {
      dc.st.hasClip = true;
      dc.st.clip = *rgn;
    }
  } else {
    if (!rgn) return ERROR;
    dc.st.clip = Region::Combine(CurrentClip(dc), *rgn, mode);
    dc.st.hasClip = true;
  }
  return VisibleClip(dc).Kind();
}

void MoveClipToMeta(DcState& s) {
  if (!s.hasClip) return;
  // The clip is folded into the meta region by intersection and then cleared, so later clip calls
  // restrict further within it.
  s.meta = s.hasMeta ? Region::Combine(s.meta, s.clip, RGN_AND) : s.clip;
  s.hasMeta = true;
  s.hasClip = false;
  s.clip = Region();
}
}  // namespace gdi

int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  GDI_META(hdc, ClipRgn(rgn, mode));
  auto dc = FindDc(hdc);
  // The mode must lie in the contiguous range RGN_AND..RGN_COPY.
  if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (!rgn) return SetClip(*dc, nullptr, mode);
  auto r = FindAs<RegionObject>(rgn, OBJ_REGION);
  if (!r) return ERROR;
  // The DC keeps its own copy, so later edits to the HRGN do not change its clip.
  Region copy = r->region;
  return SetClip(*dc, &copy, mode);
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  GDI_META(hdc, Box(gdi::emr::INTERSECTCLIPRECT, l, t, r, b));
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  // Clip rectangles are converted to the device coordinates in which the clip is stored.
  Region rc = LogicalRect(*dc, l, t, r, b);
  return SetClip(*dc, &rc, RGN_AND);
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  GDI_META(hdc, Box(gdi::emr::EXCLUDECLIPRECT, l, t, r, b));
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  Region rc = LogicalRect(*dc, l, t, r, b);
  return SetClip(*dc, &rc, RGN_DIFF);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  GDI_META(hdc, Pair(gdi::emr::OFFSETCLIPRGN, dx, dy));
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  if (dc->st.hasClip) {
    Matrix m = DcToDevice(*dc);
    // The logical offset is scaled by the diagonal terms only. Under a y-flipping map mode, m22 is
    // negative, so a positive dy moves the clip up.
    dc->st.clip.Offset(R64(dx * m.m11), R64(dy * m.m22));
  }
  return VisibleClip(*dc).Kind();
}

int GetClipBox(HDC hdc, RECT* out) {
  auto dc = FindDc(hdc);
  if (!dc || !out) return ERROR;
  Region v = VisibleClip(*dc);
  RECT b = v.Box();
  Matrix inv;
  // Fails when the mapping cannot be inverted, for example with a zero scale. The box is mapped
  // back to logical units, sorted, and rounded into LONG.
  if (!DcToDevice(*dc).Invert(inv)) return ERROR;
  PointD a = inv.Apply(b.left, b.top), c = inv.Apply(b.right, b.bottom);
  auto rl = [](double d) { return static_cast<LONG>(std::clamp(std::floor(d + 0.5), -2147483648.0, 2147483647.0)); };
  *out = RECT{rl(std::min(a.x, c.x)), rl(std::min(a.y, c.y)), rl(std::max(a.x, c.x)), rl(std::max(a.y, c.y))};
  return v.Kind();
}

int GetClipRgn(HDC hdc, HRGN rgn) { return CopyDcRegion(hdc, rgn, &DcState::hasClip, &DcState::clip); }

BOOL PtVisible(HDC hdc, int x, int y) {
  auto dc = FindDc(hdc);
  // An unknown DC yields -1, which is non-zero as a BOOL.
  if (!dc) return -1;
  PointD p = DcToDevice(*dc).Apply(x, y);
  return VisibleClip(*dc).Contains(static_cast<int>(R64(p.x)), static_cast<int>(R64(p.y)));
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
  auto dc = FindDc(hdc);
  if (!dc || !rc) return FALSE;
  // The rectangle is visible when any of it remains after intersecting with the visible clip.
  return !Region::Combine(VisibleClip(*dc), LogicalRect(*dc, rc->left, rc->top, rc->right, rc->bottom), RGN_AND).Empty();
}

int SetMetaRgn(HDC hdc) {
  GDI_META(hdc, Bare(gdi::emr::SETMETARGN));
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  MoveClipToMeta(dc->st);
  return VisibleClip(*dc).Kind();
}

int GetMetaRgn(HDC hdc, HRGN rgn) { return CopyDcRegion(hdc, rgn, &DcState::hasMeta, &DcState::meta); }
