// Cutting a raster job's target into passes (bands) that fit the computer:
// how large one pass may be, and which band of the target pass p makes.
#pragma once

#include "raster/job/raster_job.h"

// The largest pass one processor handles: 19614 kilobytes, measured at
// device resolution in CMYK mode.
inline constexpr long kRastPlanMaxPassKb = 19614;

// Bytes of the target as a BMP file: 54, the palette's room (2^bits
// entries below 24 bits) and the rows. 0 for a zero size or bit count.
unsigned long long RastPlan_TargetFileBytes(long width, long height, int bits);

// The pass size in target kilobytes for the job's target (width, height,
// bit count, resolution, colour mode), spread over the processors this
// process may use and cut to three tenths of the physical memory per
// processor; at least 1. *device_kb receives the size measured at device
// resolution (CMYK mode; else the target's kilobytes), which the disk
// check adds.
long RastPlan_PassSize(const RasterJob& job, long device_resolution, long* device_kb = nullptr);

// The rotation code of a placement angle in radians: 1 to 4 within 0.00001
// of 0, 90, 180 and 270 degrees, 0 for any other angle.
int RastPlan_RotationCode(double radians);

// Plans pass job->pass of the job's target with passes of size_kb
// kilobytes, bands cut across the direction the placement's rotation
// (record 1736) prints in: the total of passes, the pass width and height,
// and the target, its origin and the image rectangle cut to the band. In
// RGB mode bands are two pixels longer so neighbours overlap. Any other
// rotation makes one pass of the whole target. False, planning nothing, for
// a zero width, height or bit count (nothing to raster) or a pass beyond
// the total (the total and pass sizes then 0).
bool RastPlan_Passes(RasterJob* job, long size_kb);
