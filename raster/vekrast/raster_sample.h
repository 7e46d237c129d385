// The sample sheet of the raster road: one drawing that sends every kind of
// content through every stage of a raster job, made so that its raster can be
// compared with the monitor's picture of it.
#pragma once

#include <string>

// Where the sample's pieces lie, millimetres on the drawing (y up); the tests
// and the comparison read them from here.
struct RastSampleLayout {
  static constexpr double kFrameWidth = 420, kFrameHeight = 297;  // A3 landscape
  // The 24-bit background: 400 dpi, its lower-left corner at (20, 20).
  static constexpr int kBackPpm = 15748, kBackWidth = 2520, kBackHeight = 1575;  // 160 x 100 mm
  static constexpr double kBackX = 20, kBackY = 20;
  // The 1-bit image with red ink: 300 dpi, 80 x 50 mm at (200, 20).
  static constexpr int kInkPpm = 11811, kInkWidth = 945, kInkHeight = 591;
  static constexpr double kInkX = 200, kInkY = 20;
  // The 8-bit image, 200 dpi, pasted at half its size: 50.8 x 38.1 mm at (300, 30).
  static constexpr int kGreyPpm = 7874, kGreyWidth = 800, kGreyHeight = 600;
  static constexpr double kGreyX = 300, kGreyY = 30, kGreyScale = 0.5;
  // The metafile: 60 x 40 mm at (250, 150).
  static constexpr double kMetaX = 250, kMetaY = 150, kMetaWidth = 60, kMetaHeight = 40;
  // Two 1-bit strips of ink, 100 dpi, 3 mm wide along the frame's bottom and
  // left edges: every band of every pass meets an image, and only such a
  // band gets the drawing's vectors (they are drawn where images were pasted).
  static constexpr int kStripPpm = 3937, kStripLong = 1654, kStripShort = 12;
};

// Writes RASTER.DRW and its images (RBACK.BMP, RINK.BMP, RGREY.BMP,
// RMETA.EMF, RSTRIPX.BMP, RSTRIPY.BMP) into `folder` (a Windows text; made when missing). The drawing
// names its images by full path. False with the reason.
bool VekRast_WriteSample(const std::string& folder, std::string* error);
