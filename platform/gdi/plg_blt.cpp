// PlgBlt: each destination pixel whose centre falls in the parallelogram
// takes the source pixel it maps back to. The front samples the source
// into a picture of the parallelogram's box (same depth and colour table,
// so the backend's conversion rules apply) and hands the backend one
// SRCCOPY blit clipped to the covered pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/meta_hook.h"

using namespace gdi;

BOOL PlgBlt(HDC hdst, const POINT* pts, HDC hsrc, int sx, int sy, int w, int h, HBITMAP mask, int mx, int my) {
  if (!pts || w <= 0 || h <= 0) return FALSE;
  GDI_META(hdst, PlgBlit(hsrc, pts, sx, sy, w, h, mask, mx, my));
  auto dst = FindDc(hdst);
  auto src = FindDc(hsrc);
  if (!dst || !src || !src->backend || !src->backend->Pixels()) return FALSE;
  const Surface& ss = *src->backend->Pixels();
  const Surface* ms = mask ? BitmapSurface(mask) : nullptr;
  if (mask && (!ms || ms->bpp != 1)) return FALSE;
  if (!dst->backend) return TRUE;
  // Source rectangle in the source's pixels (its transform is taken as a
  // scale and offset).
  PointD s0 = ToDevice(*src, sx, sy), s1 = ToDevice(*src, double(sx) + w, double(sy) + h);
  double su0 = std::min(s0.x, s1.x), sv0 = std::min(s0.y, s1.y);
  double sw = std::fabs(s1.x - s0.x), sh = std::fabs(s1.y - s0.y);
  if (!(sw >= 1) || !(sh >= 1)) return TRUE;
  // Parallelogram in device space: p0 + a * s + b * t, s and t in [0, 1).
  PointD p0 = ToDevice(*dst, pts[0].x, pts[0].y), p1 = ToDevice(*dst, pts[1].x, pts[1].y),
         p2 = ToDevice(*dst, pts[2].x, pts[2].y);
  PointD a{p1.x - p0.x, p1.y - p0.y}, b{p2.x - p0.x, p2.y - p0.y};
  double det = a.x * b.y - a.y * b.x;
  if (!(std::fabs(det) > 1e-9) || !std::isfinite(det)) return TRUE;
  Region clip = EffectiveClip(*dst);
  if (clip.Empty()) return TRUE;
  RECT cb = clip.Box();
  double xs[4] = {p0.x, p1.x, p2.x, p1.x + b.x}, ys[4] = {p0.y, p1.y, p2.y, p1.y + b.y};
  double bl = std::max<double>(std::floor(*std::min_element(xs, xs + 4)), cb.left);
  double bt = std::max<double>(std::floor(*std::min_element(ys, ys + 4)), cb.top);
  double br = std::min<double>(std::ceil(*std::max_element(xs, xs + 4)), cb.right);
  double bb = std::min<double>(std::ceil(*std::max_element(ys, ys + 4)), cb.bottom);
  if (!(bl < br) || !(bt < bb)) return TRUE;
  int X0 = static_cast<int>(bl), Y0 = static_cast<int>(bt);
  int bw = static_cast<int>(br - bl), bh = static_cast<int>(bb - bt);

  Surface pic;
  pic.width = bw;
  pic.height = bh;
  pic.bpp = ss.bpp;
  pic.hasTable = ss.hasTable;
  pic.table = ss.table;
  pic.topDown = true;
  pic.stride = static_cast<size_t>(DibRowBytes(bw, ss.bpp));
  if (!pic.stride) return FALSE;
  std::vector<uint8_t> bits(pic.stride * static_cast<size_t>(bh), 0);
  pic.bits = bits.data();
  std::vector<RECT> covered;
  for (int y = 0; y < bh; ++y) {
    int runStart = -1;
    for (int x = 0; x <= bw; ++x) {
      bool in = false;
      if (x < bw) {
        double qx = X0 + x + 0.5 - p0.x, qy = Y0 + y + 0.5 - p0.y;
        double s = (qx * b.y - qy * b.x) / det, t = (a.x * qy - a.y * qx) / det;
        if (s >= 0 && s < 1 && t >= 0 && t < 1) {
          int u = static_cast<int>(std::floor(su0 + s * sw)), v = static_cast<int>(std::floor(sv0 + t * sh));
          int su = static_cast<int>(s * sw), sv = static_cast<int>(t * sh);  // within the rectangle
          bool masked = false;
          if (ms) {
            int64_t mu = int64_t{mx} + su, mv = int64_t{my} + sv;
            masked = mu < 0 || mv < 0 || mu >= ms->width || mv >= ms->height ||
                     !GetStored(*ms, static_cast<int>(mu), static_cast<int>(mv));
          }
          if (!masked && u >= 0 && v >= 0 && u < ss.width && v < ss.height) {
            SetStored(pic, x, y, GetStored(ss, u, v));
            in = true;
          }
        }
      }
      if (in && runStart < 0) runStart = x;
      if (!in && runStart >= 0) {
        covered.push_back(RECT{X0 + runStart, Y0 + y, X0 + x, Y0 + y + 1});
        runStart = -1;
      }
    }
  }
  if (covered.empty()) return TRUE;
  BlitRequest rq;
  rq.x = X0;
  rq.y = Y0;
  rq.w = bw;
  rq.h = bh;
  rq.src.surface = &pic;
  rq.src.textColor = src->st.text;
  rq.src.bkColor = src->st.bk;
  rq.sx = 0;
  rq.sy = 0;
  rq.sw = bw;
  rq.sh = bh;
  rq.rop3 = 0xCC;
  rq.stretchMode = dst->st.stretch;
  rq.dstText = dst->st.text;
  rq.dstBk = dst->st.bk;
  return dst->backend->Blit(rq, Region::Combine(clip, Region::FromRects(covered), RGN_AND)) ? TRUE : FALSE;
}
