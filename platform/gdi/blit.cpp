// Block transfers: the front maps both rectangles to device pixels and the
// backend moves the pixels under the ROP.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/dib_view.h"
#include "platform/kernel/errors.h"
#include "platform/gdi/meta_hook.h"

using namespace gdi;

namespace {

// Positions and extents handed to the backend stay within +-2^30, so that
// its sums (an origin plus an extent, a negative extent turned round) never
// leave int, whatever a caller or a damaged record asked for.
constexpr int64_t kCoordLimit = 1073741824;

// Rounds half up by flooring v + 0.5 and clamps before the cast, so 2.5 becomes 3, -2.5 becomes
// -2, and 5e12 becomes 2^30.
int RoundI(double v) {
  return static_cast<int>(std::clamp(std::floor(v + 0.5), -double{kCoordLimit}, double{kCoordLimit}));
}
int ClampI(int64_t v) { return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit)); }

// A logical rectangle (x, y, w, h) in device pixels, extents keep their sign.
void DeviceRect(const DcObject& dc, int x, int y, int w, int h, int& dx, int& dy, int& dw, int& dh) {
  // The far corner is formed in double so x + w cannot overflow int. Each extent is the difference
  // of the two rounded corners, so a mirrored mapping gives a negative extent. For example, x =
  // 10, w = 5 at scale 2 maps to 20 and 30, so dw = 10. The difference of two clamped corners can
  // reach 2^31, which ClampI brings back within bounds.
  PointD a = ToDevice(dc, x, y), b = ToDevice(dc, static_cast<double>(x) + w, static_cast<double>(y) + h);
  dx = RoundI(a.x);
  dy = RoundI(a.y);
  dw = ClampI(int64_t{RoundI(b.x)} - dx);
  dh = ClampI(int64_t{RoundI(b.y)} - dy);
}

// Shared path of every DC-to-DC transfer: FALSE for an unknown destination, TRUE without drawing
// when the destination has no backend. Otherwise it builds one BlitRequest from the destination's
// brush, stretch mode and colours. `extra` supplies the mask, transparency and alpha fields, and
// Transfer fills in the rest.
BOOL Transfer(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop,
              bool stretch, BlitRequest extra = {}) {
  auto dst = FindDc(hdst);
  if (!dst) return FALSE;
  if (!dst->backend) return TRUE;
  BlitRequest rq = extra;
  // The ternary raster operation index is bits 16..23 of the ROP code.
  rq.rop3 = static_cast<uint8_t>(rop >> 16);
  DeviceRect(*dst, x, y, w, h, rq.x, rq.y, rq.w, rq.h);
  Paint pat = BrushPaint(*dst, dst->st.brush);
  rq.pattern = &pat;
  rq.stretchMode = dst->st.stretch;
  rq.dstText = dst->st.text;
  rq.dstBk = dst->st.bk;
  // A ROP reads the source when some pair of truth-table entries whose indices differ only in bit
  // 1 disagree. Shifting by 2 lines those pairs up, and 0x33 keeps the entries with that bit
  // clear. SRCCOPY 0xCC gives (0x33 ^ 0xCC) & 0x33 = 0x33, so it needs a source. PATCOPY 0xF0
  // gives (0x3C ^ 0xF0) & 0x33 = 0, so it does not. Masks, alpha and colour keys always need one.
  bool needSrc = ((rq.rop3 >> 2) ^ rq.rop3) & 0x33 || extra.mask || extra.alphaBlend ||
                 extra.transparentColor != CLR_INVALID;
  std::shared_ptr<DcObject> src;
  if (needSrc) {
    src = FindDc(hsrc);
    // A missing source, or one without a pixel surface, fails the whole call only when the source
    // is actually read.
    if (!src || !src->backend || !src->backend->Pixels()) return FALSE;
    rq.src.surface = src->backend->Pixels();
    rq.src.textColor = src->st.text;
    rq.src.bkColor = src->st.bk;
    int ex, ey, ew, eh;
    // Without stretching, the source rectangle is mapped through the source DC using the
    // destination's logical extents.
    DeviceRect(*src, sx, sy, stretch ? sw : w, stretch ? sh : h, ex, ey, ew, eh);
    rq.sx = ex;
    rq.sy = ey;
    rq.sw = ew;
    rq.sh = eh;
    if (!stretch) {
      // An unscaled copy moves whole pixels: the source takes the
      // destination's size.
      rq.sw = rq.w;
      rq.sh = rq.h;
    }
  }
  // Pixels are limited to the destination's clip in surface coordinates.
  return dst->backend->Blit(rq, EffectiveClip(*dst)) ? TRUE : FALSE;
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  GDI_META(hdc, Blit(0, x, y, w, h, 0, 0, 0, 0, rop, false));
  uint8_t r = static_cast<uint8_t>(rop >> 16);
  // This early return uses the same source test as Transfer, so a PatBlt that would read a source
  // fails instead of reading handle 0.
  if (((r >> 2) ^ r) & 0x33) return FALSE;  // a source is needed
  return Transfer(hdc, x, y, w, h, 0, 0, 0, 0, 0, rop, false);
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  // The recorded source size equals the destination size, and no stretching is requested.
  GDI_META(dst, Blit(src, x, y, w, h, sx, sy, w, h, rop, false));
  return Transfer(dst, x, y, w, h, src, sx, sy, w, h, rop, false);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  GDI_META(dst, Blit(src, x, y, w, h, sx, sy, sw, sh, rop, true));
  return Transfer(dst, x, y, w, h, src, sx, sy, sw, sh, rop, true);
}

