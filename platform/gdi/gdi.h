// The graphics calls the suite makes, by their Windows names (A forms).
//
// One DC front keeps the state and the pixel rules and hands device-space
// work to a backend (backend.h). Extras that Windows does not have live in
// namespace gdi (gdi_ext.h).
#pragma once

#include "platform/gdi/gdi_types.h"

// Device contexts.
HDC CreateCompatibleDC(HDC hdc);
// An information DC (DcKind::Info) answers questions such as GetDeviceCaps but draws nothing, and
// GetDcBackend gives null for it; CreateDCA's DC is the one to draw on.
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode);
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode);
// Printer DCs (through the print layer's hook, printer_hook.h): the next
// page takes the new settings. The DC, or 0 when refused.
HDC ResetDCA(HDC hdc, const void* devmode);
BOOL DeleteDC(HDC hdc);
// index is one of the GetDeviceCaps constants in gdi_types.h; for a DC made by CreateBackendDC the
// width, height, bpp and dpi answers come from the DeviceInfo given there.
int GetDeviceCaps(HDC hdc, int index);
// By the Windows contract SaveDC returns the new depth (above 0) or 0, and RestoreDC takes that
// depth or a negative count back from the top, so -1 restores the last save; a metafile play is
// held to kMetaMaxSaveDepth levels.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);

// Objects.
HGDIOBJ GetStockObject(int index);
// Under the Windows contract the result is the object of the same type that was selected before,
// so the caller can select it back before deleting its own; for a region the result is a
// complexity (NULLREGION, SIMPLEREGION, COMPLEXREGION) rather than a handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// A handle freed from the table in gdi_handles.cpp gets a new generation in its slot, so a stale
// copy of it finds nothing there rather than a newer object.
BOOL DeleteObject(HGDIOBJ obj);
// out receives the record of the object's kind: LOGPEN, EXTLOGPEN, LOGBRUSH, LOGFONTA, BITMAP or
// DIBSECTION. The last two hold a native pointer, so their sizes differ between 32- and 64-bit
// builds.
int GetObjectA(HGDIOBJ obj, int size, void* out);
DWORD GetObjectType(HGDIOBJ obj);
// type is an OBJ_ value such as OBJ_PEN or OBJ_FONT.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
BOOL UnrealizeObject(HGDIOBJ obj);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
// style packs line style, end cap, join and pen type, each under its own PS_ mask; user_style
// gives count dash and gap lengths when the line style is PS_USERSTYLE.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count,
                  const DWORD* user_style);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The bitmap is the brush's tile; a LOGBRUSH of a pattern style carries such a handle in lbHatch.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// packed_dib is a BITMAPINFO with its colour table followed by the pixel rows in one block; usage
// says whether that table holds RGBQUADs (DIB_RGB_COLORS) or palette indices (DIB_PAL_COLORS).
HBRUSH CreateDIBPatternBrushPt(const void* packed_dib, UINT usage);
HFONT CreateFontIndirectA(const LOGFONTA* lf);
// The LOGFONTA fields as separate arguments, in the same order.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strike_out, DWORD charset,
                  DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCSTR face);
// lp carries palNumEntries PALETTEENTRY records, which are read past the one entry the struct
// declares.
HPALETTE CreatePalette(const LOGPALETTE* lp);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL background);
UINT RealizePalette(HDC hdc);

// Bitmaps.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// On success *bits receives the address of the pixel rows, for the caller to read and write
// directly.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bih, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage);
// start and lines choose the scan lines; the result is the number of lines copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* bmi,
              UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* bmi, UINT usage);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);
BOOL GdiFlush();

// Attributes.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
// rop2 is an R2_ value from 1 to 16 combining pen and destination; with R2_XORPEN a second
// identical draw removes the first.
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetArcDirection(HDC hdc, int dir);
int GetArcDirection(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
// Pattern and hatch tiles are anchored at (x, y) in device pixels, so separate fills that share
// the origin line up.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC hdc, POINT* out);
BOOL SetMiterLimit(HDC hdc, FLOAT limit, FLOAT* old);
BOOL GetMiterLimit(HDC hdc, FLOAT* out);
// Sets the colour the stock DC_BRUSH draws with while selected; SetDCPenColor does the same for
// DC_PEN.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
COLORREF GetNearestColor(HDC hdc, COLORREF color);

// Coordinates.
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
// In the Windows mapping device = (logical - window origin) * viewport extent / window extent +
// viewport origin: with window extent 1000, viewport extent 100 and both origins 0, logical 500
// lands on device 50.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC hdc, POINT* out);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC hdc, POINT* out);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL GetWindowExtEx(HDC hdc, SIZE* out);
// Each extent is multiplied by its numerator and divided by its denominator: an extent of 300
// scaled by 2 over 3 becomes 200.
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, SIZE* old);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL GetViewportExtEx(HDC hdc, SIZE* out);
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, SIZE* old);
// Converts count points in place; DPtoLP applies the inverse mapping.
BOOL LPtoDP(HDC hdc, POINT* pts, int count);
BOOL DPtoLP(HDC hdc, POINT* pts, int count);
// In Windows GM_ADVANCED must be set before SetWorldTransform or ModifyWorldTransform is accepted.
int SetGraphicsMode(HDC hdc, int mode);
int GetGraphicsMode(HDC hdc);
BOOL SetWorldTransform(HDC hdc, const XFORM* xf);
BOOL GetWorldTransform(HDC hdc, XFORM* xf);
BOOL ModifyWorldTransform(HDC hdc, const XFORM* xf, DWORD mode);
// out applies a first, then b.
BOOL CombineTransform(XFORM* out, const XFORM* a, const XFORM* b);

