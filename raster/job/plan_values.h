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
