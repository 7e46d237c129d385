// Planning values the image stage and the stages' material line need.
#pragma once

#include <string>

#include "raster/job/raster_job.h"
#include "raster/params/stage_params.h"

// round(1000 / plotter step), 0 for a step within 0.00001 of 0.
long RastPlan_PlotterResolution(double step_mm);
// The device resolution in pixels per metre: the plotter resolution (from
// the step at record 486) over the divisor at 1565 when that is 1 to 10;
// 11811 when it comes to 0.
long RastPlan_DeviceResolution(const RasterJob& job);
// "<machine>-<dots per inch>-<material number>".
std::string RastPlan_MaterialName(const RasterJob& job, long device_resolution);
// The gamma of list entry n: a stored gamma below 0.01 takes the machine's
// default, below 0.01 again 1; machines 8651 and 8653 in RGB mode multiply
// it by the default gamma of 8652.
double RastPlan_Gamma(const RasterJob& job, int entry);
// Writes this thread's Material.ini copy ("MI<thread>" in the machine's
// temporary folder) with every PrintterProfile of MATERIAL00 to MATERIAL99
// in the program folder, and fills the material line (field 1 is the
// caller's). A missing Material.ini gives an empty copy. False, with no
// copy left, when the copy cannot be made.
bool RastPlan_Material(const RasterJob& job, RastPrmMaterial* out, std::string* why = nullptr);

// Where a pasted image lies in the target, in target pixels with y from the
// bottom: the clip rectangle of a bitmap (clip kinds 0 and 2, negative
// starts raised to 0; else the whole image) placed at (x0 x scale +
// position) x target resolution / image resolution - origin, or a
// metafile's rectangle (position in hundredths of a millimetre, size in
// millimetres). 1 when it overlaps the target, also while the target's
// size, resolution or passes are still 0, and for a bitmap whose header
// cannot be read (its stage fails on it).
int RastCtl_ImageOverlaps(const RasterJob& job, const PasteRecord& record);
// An image's x resolution as the stages use it: its header's, or the
// target's when the header gives none. 0 when the header cannot be read.
long RastJob_ImageResolution(const RasterJob& job, const char* path, BITMAPINFOHEADER* header);
// The largest enlargement of an image a device takes: device pixels per
// image pixel. A bitmap of 35 pixels a metre covers metres of the sheet.
inline constexpr double kRastJobMaxEnlargement = 64;
// How many times an image of `resolution` pixels a metre is enlarged when
// the device puts it out: at the finer of the target's resolution and the
// device's own, since a coarse target (its resolution taken from a coarse
// background) is put out at the device's. 0 for a resolution not above 0.
double RastJob_ImageEnlargement(const RasterJob& job, long resolution);
// Whether such an image is beyond what a device takes: the plan leaves it
// out of the target's extent and the image stage refuses it in words.
bool RastJob_ImageTooCoarse(const RasterJob& job, long resolution);
// The clip rectangle of a bitmap record in image pixels (kinds 0 and 2; any
// other kind the whole image), ordered and limited to the image.
void RastJob_RecordClip(const PasteRecord& record, const BITMAPINFOHEADER& header, long* x0, long* y0, long* x1,
                        long* y1);
