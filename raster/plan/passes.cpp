/*
 * Sizes a raster job's passes and cuts its target into the band of one pass.
 * RastPlan_TargetFileBytes measures the target as a BMP file. RastPlan_PassSize turns that measure
 * into a per-pass kilobyte size, spread over the processors and capped by physical memory.
 * RastPlan_Passes takes that size and the placement's rotation code, sets the pass count and pass
 * dimensions, and shrinks the job's target, origin and image rectangle to band job->pass.
 */
#include "raster/plan/passes.h"

#include <algorithm>
#include <cmath>

#include "platform/kernel/memory.h"
#include "platform/kernel/system.h"

namespace {

// Radians within which an angle counts as an exact quarter turn.
constexpr double kAngleTolerance = 0.00001;

// round half away from zero
long RoundAway(double v) { return static_cast<long>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Cuts [start, start + length) to [0, limit).
void Limit(long* start, long* length, long limit) {
  // The end is taken before start is clamped, so a negative start shortens the length: start -2,
  // length 10, limit 100 gives start 0, length 8.
  long end = *start + *length;
  *start = std::max(0L, *start);
  end = std::min(end, limit);
  *length = std::max(0L, end - *start);
}

}  // namespace

unsigned long long RastPlan_TargetFileBytes(long width, long height, int bits) {
  if (width <= 0 || height <= 0 || bits <= 0) return 0;
  // Rows are padded to whole 32-bit words: width 10 at 1 bit gives (10 + 31) / 32 = 1 word, 4
  // bytes.
  const unsigned long long row = ((static_cast<unsigned long long>(width) * static_cast<unsigned>(bits) + 31) / 32) * 4;
  // Four bytes per palette entry: 8 bits gives 256 entries, 1024 bytes.
  const unsigned long long palette = bits < 24 ? 4ull << bits : 0;
  // 54 is the 14-byte file header plus the 40-byte info header.
  return 54 + palette + row * static_cast<unsigned long long>(height);
}

long RastPlan_PassSize(const RasterJob& job, long device_resolution, long* device_kb) {
  // k is at least 1, so the later divisions by kd and the k / kd rescaling never divide by zero.
  const long k =
      std::max(1LL, static_cast<long long>(RastPlan_TargetFileBytes(job.targetWidth, job.targetHeight, job.bitCount) / 1024));
  long kd = k;
  if (job.colourMode == 2 && job.resolution > 0 && job.bitCount > 0) {
    const double scale = RastJob_Double(job, 1744);
    const double ratio = static_cast<double>(device_resolution) / job.resolution * scale;
    // Area grows with the square of the resolution ratio, and 8 / bitCount restates it at one byte
    // per pixel: device 14173, resolution 7087, scale 1, k 1000, 8 bits gives about 4000.
    kd = std::max(1L, RoundAway(ratio * ratio * static_cast<double>(k) * 8 / job.bitCount));
  }
  if (device_kb) *device_kb = kd;

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const long n = std::max<long>(1, info.dwNumberOfProcessors);
  // c is the number of whole maximum-size passes and d is c's remainder over the processor count.
  // Example with kd 50000 and n 4: c 2, d 2, m 4, size trunc(50003 / 4 + 0.05) = 12500.
  const long c = kd / kRastPlanMaxPassKb, d = c % n;
  long size;
  if (d == 0 && kd % kRastPlanMaxPassKb == 0) {
    size = kRastPlanMaxPassKb;
  } else {
    // Whole rounds of n passes: the smallest multiple of n at or above c + 1.
    const long m = c == 0 ? n : c - d + n;
    size = static_cast<long>(std::trunc(static_cast<double>(kd + m - 1) / m + 0.05));
  }
  // Back to the target's own kilobytes.
  size = std::max(1L, RoundAway(static_cast<double>(size) * k / kd));

  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  if (GlobalMemoryStatusEx(&memory)) {
    // 0.00029296875 is 0.3 / 1024, so bytes of memory become three tenths in kilobytes, shared by
    // n processors.
    const double limit = static_cast<double>(memory.ullTotalPhys) * 0.00029296875 / n;
    if (limit < size) size = std::max(1L, static_cast<long>(limit));
  }
  return size;
}

int RastPlan_RotationCode(double radians) {
  // There is no wrapping, so -π/2 or 2π gives 0.
  for (int code = 1; code <= 4; ++code)
    if (std::fabs(radians - (code - 1) * M_PI / 2) <= kAngleTolerance) return code;
  return 0;
}

bool RastPlan_Passes(RasterJob* job, long size_kb) {
  const long width = job->targetWidth, height = job->targetHeight, bits = job->bitCount;
  // Nothing to raster: planning must not divide by the empty size.
  if (width <= 0 || height <= 0 || bits <= 0 || size_kb <= 0) return false;
  const int code = RastPlan_RotationCode(RastJob_Double(*job, 1736));
  // Codes 1 and 3 (0 and 180 degrees) cut bands along x, into columns; codes 2 and 4 cut them
  // along y.
  const bool columns = code == 1 || code == 3;
  long pass_length, total;
  if (code == 0) {
    pass_length = columns ? width : height;
    total = 1;
  } else {
    const long across = columns ? height : width, along = columns ? width : height;
    // The result is floor + 1, never 0, so the division below is sound: 1000 KB, 8 bits, across
    // 1000 gives 8200000 / 8000 = 1025.
    const long long per_pass = (static_cast<long long>(size_kb) * 8192 + bits * across) / (bits * across);
    pass_length = static_cast<long>(per_pass);
    // This is a ceiling division: along 3000 with length 1025 gives 3 passes.
    total = (along + pass_length - 1) / pass_length;
  }
  const long p = job->pass;
  if (p > total) {
    job->totalPasses = job->passWidth = job->passHeight = 0;
    return false;
  }
  job->totalPasses = total;
  job->passWidth = columns || code == 0 ? pass_length : width;
  job->passHeight = columns || code == 0 ? height : pass_length;
  if (code == 0 || p <= 0) return true;  // one pass of the whole target, or no bands

  const long along = columns ? width : height;
  long start, length = pass_length;
  if (code == 1 || code == 4) {
    // Codes 1 and 4 count from the near side: pass 3 starts at 2050 and keeps 3000 - 2050 = 950
    // pixels.
    start = (p - 1) * pass_length;
    length = std::min(pass_length, along - start);
  } else {  // counted from the far side
    // For pass 3 here the start is 3000 - 3075 = -75, so the length becomes 950 and the start 0.
    start = along - p * pass_length;
    if (start <= 0) {
      length += start;
      start = 0;
    }
  }
  if (job->colourMode == 1) {
    // Mode 1 bands grow by two pixels, reaching back toward the near side for codes 2 and 3; Limit
    // then trims them at the target's edges.
    length += 2;
    if (code == 2 || code == 3) start -= 2;
  }
  Limit(&start, &length, along);

  // These references pick the axis the bands are cut along, so a single piece of code serves both
  // directions.
  long& origin = columns ? job->originX : job->originY;
  long& image_at = columns ? job->imageX : job->imageY;
  long& image_len = columns ? job->imageWidth : job->imageHeight;
  origin += start;
  // The image rectangle is intersected with the band and re-expressed relative to the band's
  // start.
  const long image_start = std::max(image_at, start), image_end = std::min(image_at + image_len, start + length);
  if (image_end > image_start) {
    image_at = image_start - start;
    image_len = image_end - image_start;
  } else {
    // When the image misses this band, all four image fields are cleared.
    job->imageX = job->imageY = job->imageWidth = job->imageHeight = 0;
  }
  (columns ? job->targetWidth : job->targetHeight) = length;
  return true;
}
