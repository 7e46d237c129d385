// The target's resolution and its extent on the sheet.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawlib/bmp_files.h"
#include "drawlib/meta_files.h"
#include "raster/job/plan_values.h"
#include "raster/plan/colour_mode.h"
#include "raster/plan/plan.h"
#include "raster/plan/plan_trace.h"
#include "toolframe/geometry/plane.h"

namespace {

constexpr long kOutlineTextResolution = 11811;  // 300 dpi
constexpr long kMetafileResolution = 14173;     // 360 dpi

long Round(double v) { return static_cast<long>(Math_RoundHalfAway(v)); }

// The sheet's clip is taken only for sheet version 300 with clip kind 0 or 2.
bool SheetClips(const RasterJob& job) {
  const int kind = RastJob_ClipKind(job);
  return RastJob_SheetVersion(job) == 300 && (kind == 0 || kind == 2);
}

// A rectangle with y upwards, corners inclusive; empty until something is
// added (then left 0, top -1, right -1, bottom 0).
struct Box {
  long left = 999999, bottom = 999999, right = -999999, top = -999999;
  void Add(long l, long b, long r, long t) {
    left = std::min(left, l);
    bottom = std::min(bottom, b);
    right = std::max(right, r);
    top = std::max(top, t);
  }
  void Add(const Box& o) {
    // Empty boxes are skipped, so their sentinel corners never pull the union.
    if (!o.empty()) Add(o.left, o.bottom, o.right, o.top);
  }
  bool empty() const { return left > right || bottom > top; }
  void Settle() {
    // {0, 0, -1, -1} makes right - left + 1 and top - bottom + 1 come out as 0 in RastPlan_Extent.
    if (empty()) *this = Box{0, 0, -1, -1};
  }
};

long YResolution(const BITMAPINFOHEADER& h, long x_resolution) {
  // A header without a y resolution falls back to the x resolution.
  return h.biYPelsPerMeter > 0 ? h.biYPelsPerMeter : x_resolution;
}

// Finds a background image's rectangle at the target resolution q: its pixel rectangle, cut by the
// sheet clip, is scaled from the image's resolution and shifted by its position.
Box BackgroundBox(const RasterJob& job, const PasteRecord& r) {
  Box box;
  BITMAPINFOHEADER h{};
  const long res = RastJob_ImageResolution(job, r.path, &h);
  // An unreadable or too-coarse image gives an empty box and takes no part in the extent.
  if (res <= 0 || RastJob_ImageTooCoarse(job, res)) return box;
  const double q = job.resolution;
  const long w = h.biWidth, ht = std::labs(h.biHeight);
  long x0 = 0, y0 = 0, x1 = w - 1, y1 = ht - 1;
  if (SheetClips(job)) {
    // The clip's second pair is its width and height here, as the image
    // stage pastes it.
    const double cx = RastJob_Double(job, 1158 + 237), cy = RastJob_Double(job, 1158 + 245);
    const double cw = RastJob_Double(job, 1158 + 253), ch = RastJob_Double(job, 1158 + 261);
    // Millimetres times pixels per metre times 0.001 gives pixels: cx 10 at 11811 gives 118,
    // counted from the image's position.
    x0 = Round(res * cx * 0.001) - r.x;
    x1 = Round(res * (cx + cw) * 0.001) - r.x;
    y0 = Round(res * cy * 0.001) - r.y;
    y1 = Round(res * (cy + ch) * 0.001) - r.y;
  }
  if (w < 1 || ht < 1) return box;
  // Clamping keeps the clip inside the image, and min/max let a reversed clip still work.
  const long left = std::clamp(std::min(x0, x1), 0L, w - 1), right = std::clamp(std::max(x0, x1), 0L, w - 1);
  const long bottom = std::clamp(std::min(y0, y1), 0L, ht - 1), top = std::clamp(std::max(y0, y1), 0L, ht - 1);
  // The position and the corners are scaled and rounded separately: at res 11811 and q 5906, pixel
  // 100 maps to 50.
  const long px = Round(r.x * q / res), py = Round(r.y * q / res);
  box.Add(Round(left * q / res) + px, Round(bottom * q / res) + py, Round(right * q / res) + px,
          Round(top * q / res) + py);
  return box;
}

Box PastedBox(const RasterJob& job, const PasteRecord& r) {
  Box box;
  const double q = job.resolution;
  // A Meta_Check result of 0 marks a metafile: at q 14173, an x_factor of 100 gives a width of
  // round(1417.3) = 1417.
  if (Meta_Check(r.path) == 0) {
    // Placed as the image stage places the converted bitmap.
    const long left = Round(q * r.x * 0.00001), bottom = Round(q * r.y * 0.00001);
    const long width = Round(q * r.x_factor * 0.001), height = Round(q * r.y_factor * 0.001);
    if (width >= 1 && height >= 1) box.Add(left, bottom, left + width - 1, bottom + height - 1);
    return box;
  }
  BITMAPINFOHEADER h{};
  const long res = RastJob_ImageResolution(job, r.path, &h);
  // A negative height (rows top-down) passes; a zero height does not.
  if (res <= 0 || h.biWidth < 1 || h.biHeight == 0 || RastJob_ImageTooCoarse(job, res)) return box;
  const long yres = YResolution(h, res);
  long x0, y0, x1, y1;
  RastJob_RecordClip(r, h, &x0, &y0, &x1, &y1);
  // x positions scale by the x resolution and y positions by the y resolution.
  const double n = Round(r.x * q / res), o = Round(r.y * q / yres);
  const double sx = r.x_factor, sy = r.y_factor;
  // Corners are truncated toward zero after the factors are applied.
  const auto at = [](double v) { return static_cast<long>(std::trunc(v)); };
  box.Add(at(n + Round(x0 * q / res) * sx), at(o + Round(y0 * q / yres) * sy), at(n + Round(x1 * q / res) * sx),
          at(o + Round(y1 * q / yres) * sy));
  return box;
}

}  // namespace

