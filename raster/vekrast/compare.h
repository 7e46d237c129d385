// `vekrast compare`: the RTL files of a raster job against the monitor's
// render of the sheet's drawing, at the raster's resolution and placement.
#pragma once

#include <string>

#include "raster/vekrast/compare_core.h"
#include "toolframe/printsheet/sheet_record.h"

// The raster's pixels per metre: the RTL files give only rounded dots per
// inch, which would let a page drift by pixels. The resolutions planning
// can give that round to `dpi` are tried first (the device's and the scaled
// device's whole fractions), else dpi / 0.0254.
long VekRast_RasterResolution(const VekSheetRecord& record, long dpi);

// The paper pixel (y up) that a drawing point in millimetres lands on under
// the record's placement at `ppm` raster pixels per metre.
class VekRastPaperMap {
 public:
  VekRastPaperMap(const VekSheetRecord& record, long ppm);
  void Pixel(double x, double y, long* px, long* py) const;

 private:
  double xx_, xy_, x0_, yx_, yy_, y0_;
};

// Decodes OUTDIR's P1.RTL, P2.RTL ... and renders the drawing of OUTDIR's
// record (kVekRastRecordFile). With `misses_png` (native path) also writes
// the render's picture of the misses: images pale, the render's ink grey,
// image pixels that differ orange, the render's ink the raster lacks red,
// the raster's ink the render lacks blue. False with the reason in words (no
// RTL files, no record, a file that does not decode, a renderer that does
// not start, the picture not written).
bool VekRast_Compare(const std::string& outdir, RastCompareResult* result, std::string* why,
                     const std::string& misses_png = "");
