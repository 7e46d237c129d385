/*
 * Chooses the target's colour mode and bit depth and tests whether a plain-mode background image
 * keeps its resolution.
 */
#include "raster/plan/colour_mode.h"

#include <algorithm>

int RastPlan_FormColourMode(const RasterJob& job) {
  const int mid = RastJob_MachineId(job);
  if (mid != 8651 && mid != 8653) return kRastModeRgb;
  switch (RastJob_Byte(job, 1605)) {
    case 1:
    case 4: return kRastModePlain;
    case 3: return kRastModeCmyk;
    default: return kRastModeRgb;
  }
}

bool RastPlan_BackgroundKeepsResolution(long device_resolution, double scale_x, long image_resolution) {
  if (image_resolution <= 0) return false;
  const long d = static_cast<long>(static_cast<double>(device_resolution) * scale_x);
  const long e = std::max(1L, d / image_resolution);
  // For example, 11811 at scale 1 with an image at 5905 gives e = 2 and 11811 / 2 = 5905, so true.
  // With an image at 4000, 5905 is not 4000, so false.
  return image_resolution == d / e;
}

int RastPlan_BitCountFor(const RastPlanColours& colours, int mode, bool* single_image, const char** trace) {
  *trace = nullptr;
  int bits;
  if (colours.needs24 || colours.count > 256) bits = 24;
  else if (colours.count >= 3) bits = 8;
  else if (colours.count == 2) bits = colours.manyColoured ? 8 : 1;
  else bits = 0;
  // Only a 1-bit CMYK target changes here, and single_image is left alone in every other case.
  if (mode == kRastModeCmyk && bits == 1) {
    bits = 8;
    *single_image = false;
    *trace = "1Bit色の時で、CMYK出力 ･･･ 8Bit色にしました\n";
  }
  // Plain mode overrides everything, including 0 and 24.
  if (mode == kRastModePlain) bits = 8;
  return bits;
}