BOOL MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx, int my,
             DWORD rop4) {
  // With no mask, only the low 24 bits (the foreground ROP) are used, as a plain BitBlt.
  if (!mask) return BitBlt(dst, x, y, w, h, src, sx, sy, rop4 & 0xFFFFFF);
  GDI_META(dst, MaskBlit(src, x, y, w, h, sx, sy, mask, mx, my, rop4));
  const Surface* m = BitmapSurface(mask);
  // Only a 1-bit-per-pixel bitmap is accepted as a mask.
  if (!m || m->bpp != 1) return FALSE;
  BlitRequest extra;
  extra.mask = m;
  extra.mx = mx;
  extra.my = my;
  // The background ROP3 sits in the top byte of rop4, and the foreground ROP3 sits in bits 16..23
  // like any ROP code.
  extra.rop3Back = static_cast<uint8_t>(rop4 >> 24);
  return Transfer(dst, x, y, w, h, src, sx, sy, w, h, rop4 & 0x00FFFFFF, false, extra);
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT color) {
  // Negative extents are rejected before anything is recorded. Only the low 24 bits of the colour
  // key are kept, both in the record and in the request.
  if (w < 0 || h < 0 || sw < 0 || sh < 0) return FALSE;
  GDI_META(dst, BlendBlit(gdi::emr::TRANSPARENTBLT, src, x, y, w, h, sx, sy, sw, sh, color & 0xFFFFFF));
  BlitRequest extra;
  extra.transparentColor = color & 0xFFFFFF;
  return Transfer(dst, x, y, w, h, src, sx, sy, sw, sh, SRCCOPY, true, extra);
}

BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION bf) {
  if (w < 0 || h < 0 || sw < 0 || sh < 0 || bf.BlendOp != AC_SRC_OVER) return FALSE;
  DWORD packed = 0;
  // The four BLENDFUNCTION bytes are copied into one DWORD for the record. memcpy avoids reading
  // the struct through a DWORD pointer.
  std::memcpy(&packed, &bf, sizeof(packed));
  GDI_META(dst, BlendBlit(gdi::emr::ALPHABLEND, src, x, y, w, h, sx, sy, sw, sh, packed));
  BlitRequest extra;
  extra.alphaBlend = true;
  extra.constantAlpha = bf.SourceConstantAlpha;
  extra.sourceAlpha = (bf.AlphaFormat & AC_SRC_ALPHA) != 0;
  return Transfer(dst, x, y, w, h, src, sx, sy, sw, sh, SRCCOPY, true, extra);
}

