// The three placements of an image record: raster images through tiles,
// metafiles and STEP/SXF drawings turned by world transform or angle.
// Destinations are device pixels with y growing upwards (the device
// layer's convention); the lower-left corner comes first.
#pragma once

#include "driver/printout/prn_device.h"

// Placement mode bits of the raster drawing.
enum : int {
  kDrvImgSeeThrough = 1 << 20,  // white parts leave the page untouched
  kDrvImgByRegion = 1 << 22,    // see-through through regions, not raster operations
};

struct DrvImgDest {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // lower-left and upper-right corners
  int rotation = 1;                    // 1 none, 2 90, 3 180, 4 270 degrees counter-clockwise
};

// Clip corners in image pixels (rows from the bottom); all four 0: the
// whole image. 0 or a code: 101 not a BMP, 104 a blit failed, 108 a tile
// not loaded, 109 a scale below 0.00001, 110 a turn failed, 117 dithering
// failed, 118 scaling failed.
int DrvImg_PlaceRaster(DrvDevice* dev, const DrvImgDest& dest, const char* bmp, int clip_sx, int clip_sy,
                       int clip_ex, int clip_ey, int mode, int tolerance);
// 0, -2 the metafile could not be played, -3 no world transform.
int DrvImg_PlaceMeta(DrvDevice* dev, const DrvImgDest& dest, const char* path);
// 0, -1 no STEP library, -3 not loaded, -4 no file name, -5 no paper, -6
// not drawn.
int DrvImg_PlaceStep(DrvDevice* dev, const DrvImgDest& dest, const char* path);
