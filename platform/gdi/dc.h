// The DC front's state (internal to the layer).
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/objects.h"

namespace gdi {

struct Matrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  PointD Apply(double x, double y) const { return {x * m11 + y * m21 + dx, x * m12 + y * m22 + dy}; }
  // this, then o.
  Matrix Then(const Matrix& o) const {
    return {m11 * o.m11 + m12 * o.m21, m11 * o.m12 + m12 * o.m22,
            m21 * o.m11 + m22 * o.m21, m21 * o.m12 + m22 * o.m22,
            dx * o.m11 + dy * o.m21 + o.dx, dx * o.m12 + dy * o.m22 + o.dy};
  }
  double Det() const { return m11 * m22 - m12 * m21; }
  bool Invert(Matrix& out) const;
};

inline Matrix FromXform(const XFORM& x) { return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }

struct DcState {
  int mapMode = MM_TEXT;
  POINT wOrg{0, 0}, vOrg{0, 0};
  SIZE wExt{1, 1}, vExt{1, 1};
  int graphicsMode = GM_COMPATIBLE;
  Matrix world;
  COLORREF text = 0, bk = RGB(255, 255, 255);
  int bkMode = OPAQUE, rop2 = R2_COPYPEN, polyFill = ALTERNATE, stretch = BLACKONWHITE;
  int arcDir = AD_COUNTERCLOCKWISE;
  UINT textAlign = 0;
  POINT brushOrg{0, 0};
  float miter = 10.0f;
  PointD pos{0, 0};  // current position, logical
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  HPALETTE palette = 0;
  bool hasClip = false;
  Region clip;  // device
  bool hasMeta = false;
  Region meta;
  COLORREF dcBrush = RGB(255, 255, 255), dcPen = 0;
};

struct Figure {
  std::vector<PointD> pts;  // device, pixel positions
  bool closed = false;
};

struct DcObject : GdiObject {
  DcObject() : GdiObject(OBJ_MEMDC) {}
  ~DcObject() override;
  DcKind kind = DcKind::Memory;
  DeviceInfo info;
  DcState st;
  std::vector<DcState> saved;
  std::unique_ptr<Backend> backend;
  std::shared_ptr<SurfaceProvider> provider;
  std::shared_ptr<BitmapObject> bitmapObj;  // memory DCs: keeps the pixels alive
  POINT origin{0, 0};                         // surface DCs: client origin
  int64_t dashPhase = 0;
  bool pathOpen = false, pathDone = false;
  std::vector<Figure> path;
  uint32_t handle = 0;
};

std::shared_ptr<DcObject> FindDc(HDC hdc);
// Logical -> device (surface pixels, unrounded) and device -> logical.
Matrix DcToDevice(const DcObject& dc);
PointD ToDevice(const DcObject& dc, double x, double y);
// The region drawing is confined to, in surface pixels.
Region EffectiveClip(const DcObject& dc);
// SetMetaRgn's step: the clip region (within any meta region) becomes the
// meta region, and the clip is cleared.
void MoveClipToMeta(DcState& s);
// The DC's pen and brush as the backend takes them.
Paint BrushPaint(const DcObject& dc, HBRUSH brush);
int GetDeviceCapsOf(const DcObject& dc, int index);
// The fixed extents of a mapping mode on a device mm millimetres and dev
// pixels large (MM_TEXT and the metric modes; others are left alone).
void MapModeExtents(int mapMode, SIZE mm, SIZE dev, SIZE& wExt, SIZE& vExt);
void ApplyMapModeExtents(DcObject& dc);

// Drawing helpers shared by the drawing files.
void StrokeFigures(DcObject& dc, const std::vector<Figure>& figs);
void FillFigures(DcObject& dc, const std::vector<Figure>& figs, int fillMode);
// A figure lands in the open path or is drawn (filled first, then stroked).
void DrawFigures(DcObject& dc, const std::vector<Figure>& figs, bool fill, int fillMode);

}  // namespace gdi