// Returns 0 on failure, otherwise the height of the DIB view. When the DC has no backend, that
// height is returned without drawing.
int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  GDI_META(hdc, StretchDib(x, y, w, h, sx, sy, sw, sh, bits, bmi, usage, rop));
  auto dc = FindDc(hdc);
  if (!dc || !bits || !bmi) return 0;
  DibView v;
  if (!ViewDib(bmi, bits, usage, dc.get(), v)) return 0;
  if (!dc->backend) return v.surface.height;
  BlitRequest rq;
  rq.rop3 = static_cast<uint8_t>(rop >> 16);
  DeviceRect(*dc, x, y, w, h, rq.x, rq.y, rq.w, rq.h);
  Paint pat = BrushPaint(*dc, dc->st.brush);
  rq.pattern = &pat;
  rq.stretchMode = dc->st.stretch;
  rq.dstText = dc->st.text;
  rq.dstBk = dc->st.bk;
  rq.src.surface = &v.surface;
  rq.src.textColor = dc->st.text;
  rq.src.bkColor = dc->st.bk;
  // A bottom-up DIB's source y counts from its bottom row. The source
  // rectangle comes straight from the caller (or a metafile record), so it
  // is worked out in 64 bits and bounded like a device rectangle.
  const Surface& s = v.surface;
  rq.sx = ClampI(sx);
  rq.sw = ClampI(sw);
  rq.sh = ClampI(sh);
  // Example: for a bottom-up DIB 100 rows high with sy = 10 and sh = 20, the source rectangle
  // starts at row 100 - 10 - 20 = 70 from the top.
  if (bmi->bmiHeader.biHeight > 0)
    rq.sy = ClampI(int64_t{s.height} - sy - sh);
  else
    rq.sy = ClampI(sy);
  if (!dc->backend->Blit(rq, EffectiveClip(*dc))) return 0;
  return s.height;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
  GDI_META(hdc, DibToDevice(x, y, w, h, sx, sy, start, lines, bits, bmi, usage));
  auto dc = FindDc(hdc);
  // Widths and heights above INT_MAX are refused, so ClampI later sees only non-negative values.
  if (!dc || !bits || !bmi || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return 0;
  const BITMAPINFOHEADER& hd = bmi->bmiHeader;
  bool rle = hd.biCompression == BI_RLE4 || hd.biCompression == BI_RLE8;
  DibView v;
  // For RLE the view covers the whole image (no line limit is passed). For uncompressed DIBs it
  // holds only `lines` rows.
  if (!ViewDib(bmi, bits, usage, dc.get(), v, rle ? -1 : static_cast<int64_t>(lines))) return 0;
  if (!dc->backend) return static_cast<int>(lines);
  const Surface& s = v.surface;
  bool bottomUp = hd.biHeight > 0;
  int fullH = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
  // The given rows are scan lines start .. start + lines of the whole DIB.
  BlitRequest rq;
  // 0xCC is the SRCCOPY index, so no pattern is set. The copy is unscaled, and the source size
  // equals the destination size in device pixels.
  rq.rop3 = 0xCC;
  PointD p = ToDevice(*dc, x, y);
  rq.x = RoundI(p.x);
  rq.y = RoundI(p.y);
  rq.w = ClampI(w);
  rq.h = ClampI(h);
  rq.src.surface = &s;
  rq.src.textColor = dc->st.text;
  rq.src.bkColor = dc->st.bk;
  rq.dstText = dc->st.text;
  rq.dstBk = dc->st.bk;
  rq.sx = ClampI(sx);
  rq.sw = rq.w;
  rq.sh = rq.h;
  if (bottomUp) {
    // The view's top row in the whole image is fullH - start - s.height, because a bottom-up view
    // counts its rows from the bottom. Example: fullH = 100, start = 20, s.height = 30 puts the
    // view at rows 50..79. With sy = 25 and h = 10, top = 65, so rq.sy = 15 inside the view.
    int64_t top = static_cast<int64_t>(fullH) - sy - static_cast<int64_t>(h);  // row in the whole image
    int64_t firstRowOfView = rle ? 0 : static_cast<int64_t>(fullH) - start - s.height;
    rq.sy = ClampI(top - firstRowOfView);
  } else {
    // Top-down rows count from the top, so only the scan lines before `start` are subtracted. An
    // RLE view already starts at row 0.
    rq.sy = ClampI(static_cast<int64_t>(sy) - (rle ? 0 : start));
  }
  if (!dc->backend->Blit(rq, EffectiveClip(*dc))) return 0;
  // Returns the number of rows the view holds, never more than `lines` for uncompressed data.
  return static_cast<int>(rle ? static_cast<UINT>(s.height) : std::min<UINT>(lines, static_cast<UINT>(s.height)));
}
