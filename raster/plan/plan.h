// Planning one pass of a raster job: from the sheet record, the drawing and
// its images, the colour mode, bit count and resolution of the target
// bitmap, its extent on the sheet, the band of this pass, the disk check,
// and the target bitmap itself.
#pragma once

#include <string>
#include <vector>

#include "raster/job/plan_values.h"
#include "raster/job/raster_job.h"

inline constexpr int kRastPlanNoDatabase = 9;  // the drawing could not be opened
inline constexpr int kRastPlanFailed = 3;      // no such pass, nothing to raster, or no target
inline constexpr int kRastPlanLastPass = 0;
inline constexpr int kRastPlanMorePasses = 99;

// The largest enlargement of an image a device takes (device pixels per
// image pixel, raster/job plan_values.h). An image beyond it is no part of
// the target's extent, and the image stage refuses it in words: its passes
// are never planned.
inline constexpr double kRastPlanMaxEnlargement = kRastJobMaxEnlargement;

// Planning's trace lines, in order, for the caller that wants them (each
// also goes to the debug trace).
using RastPlanTrace = std::vector<std::string>;

// Plans pass job->pass and, unless the machine's stop flag is set, makes
// the target (none when there is nothing to raster in this band): 9 after
// the database box, 3, 0 for the last pass, 99 when more follow.
int RastPlan_Plan(RasterJob* job, RastPlanTrace* trace = nullptr);

// The drawing's outline-text colours (when the sheet prints vectors), its
// background image and its pasted images (when it prints images) into the
// job. False when the drawing cannot be opened.
bool RastPlan_ScanImages(RasterJob* job);

// The colour mode the sheet and its images give (the single-background
// switch to CMYK traced) before the bit count.
int RastPlan_ColourMode(const RasterJob& job, long device_resolution, RastPlanTrace* trace = nullptr);

// The target's bit count from the colours gathered into job->palette (white
// first when vectors or several images take part, the outline-text colours,
// the palettes of the images that overlap the target): 0, 1, 8 or 24.
int RastPlan_BitCount(RasterJob* job, RastPlanTrace* trace = nullptr);

// The target resolution in pixels per metre, capped by the device's, and
// the single-image flag (index and path with it). Plain mode takes the
// device resolution times the placement's scale, which becomes the device
// resolution too: *device_resolution is updated.
void RastPlan_Resolution(RasterJob* job, long* device_resolution, RastPlanTrace* trace = nullptr);

// The target's origin, width and height on the sheet at the target
// resolution (the union of the frame, when there are outline texts, and
// every image a device can take: see kRastPlanMaxEnlargement) and the
// images' rectangle inside it; sizes 0 for nothing.
void RastPlan_Extent(RasterJob* job);

// Makes the target bitmap of the planned band: the disk check (box "ﾗｽﾀ出力
// ｴﾗｰ" with the drive, free and needed megabytes), the rotation check (a
// quarter turn only, else the box), the margins of CMYK mode, and either a
// copy of the single image or a new white bitmap. device_kb: the pass size
// at device resolution. True when made, or when there is nothing to make
// (a size, resolution or bit count of 0); false after a box or a failure,
// with no target file left.
bool RastPlan_CreateTarget(RasterJob* job, long device_kb, RastPlanTrace* trace = nullptr);
