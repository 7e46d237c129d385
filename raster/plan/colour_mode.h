// The colour mode and bit depth of a raster job's target, from what the
// sheet asks and the colours its images and outline texts bring.
#pragma once

#include <cstddef>

#include "raster/job/raster_job.h"

inline constexpr int kRastModeRgb = 1, kRastModeCmyk = 2, kRastModePlain = 3;

// The mode the sheet asks: machines 8651 and 8653 by the output form (record
// byte 1605: 1 and 4 plain, 3 CMYK, else RGB); every other machine RGB.
int RastPlan_FormColourMode(const RasterJob& job);

// Whether a single background image in plain mode can go out unresampled:
// with d = trunc(device resolution x scale x) and e = max(1, d / image
// resolution) in whole pixels per metre, the image's resolution is d / e.
// Such a sheet goes out in CMYK mode instead.
bool RastPlan_BackgroundKeepsResolution(long device_resolution, double scale_x, long image_resolution);

// What planning knows of the target's colours when it picks the depth.
struct RastPlanColours {
  size_t count = 0;           // distinct colours gathered (white first when vectors or several images)
  bool manyColoured = false;  // an image palette of more than two entries took part
  bool needs24 = false;       // a 24-bit image or an overlapping metafile
};

// The target's bit count: 24 for needs24 or more than 256 colours, 8 for 3
// to 256 (and for exactly two in a many-coloured job, where the two
// colours need not be a 1-bit image's), 1 for two, 0 for one or none (there
// is nothing to raster). CMYK makes 1 into 8 and clears *single_image;
// plain mode is always 8. *trace receives the line to trace, or null.
int RastPlan_BitCountFor(const RastPlanColours& colours, int mode, bool* single_image, const char** trace);
