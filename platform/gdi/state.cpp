// DC attributes and coordinate spaces.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/gdi/dc.h"
#include "platform/kernel/errors.h"
#include "platform/gdi/meta_hook.h"

using namespace gdi;

namespace {

// Runs f on the DC behind hdc, or returns fail for an unknown handle. The accessors below all go
// through this lookup.
template <typename T, typename F>
T WithDc(HDC hdc, T fail, F f) {
  auto dc = FindDc(hdc);
  if (!dc) return fail;
  return f(*dc);
}

// Rounds half up into LONG, saturating at the LONG limits; NaN gives 0. Example: -2.5 becomes -2
// and 2.5 becomes 3.
LONG RoundL(double v) {
  if (!(v == v)) return 0;
  v = std::floor(v + 0.5);
  if (v > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  if (v < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(v);
}

// MM_ISOTROPIC: one viewport extent shrinks so a logical unit is as wide
// as it is high on the device.
void FixIsotropic(DcObject& dc) {
  DcState& s = dc.st;
  // Zero extents would divide by zero below, so the function returns early for them and for any
  // mode other than isotropic.
  if (s.mapMode != MM_ISOTROPIC || !s.wExt.cx || !s.wExt.cy || !s.vExt.cx || !s.vExt.cy) return;
  double hs = GetDeviceCapsOf(dc, HORZSIZE), vs = GetDeviceCapsOf(dc, VERTSIZE);
  double hr = GetDeviceCapsOf(dc, HORZRES), vr = GetDeviceCapsOf(dc, VERTRES);
  // xdim and ydim are the device millimetres per logical unit: pixels per unit (vExt / wExt) times
  // millimetres per pixel. The larger one is scaled down. Example with equal mm per pixel: wExt
  // (100,100) and vExt (400,200) make xdim twice ydim, so vExt.cx becomes 400 / 2 = 200.
  double xdim = std::fabs(static_cast<double>(s.vExt.cx) * hs / (s.wExt.cx * hr));
  double ydim = std::fabs(static_cast<double>(s.vExt.cy) * vs / (s.wExt.cy * vr));
  if (xdim > ydim) {
    LONG v = RoundL(s.vExt.cx * ydim / xdim);
    // A result that rounds to 0 becomes one unit with the old sign, so the extent stays non-zero
    // and keeps any flip.
    s.vExt.cx = v ? v : (s.vExt.cx < 0 ? -1 : 1);
  } else if (ydim > xdim) {
    LONG v = RoundL(s.vExt.cy * xdim / ydim);
    s.vExt.cy = v ? v : (s.vExt.cy < 0 ? -1 : 1);
  }
}

// Extents can change only in these two modes; the extent setters below return TRUE without storing
// in any other mode.
bool Scalable(const DcState& s) { return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC; }

XFORM ToXform(const Matrix& m) {
  return {static_cast<FLOAT>(m.m11), static_cast<FLOAT>(m.m12), static_cast<FLOAT>(m.m21),
          static_cast<FLOAT>(m.m22), static_cast<FLOAT>(m.dx),  static_cast<FLOAT>(m.dy)};
}

}  // namespace

// The setter hands the call to GDI_META before any check. It then validates v and returns the old
// value, or 0 for an unknown DC or a rejected value. The getter returns 0 for an unknown DC.
#define ATTR(Set, Get, field, type, check)                                  \
  type Set(HDC hdc, type v) {                                               \
    GDI_META(hdc, Value(::gdi::MetaRecordOf(#Set), static_cast<DWORD>(v)));  \
    return WithDc<type>(hdc, 0, [&](DcObject& dc) -> type {                 \
      if (!(check)) { SetLastError(ERROR_INVALID_PARAMETER); return 0; }    \
      type old = static_cast<type>(dc.st.field);                            \
      dc.st.field = v;                                                      \
      return old;                                                           \
    });                                                                     \
  }                                                                         \
  type Get(HDC hdc) {                                                       \
    return WithDc<type>(hdc, 0, [](DcObject& dc) { return static_cast<type>(dc.st.field); }); \
  }

// Ranges rely on the constants' order; for example, SetROP2 takes R2_BLACK through R2_WHITE.
// SetTextAlign accepts any value.
ATTR(SetBkMode, GetBkMode, bkMode, int, v == TRANSPARENT || v == OPAQUE)
ATTR(SetROP2, GetROP2, rop2, int, v >= R2_BLACK && v <= R2_WHITE)
ATTR(SetPolyFillMode, GetPolyFillMode, polyFill, int, v == ALTERNATE || v == WINDING)
ATTR(SetStretchBltMode, GetStretchBltMode, stretch, int, v >= BLACKONWHITE && v <= HALFTONE)
ATTR(SetArcDirection, GetArcDirection, arcDir, int, v == AD_COUNTERCLOCKWISE || v == AD_CLOCKWISE)
ATTR(SetTextAlign, GetTextAlign, textAlign, UINT, true)
#undef ATTR

COLORREF SetTextColor(HDC hdc, COLORREF c) {
  GDI_META(hdc, Value(gdi::emr::SETTEXTCOLOR, c));
  // Stores only the low 24 bits, so the top byte is always cleared. Returns the previous colour,
  // or CLR_INVALID for an unknown DC.
  return WithDc<COLORREF>(hdc, CLR_INVALID, [&](DcObject& dc) {
    COLORREF o = dc.st.text;
    dc.st.text = c & 0xFFFFFF;
    return o;
  });
}
COLORREF GetTextColor(HDC hdc) {
  return WithDc<COLORREF>(hdc, CLR_INVALID, [](DcObject& dc) { return dc.st.text; });
}
COLORREF SetBkColor(HDC hdc, COLORREF c) {
  GDI_META(hdc, Value(gdi::emr::SETBKCOLOR, c));
  return WithDc<COLORREF>(hdc, CLR_INVALID, [&](DcObject& dc) {
    COLORREF o = dc.st.bk;
    dc.st.bk = c & 0xFFFFFF;
    return o;
  });
}
COLORREF GetBkColor(HDC hdc) {
  return WithDc<COLORREF>(hdc, CLR_INVALID, [](DcObject& dc) { return dc.st.bk; });
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) {
  return WithDc<COLORREF>(hdc, CLR_INVALID, [&](DcObject& dc) {
    COLORREF o = dc.st.dcBrush;
    dc.st.dcBrush = c & 0xFFFFFF;
    return o;
  });
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c) {
  return WithDc<COLORREF>(hdc, CLR_INVALID, [&](DcObject& dc) {
    COLORREF o = dc.st.dcPen;
    dc.st.dcPen = c & 0xFFFFFF;
    return o;
  });
}
// Converts to the surface's stored pixel form and back, so the result is what a pixel of that
// colour reads as. Without a pixel surface, it is the colour masked to 24 bits.
COLORREF GetNearestColor(HDC hdc, COLORREF c) {
  return WithDc<COLORREF>(hdc, CLR_INVALID, [&](DcObject& dc) {
    const Surface* s = dc.backend ? dc.backend->Pixels() : nullptr;
    if (!s) return c & 0xFFFFFF;
    return StoredToColor(*s, ColorToStored(*s, c));
  });
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
  GDI_META(hdc, Pair(gdi::emr::SETBRUSHORGEX, x, y));
  return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {
    if (old) *old = dc.st.brushOrg;
    dc.st.brushOrg = POINT{x, y};
    return TRUE;
  });
}
BOOL GetBrushOrgEx(HDC hdc, POINT* out) {
  return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {
    if (out) *out = dc.st.brushOrg;
    return TRUE;
  });
}
BOOL SetMiterLimit(HDC hdc, FLOAT limit, FLOAT* old) {
  GDI_META(hdc, MiterLimit(limit));
  return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {
    // The negated comparison also rejects NaN. A rejected limit leaves *old unwritten.
    if (!(limit >= 1.0f)) return FALSE;
    if (old) *old = dc.st.miter;
    dc.st.miter = limit;
    return TRUE;
  });
}
BOOL GetMiterLimit(HDC hdc, FLOAT* out) {
  return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {
    if (out) *out = dc.st.miter;
    return TRUE;
  });
}

int SetMapMode(HDC hdc, int mode) {
  GDI_META(hdc, Value(gdi::emr::SETMAPMODE, static_cast<DWORD>(mode)));
  return WithDc<int>(hdc, 0, [&](DcObject& dc) {
    // Out-of-range modes return 0 and change nothing.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc.st.mapMode;
    dc.st.mapMode = mode;
    // Entering MM_ISOTROPIC from a fixed mode first loads MM_LOMETRIC extents, then relabels the
    // mode. From MM_ISOTROPIC or MM_ANISOTROPIC, ApplyMapModeExtents runs for the new mode
    // directly.
    if (mode == MM_ISOTROPIC && old != MM_ISOTROPIC && old != MM_ANISOTROPIC) {
      // Starts from the metric units, as GDI does.
      dc.st.mapMode = MM_LOMETRIC;
      ApplyMapModeExtents(dc);
      dc.st.mapMode = MM_ISOTROPIC;
    } else {
      ApplyMapModeExtents(dc);
    }
    return old;
  });
}
int GetMapMode(HDC hdc) { return WithDc<int>(hdc, 0, [](DcObject& dc) { return dc.st.mapMode; }); }

// Set and Offset store old before changing the origin. Offset adds in double and rounds through
// RoundL, so a sum past the LONG range saturates instead of wrapping.
#define ORG_CALLS(SetN, GetN, OffN, field)                                  \
  BOOL SetN(HDC hdc, int x, int y, POINT* old) {                            \
    GDI_META(hdc, Pair(::gdi::MetaRecordOf(#SetN), x, y));                  \
    return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {                     \
      if (old) *old = dc.st.field;                                          \
      dc.st.field = POINT{x, y};                                            \
      return TRUE;                                                          \
    });                                                                     \
  }                                                                         \
  BOOL GetN(HDC hdc, POINT* out) {                                          \
    return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {                     \
      if (out) *out = dc.st.field;                                          \
      return TRUE;                                                          \
    });                                                                     \
  }                                                                         \
  BOOL OffN(HDC hdc, int dx, int dy, POINT* old) {                          \
    GDI_META(hdc, OffsetOrg(::gdi::MetaRecordOf(#OffN), dx, dy));           \
    return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {                     \
      if (old) *old = dc.st.field;                                          \
      dc.st.field.x = RoundL(static_cast<double>(dc.st.field.x) + dx);      \
      dc.st.field.y = RoundL(static_cast<double>(dc.st.field.y) + dy);      \
      return TRUE;                                                          \
    });                                                                     \
  }
ORG_CALLS(SetWindowOrgEx, GetWindowOrgEx, OffsetWindowOrgEx, wOrg)
ORG_CALLS(SetViewportOrgEx, GetViewportOrgEx, OffsetViewportOrgEx, vOrg)
#undef ORG_CALLS

#define EXT_CALLS(SetN, GetN, ScaleN, field)                                \
  BOOL SetN(HDC hdc, int x, int y, SIZE* old) {                             \
    GDI_META(hdc, Pair(::gdi::MetaRecordOf(#SetN), x, y));                  \
    return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {                     \
      if (old) *old = dc.st.field;                                          \
      if (!Scalable(dc.st)) return TRUE;                                    \
      if (x == 0 || y == 0) return FALSE;                                   \
      dc.st.field = SIZE{x, y};                                             \
      FixIsotropic(dc);                                                     \
      return TRUE;                                                          \
    });                                                                     \
  }                                                                         \
  BOOL GetN(HDC hdc, SIZE* out) {                                           \
    return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {                     \
      if (out) *out = dc.st.field;                                          \
      return TRUE;                                                          \
    });                                                                     \
  }                                                                         \
  BOOL ScaleN(HDC hdc, int xn, int xd, int yn, int yd, SIZE* old) {         \
    GDI_META(hdc, Scale(::gdi::MetaRecordOf(#ScaleN), xn, xd, yn, yd));     \
    return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {                     \
      if (old) *old = dc.st.field;                                          \
      if (!Scalable(dc.st)) return TRUE;                                    \
      if (!xn || !xd || !yn || !yd) return FALSE;                           \
      LONG x = static_cast<LONG>(static_cast<int64_t>(dc.st.field.cx) * xn / xd); \
      LONG y = static_cast<LONG>(static_cast<int64_t>(dc.st.field.cy) * yn / yd); \
      if (!x || !y) return FALSE;                                           \
      dc.st.field = SIZE{x, y};                                             \
      FixIsotropic(dc);                                                     \
      return TRUE;                                                          \
    });                                                                     \
  }
EXT_CALLS(SetWindowExtEx, GetWindowExtEx, ScaleWindowExtEx, wExt)
EXT_CALLS(SetViewportExtEx, GetViewportExtEx, ScaleViewportExtEx, vExt)
#undef EXT_CALLS

BOOL LPtoDP(HDC hdc, POINT* pts, int count) {
  return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {
    // A count of 0 accepts a null pts. Each mapped coordinate is rounded half up with saturation.
    if (count < 0 || (count && !pts)) return FALSE;
    Matrix m = DcToDevice(dc);
    for (int i = 0; i < count; ++i) {
      PointD p = m.Apply(pts[i].x, pts[i].y);
      pts[i] = POINT{RoundL(p.x), RoundL(p.y)};
    }
    return TRUE;
  });
}

BOOL DPtoLP(HDC hdc, POINT* pts, int count) {
  return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {
    if (count < 0 || (count && !pts)) return FALSE;
    Matrix inv;
    // A transform with no inverse fails before the loop, leaving pts unchanged.
    if (!DcToDevice(dc).Invert(inv)) return FALSE;
    for (int i = 0; i < count; ++i) {
      PointD p = inv.Apply(pts[i].x, pts[i].y);
      pts[i] = POINT{RoundL(p.x), RoundL(p.y)};
    }
    return TRUE;
  });
}

int SetGraphicsMode(HDC hdc, int mode) {
  return WithDc<int>(hdc, 0, [&](DcObject& dc) {
    // Unknown modes return 0 without change.
    if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
    int old = dc.st.graphicsMode;
    if (mode == GM_COMPATIBLE) {
      // Going back needs the identity, as in GDI.
      const Matrix& w = dc.st.world;
      // The comparison is exact, so any world transform other than the identity blocks the switch,
      // and the call returns 0.
      if (w.m11 != 1 || w.m12 != 0 || w.m21 != 0 || w.m22 != 1 || w.dx != 0 || w.dy != 0) return 0;
    }
    dc.st.graphicsMode = mode;
    return old;
  });
}
int GetGraphicsMode(HDC hdc) {
  return WithDc<int>(hdc, 0, [](DcObject& dc) { return dc.st.graphicsMode; });
}

BOOL SetWorldTransform(HDC hdc, const XFORM* xf) {
  GDI_META(hdc, World(xf));
  return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {
    if (!xf || dc.st.graphicsMode != GM_ADVANCED) return FALSE;
    Matrix m = FromXform(*xf), inv;
    // Only invertible matrices are stored, and only in GM_ADVANCED. A failure leaves the previous
    // transform in place.
    if (!m.Invert(inv)) return FALSE;
    dc.st.world = m;
    return TRUE;
  });
}
BOOL GetWorldTransform(HDC hdc, XFORM* xf) {
  return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {
    if (!xf) return FALSE;
    *xf = ToXform(dc.st.world);
    return TRUE;
  });
}
BOOL ModifyWorldTransform(HDC hdc, const XFORM* xf, DWORD mode) {
  GDI_META(hdc, ModifyWorld(xf, mode));
  return WithDc<BOOL>(hdc, FALSE, [&](DcObject& dc) {
    if (dc.st.graphicsMode != GM_ADVANCED) return FALSE;
    Matrix m;
    if (mode == MWT_IDENTITY) {
      dc.st.world = m;
      return TRUE;
    }
    if (!xf) return FALSE;
    Matrix x = FromXform(*xf), inv;
    // MWT_LEFTMULTIPLY forms x.Then(world) and MWT_RIGHTMULTIPLY forms world.Then(x). MWT_IDENTITY
    // needs no xf, and any other mode fails. A singular product is rejected like in
    // SetWorldTransform.
    if (mode == MWT_LEFTMULTIPLY) m = x.Then(dc.st.world);
    else if (mode == MWT_RIGHTMULTIPLY) m = dc.st.world.Then(x);
    else return FALSE;
    if (!m.Invert(inv)) return FALSE;
    dc.st.world = m;
    return TRUE;
  });
}
// Forms a.Then(b) with no invertibility check, unlike the world-transform setters.
BOOL CombineTransform(XFORM* out, const XFORM* a, const XFORM* b) {
  if (!out || !a || !b) return FALSE;
  *out = ToXform(FromXform(*a).Then(FromXform(*b)));
  return TRUE;
}
