// How the front's calls reach an enhanced-metafile DC: each call the
// metafile keeps opens a MetaScope first, which finds the DC's recorder
// (only while metafile DCs exist, so other DCs pay one atomic load) and
// keeps calls made inside the call (Polygon through PolyPolygon) from
// being written twice. Internal to the layer.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_types.h"

namespace gdi {

class MetaRecorder;

extern std::atomic<int> g_metaDcCount;

class MetaScope {
 public:
  explicit MetaScope(HDC hdc) {
    if (g_metaDcCount.load(std::memory_order_relaxed) > 0) Enter(hdc);
  }
  ~MetaScope() {
    if (entered_) Leave();
  }
  MetaScope(const MetaScope&) = delete;
  MetaScope& operator=(const MetaScope&) = delete;
  MetaRecorder* rec = nullptr;

 private:
  void Enter(HDC hdc);
  void Leave();
  bool entered_ = false;
};

// The recorder's side of each call, in the call's own (logical) terms.
class MetaRecorder {
 public:
  void Points(DWORD type, const POINT* pts, size_t count);
  void PolyPoly(DWORD type, const POINT* pts, const DWORD* counts, size_t polys);
  void PolyPolyInt(DWORD type, const POINT* pts, const INT* counts, size_t polys);
  void Pair(DWORD type, int x, int y);
  void Value(DWORD type, DWORD value);
  void Box(DWORD type, int l, int t, int r, int b);
  void RoundRect(int l, int t, int r, int b, int w, int h);
  void ArcLike(DWORD type, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
  void AngleArc(int x, int y, DWORD radius, FLOAT start, FLOAT sweep);
  void Bare(DWORD type);
  void PathDraw(DWORD type);
  // Offsets are written as the origin they give (SETWINDOWORGEX, SETVIEWPORTORGEX).
  void OffsetOrg(DWORD setType, int dx, int dy);
  // RestoreDC's level, written relative to the current depth.
  void Restore(int level);
  void Scale(DWORD type, int xn, int xd, int yn, int yd);
  void World(const XFORM* xf);
  void ModifyWorld(const XFORM* xf, DWORD mode);
  void MiterLimit(FLOAT limit);
  void SetPixel(int x, int y, COLORREF color);
  void SelectObject(HGDIOBJ obj);
  void SelectPalette(HPALETTE pal);
  void ClipRgn(HRGN rgn, int mode);
  void FillRgn(HRGN rgn, HBRUSH brush);
  void FrameRgn(HRGN rgn, HBRUSH brush, int w, int h);
  void PaintRgn(DWORD type, HRGN rgn);
  void FillRect(const RECT* rc, HBRUSH brush);
  void Blit(HDC src, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop,
            bool stretch);
  // TransparentBlt and AlphaBlend: their records carry the transparent
  // colour or the blend function where a blit has its ROP.
  void BlendBlit(DWORD type, HDC src, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                 DWORD value);
  void MaskBlit(HDC src, int x, int y, int w, int h, int sx, int sy, HBITMAP mask, int mx, int my,
                DWORD rop4);
  void PolyDraw(const POINT* pts, const BYTE* types, int count);
  void FloodFill(int x, int y, COLORREF color, UINT type);
  void PlgBlit(HDC src, const POINT* pts, int sx, int sy, int w, int h, HBITMAP mask, int mx, int my);
  void FrameRect(const RECT* rc, HBRUSH brush);
  void InvertRect(const RECT* rc);
  void StretchDib(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop);
  void DibToDevice(int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines,
                   const void* bits, const BITMAPINFO* bmi, UINT usage);
  void Text(int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
            const INT* dx);
};

// The record of a state call by its name ("SetBkMode" -> EMR_SETBKMODE).
DWORD MetaRecordOf(const char* call);

// An object is about to go: metafile DCs that wrote it write its deletion.
void MetaObjectDeleted(HGDIOBJ obj);

}  // namespace gdi

// The first statement of a recorded call: `GDI_META(hdc, LineTo(x, y));`
#define GDI_META(hdc, call)                     \
  ::gdi::MetaScope gdi_meta_scope_(hdc);        \
  if (gdi_meta_scope_.rec) gdi_meta_scope_.rec->call