void RastPlan_Resolution(RasterJob* job, long* device_resolution, RastPlanTrace* trace) {
  long b = *device_resolution;
  // r starts at 11811 only when there are outline texts, and is raised to the highest image x
  // resolution, or 14173 for a metafile.
  long r = job->outlineText ? kOutlineTextResolution : 0;
  int counted = 0;
  bool scaled = false, clipped = false, metafile = false;
  int index = 0;
  std::string path;
  uint8_t ink[3] = {};  // blue, green, red
  for (const PasteRecord& back : job->background) {
    BITMAPINFOHEADER h{};
    if (Bmp_ReadInfoHeader(back.path, &h) != 0) continue;
    r = std::max<long>(r, h.biXPelsPerMeter);
    ++counted;
    clipped = clipped || SheetClips(*job);
    index = 0;
    path = back.path;
    const RasterInk c = RastJob_ImageInk(*job, back, true);
    ink[0] = c.blue, ink[1] = c.green, ink[2] = c.red;
  }
  for (size_t n = 0; n < job->pasted.size(); ++n) {
    const PasteRecord& p = job->pasted[n];
    if (Meta_Check(p.path) == 0) {
      r = std::max(r, kMetafileResolution);
      ++counted;
      metafile = true;
      continue;
    }
    BITMAPINFOHEADER h{};
    if (Bmp_ReadInfoHeader(p.path, &h) != 0) continue;
    ++counted;
    r = std::max<long>(r, h.biXPelsPerMeter);
    scaled = scaled || std::fabs(p.x_factor - 1) > 0.00001 || std::fabs(p.y_factor - 1) > 0.00001;
    if (p.crop_flag == 0 || p.crop_flag == 2) {
      long x0, y0, x1, y1;
      RastJob_RecordClip(p, h, &x0, &y0, &x1, &y1);
      clipped = clipped || x0 != 0 || y0 != 0 || x1 != h.biWidth - 1 || y1 != std::labs(h.biHeight) - 1;
    }
    // Background images keep index 0 and pasted ones n + 1. Only the last readable image's index,
    // path and ink survive, which matters only when counted is 1.
    index = static_cast<int>(n) + 1;
    path = p.path;
    const RasterInk c = RastJob_ImageInk(*job, p, false);
    ink[0] = c.blue, ink[1] = c.green, ink[2] = c.red;
  }
  // With no texts and no readable images, the device resolution is used.
  if (r == 0) r = b;
  // A single image needs exactly one counted image, no texts, no scaling, clip or metafile, and a
  // device at least as fine as the image.
  job->singleImage = counted == 1 && !job->outlineText && !scaled && !clipped && !metafile && b >= r;
  job->singleIndex = job->singleImage ? index : 0;
  job->singlePath = job->singleImage ? path : std::string();
  std::memcpy(job->singleInk, ink, sizeof ink);
  const double scale_x = RastJob_Double(*job, 1744);
  if (job->colourMode == kRastModeCmyk) {
    // r becomes f divided by a whole number: device 14173, scale 1, r 5000 gives g 2, so r becomes
    // 7086. An r above f gives g 1, so r becomes f.
    const long f = static_cast<long>(std::trunc(b * scale_x));
    const long g = std::max(1L, f / r);
    if (r != f / g) {
      r = f / g;
      job->singleImage = false;
      RastPlan_Note(trace, "解像度をプロッタ解像度の整数倍に引き上げました(倍率考慮済み)\n");
    }
  } else if (job->colourMode == kRastModePlain) {
    // Plain mode replaces both r and the device resolution with the scaled device resolution.
    r = static_cast<long>(std::trunc(b * scale_x));
    job->singleImage = false;
    b = r;
  }
  // r is capped by the device resolution and floored at 0.
  job->resolution = static_cast<uint32_t>(std::max(0L, std::min(r, b)));
  *device_resolution = b;
}

// Builds the target's extent at the target resolution: the sheet's frame (values 118 and 126, in
// millimetres) when there are outline texts, unioned with every image box.
void RastPlan_Extent(RasterJob* job) {
  Box target, images;
  const double q = job->resolution;
  if (job->outlineText)
    target.Add(0, 0, Round(q * RastJob_Double(*job, 118) * 0.001), Round(q * RastJob_Double(*job, 126) * 0.001));
  for (PasteRecord& back : job->background) {
    PasteRecord_Terminate(&back);
    images.Add(BackgroundBox(*job, back));
  }
  for (PasteRecord& p : job->pasted) {
    PasteRecord_Terminate(&p);
    images.Add(PastedBox(*job, p));
  }
  target.Add(images);
  target.Settle();
  job->originX = target.left;
  job->originY = target.bottom;
  job->targetWidth = target.right - target.left + 1;
  job->targetHeight = target.top - target.bottom + 1;
  job->imageX = job->imageY = job->imageWidth = job->imageHeight = 0;
  // The image rectangle is stored relative to the target's origin.
  if (images.empty()) return;
  job->imageX = images.left - target.left;
  job->imageY = images.bottom - target.bottom;
  job->imageWidth = images.right - images.left + 1;
  job->imageHeight = images.top - images.bottom + 1;
}