// Clipping.
int SelectClipRgn(HDC hdc, HRGN rgn);
// mode is an RGN_ value joining rgn with the current clip; the result is ERROR, NULLREGION,
// SIMPLEREGION or COMPLEXREGION, like the other clip calls.
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
int GetClipBox(HDC hdc, RECT* out);
int GetClipRgn(HDC hdc, HRGN rgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rc);
// The meta region: SetMetaRgn makes the clip region (intersected with any
// meta region) the new meta region and clears the clip; drawing is then
// confined to meta region and clip region both. GetMetaRgn: 1 and a copy
// in rgn, 0 when there is none, -1 on error.
int SetMetaRgn(HDC hdc);
int GetMetaRgn(HDC hdc, HRGN rgn);

// Regions.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rc);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
// mode decides overlap: a point enclosed twice by the outline is outside with ALTERNATE and inside
// with WINDING.
HRGN CreatePolygonRgn(const POINT* pts, int count, int mode);
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int mode);
HRGN ExtCreateRegion(const XFORM* xf, DWORD size, const RGNDATA* data);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* out);
// out receives an RGNDATAHEADER followed by its rectangles; under the Windows contract a null out
// returns the size needed, so callers ask twice.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* out);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rc);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL PaintRgn(HDC hdc, HRGN rgn);
// w and h are the frame's horizontal and vertical thickness.
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL InvertRgn(HDC hdc, HRGN rgn);

// Paths.
BOOL BeginPath(HDC hdc);
BOOL EndPath(HDC hdc);
BOOL AbortPath(HDC hdc);
BOOL CloseFigure(HDC hdc);
BOOL FlattenPath(HDC hdc);
BOOL StrokePath(HDC hdc);
BOOL FillPath(HDC hdc);
BOOL StrokeAndFillPath(HDC hdc);
HRGN PathToRegion(HDC hdc);
BOOL SelectClipPath(HDC hdc, int mode);
// In Windows a count of 0 returns the number of points in the path, so the caller can size pts and
// types; each type is a PT_ value.
int GetPath(HDC hdc, POINT* pts, BYTE* types, int count);

// Drawing.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC hdc, POINT* out);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* pts, int count);
BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count);
BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polys);
BOOL Polygon(HDC hdc, const POINT* pts, int count);
BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys);
// count is 1 + 3n: a start point, then two control points and an end point per curve, so 7 points
// draw two curves.
BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count);
BOOL PolyBezierTo(HDC hdc, const POINT* pts, DWORD count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int w, int h);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// The ellipse fills the box l, t, r, b; the arc runs from where the ray from the centre through
// (xs, ys) meets it to where the ray through (xe, ye) does, in the SetArcDirection direction.
BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL AngleArc(HDC hdc, int x, int y, DWORD radius, FLOAT start, FLOAT sweep);
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rc);
// PolyDraw: PT_MOVETO, PT_LINETO and PT_BEZIERTO (in threes), each may
// carry PT_CLOSEFIGURE; bad types draw nothing and fail.
BOOL PolyDraw(HDC hdc, const POINT* pts, const BYTE* types, int count);
// Fills with the brush from (x, y): up to the colour (FLOODFILLBORDER) or
// over it (FLOODFILLSURFACE). Only DCs with pixels can fill.
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);
BOOL FloodFill(HDC hdc, int x, int y, COLORREF color);
// In Windows the result is the colour actually set, which can differ from color, or CLR_INVALID on
// failure; SetPixelV reports only success.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

// Blits.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
// rop is a ternary raster operation (SRCCOPY and the rest in gdi_types.h) combining the selected
// brush, the source and the destination.
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
// rop4 is MAKEROP4(fore, back): the foreground operation applies where the mask bit is 1, the
// background one where it is 0.
BOOL MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask,
             int mx, int my, DWORD rop4);
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw,
                    int sh, UINT transparent);
// SourceConstantAlpha scales the whole source, 255 leaving it as it is; AC_SRC_ALPHA also uses
// each source pixel's alpha, which in Windows is premultiplied.
BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend);
// The source rectangle onto the parallelogram pts[0] (its upper-left),
// pts[1] (upper-right), pts[2] (lower-left); where the optional 1-bit mask
// is 0 the destination stays.
BOOL PlgBlt(HDC dst, const POINT* pts, HDC src, int sx, int sy, int w, int h, HBITMAP mask, int mx,
            int my);
int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
// Draws at 1:1; start and lines say which scan lines bits holds, so a tall DIB can be sent in
// bands.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage);

// Text and fonts.
#include "platform/gdi/gdi_text.h"

// Printer documents (vector DCs).
#include "platform/gdi/gdi_doc.h"
