/*
 * Decides whether one paste record's image can put anything into the job's target, and supplies
 * the picture resolution and crop clip that this decision uses. RastCtl_ImageOverlaps answers 1
 * whenever it cannot decide, so only a record shown to lie outside gets 0.
 */
#include <algorithm>
#include <cmath>

#include "drawlib/bmp_files.h"
#include "drawlib/dib_ops.h"
#include "drawlib/meta_files.h"
#include "raster/job/plan_values.h"

long RastJob_ImageResolution(const RasterJob& job, const char* path, BITMAPINFOHEADER* header) {
  if (Bmp_ReadInfoHeader(path, header) != 0) return 0;
  // A picture without a resolution is taken at the target's: 1:1.
  return header->biXPelsPerMeter > 0 ? header->biXPelsPerMeter : static_cast<long>(job.resolution);
}

// The clip defaults to the whole picture. For crop flags 0 and 2 the crop's corners are ordered
// and then clamped, so crop 50,10,20,40 on a 100 x 30 picture gives 20,10 to 50,29.
void RastJob_RecordClip(const PasteRecord& record, const BITMAPINFOHEADER& header, long* x0, long* y0, long* x1,
                        long* y1) {
  const long w = header.biWidth, h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  long a = 0, b = 0, c = w - 1, d = h - 1;
  if (record.crop_flag == 0 || record.crop_flag == 2) {
    // By value: the record is packed, its fields unaligned.
    const long l = record.crop[0], t = record.crop[1], r = record.crop[2], u = record.crop[3];
    a = std::min(l, r);
    c = std::max(l, r);
    b = std::min(t, u);
    d = std::max(t, u);
  }
  *x0 = std::clamp(a, 0L, w - 1);
  *y0 = std::clamp(b, 0L, h - 1);
  *x1 = std::clamp(c, 0L, w - 1);
  *y1 = std::clamp(d, 0L, h - 1);
}

int RastCtl_ImageOverlaps(const RasterJob& job, const PasteRecord& record) {
  // A target without size, resolution or passes can rule nothing out.
  if (job.targetWidth == 0 || job.targetHeight == 0 || job.resolution == 0 || job.totalPasses == 0) return 1;
  const double q = job.resolution;
  PasteRecord r = record;
  PasteRecord_Terminate(&r);
  if (Meta_Check(r.path) == 0) {
    // The position is scaled by 0.00001 of the resolution and the factors by 0.001, so at 11811 an
    // x of 100000 gives left 11811. Rectangles that only touch at an edge count as overlapping.
    const long left = std::lround(q * r.x * 0.00001), bottom = std::lround(q * r.y * 0.00001);
    const long right = left + std::lround(q * r.x_factor * 0.001), top = bottom + std::lround(q * r.y_factor * 0.001);
    const long tl = job.originX, tb = job.originY;
    const long tr = tl + job.targetWidth, tt = tb + job.targetHeight;
    return left <= tr && right >= tl && bottom <= tt && top >= tb ? 1 : 0;
  }
  BITMAPINFOHEADER h{};
  // A header that cannot be read is no answer "outside": the stage reads
  // it again and fails the job in words, never leaves the image out unseen.
  const long res = RastJob_ImageResolution(job, r.path, &h);
  if (res <= 0) return 1;
  long x0, y0, x1, y1;
  RastJob_RecordClip(r, h, &x0, &y0, &x1, &y1);
  BITMAPINFOHEADER target{};
  target.biWidth = static_cast<LONG>(job.targetWidth);
  target.biHeight = static_cast<LONG>(job.targetHeight);
  // Here the position is added in picture pixels before scaling by q / res. A 0 from Dib_FitRect
  // is answered as an overlap, any other result as outside.
  const BmpPoint at{static_cast<int>(std::trunc((x0 * r.x_factor + r.x) * q / res - job.originX)),
                    static_cast<int>(std::trunc((y0 * r.y_factor + r.y) * q / res - job.originY))};
  const BmpPoint from{static_cast<int>(x0), static_cast<int>(y0)}, to{static_cast<int>(x1), static_cast<int>(y1)};
  BmpPoint origin{}, start{}, end{};
  return Dib_FitRect(&target, &at, &origin, &h, &from, &to, &start, &end, r.x_factor * q / res, r.y_factor * q / res,
                     0) == 0
             ? 1
             : 0;
}
