/*
 * Derives a raster job's resolutions in pixels per metre, its image enlargement, material name and
 * gamma from its machine bytes.
 */
#include "raster/job/plan_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/machines/machine_ids.h"

// A step of 0.05 mm gives 20000. A step within 0.00001 of zero gives 0.
long RastPlan_PlotterResolution(double step_mm) {
  if (std::fabs(step_mm) <= 0.00001) return 0;
  return std::lround(1000 / step_mm);
}

long RastPlan_DeviceResolution(const RasterJob& job) {
  const long plotter = RastPlan_PlotterResolution(RastJob_Float(job, 486));
  const int divisor = RastJob_Int16(job, 1565);
  // A divisor of 1 to 10 divides with halves rounded up, so 20000 / 3 gives 6667. A zero result
  // falls back to 11811.
  const long device = divisor >= 1 && divisor <= 10 ? static_cast<long>(plotter / static_cast<double>(divisor) + 0.5)
                                                    : plotter;
  return device == 0 ? 11811 : device;
}

double RastJob_ImageEnlargement(const RasterJob& job, long resolution) {
  if (resolution <= 0) return 0;
  const double finer = std::max<double>(job.resolution, RastPlan_DeviceResolution(job));
  return finer / resolution;
}

bool RastJob_ImageTooCoarse(const RasterJob& job, long resolution) {
  return RastJob_ImageEnlargement(job, resolution) > kRastJobMaxEnlargement;
}

std::string RastPlan_MaterialName(const RasterJob& job, long device_resolution) {
  char name[80];
  // Converted to pixels per inch and rounded: machine 8651, resolution 11811 and material 3 give
  // 8651-300-3.
  std::snprintf(name, sizeof name, "%ld-%ld-%ld", static_cast<long>(RastJob_MachineId(job)),
                static_cast<long>(std::trunc(device_resolution * 0.0254 + 0.5)),
                static_cast<long>(RastJob_MaterialNumber(job)));
  return name;
}

double RastPlan_Gamma(const RasterJob& job, int entry) {
  const int mid = RastJob_MachineId(job);
  double gamma = RastJob_ImageSettings(job, entry).gamma;
  if (gamma < 0.01) gamma = VekDev_DefaultGamma(mid);
  if (gamma < 0.01) gamma = 1;
  // A missing gamma falls back to the machine's default, then to 1. Machines 8651 and 8653 in
  // colour mode 1 are also multiplied by 8652's default.
  if ((mid == 8651 || mid == 8653) && job.colourMode == 1) gamma *= VekDev_DefaultGamma(8652);
  return gamma;
}
