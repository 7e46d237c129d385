/*
 * Places one IMAGE record on the open page. It requires a quarter turn, turns the record's
 * rectangle in 1/100 mm, converts it to device pixels and chooses see-through drawing once filled
 * outlines exist. It then hands off by file kind to the metafile, STEP/SXF or raster placement.
 * Raster kinds other than BMP first become a temporary BMP of the record's page, removed after
 * drawing. Success marks the page as having content, which DrvOut_PageChange needs before it moves
 * to a new page.
 */
#include "driver/printout/prn_images.h"

#include <algorithm>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/images/image_type.h"
#include "driver/printout/prn_image_parts.h"
#include "driver/printout/prn_output.h"
#include "driver/printout/prn_util.h"
#include "maker/imagefile/imagefile.h"
#include "maker/settings/settings.h"
#include "platform/kernel/files.h"

namespace {

// The placement rectangle (1/100 mm, y up) turned about its first corner:
// lower-left and upper-right corners of what the turned image covers.
void TurnedRect(const PmpImageRecord& rec, double* x1, double* y1, double* x2, double* y2) {
  double sx = rec.offsetSX, sy = rec.offsetSY, ex = rec.offsetEX, ey = rec.offsetEY;
  switch (rec.kakudoId) {
    // For example, with start (0, 0) and end (100, 50), a 90° turn covers (−50, 0) to (0, 100).
    case 2: *x1 = sx - (ey - sy), *y1 = sy, *x2 = sx, *y2 = sy + (ex - sx); break;
    // A half turn mirrors the end corner through the start corner.
    case 3: *x1 = 2 * sx - ex, *y1 = 2 * sy - ey, *x2 = sx, *y2 = sy; break;
    case 4: *x1 = sx, *y1 = sy - (ex - sx), *x2 = sx + (ey - sy), *y2 = sy; break;
    default: *x1 = sx, *y1 = sy, *x2 = ex, *y2 = ey; break;
  }
}

int PlaceRasterFile(const DrvOutState& s, const PmpImageRecord& rec, int type, const DrvImgDest& dest, int mode,
                    std::string* why) {
  DrvDevice* dev = s.device;
  std::string bmp = rec.fileName, temporary;
  if (type != IMG_TYPE_BMP) {
    char folder[MAX_PATH], name[MAX_PATH];
    if (!VekIni_GetTmpDir(s.machineId, folder) || VekFile_MakeTempName(folder, "", "___", name) != 0) {
      *why = "no temporary bitmap can be made in the machine's temporary folder";
      return 1;
    }
    temporary = name;
    // Page numbers below 1 are taken as the first page.
    const int page = rec.pageNo < 1 ? 1 : rec.pageNo;
    if (const int code = ImageHenkanPageBMP(rec.fileName, name, page); code != 0) {
      // The temporary name is removed even when conversion fails.
      DeleteFile(name);
      *why = "page " + std::to_string(page) + " cannot be converted to a bitmap (image library " +
             std::to_string(code) + ")";
      return 1;
    }
    bmp = temporary;
  }
  int rc = DrvImg_PlaceRaster(dev, dest, bmp.c_str(), rec.clipSX, rec.clipSY, rec.clipEX, rec.clipEY, mode,
                              rec.seeThroughRange);
  // The temporary BMP is deleted whether or not drawing succeeded.
  if (!temporary.empty()) DeleteFile(temporary.c_str());
  if (rc != 0) *why = "the bitmap cannot be drawn (" + std::to_string(rc) + ")";
  return rc;
}

}  // namespace

int DrvImg_Place(DrvOutState& s, const PmpImageRecord& rec, std::string* why) {
  // With no open device the record counts as placed.
  if (!s.device) return 0;
  std::string unused;
  if (!why) why = &unused;
  if (rec.kakudoId < 1 || rec.kakudoId > 4) {
    DbgPrt_Printf("回転角が９０度毎ではありません。ﾗｽﾀｰを張り付けることができません\n");
    *why = "its turn (KAKUDO_ID " + std::to_string(rec.kakudoId) + ") is no multiple of 90 degrees";
    return 1;
  }
  double x1, y1, x2, y2;
  TurnedRect(rec, &x1, &y1, &x2, &y2);
  // This sets the device's current colour, the colour one-bit rasters draw in.
  DrvDev_SetColour(s.device, rec.colour.red, rec.colour.green, rec.colour.blue);
  DrvImgDest dest;
  dest.rotation = rec.kakudoId;
  // Taking min and max makes x1, y1 the lower-left corner, as DrvImgDest expects.
  dest.x1 = DrvOut_ToPixelsX(s, std::min(x1, x2)), dest.x2 = DrvOut_ToPixelsX(s, std::max(x1, x2));
  dest.y1 = DrvOut_ToPixelsY(s, std::min(y1, y2)), dest.y2 = DrvOut_ToPixelsY(s, std::max(y1, y2));
  // See-through once filled outlines are on the page, by regions in PDF mode.
  int mode = 0;
  if (s.outlineFilled) mode = kDrvImgSeeThrough | (s.pdfMode ? kDrvImgByRegion : 0);
  // A file that is not there is named as such, not taken for a drawing
  // kind the stage does not know.
  if (GetFileAttributes(rec.fileName) == INVALID_FILE_ATTRIBUTES) {
    *why = "the file cannot be found";
    return 1;
  }
  int type = Img_QueryType(rec.fileName);
  int rc = 0;
  if (type == IMG_TYPE_META) {
    rc = DrvImg_PlaceMeta(s.device, dest, rec.fileName);
    if (rc != 0) *why = "the metafile cannot be played (" + std::to_string(rc) + ")";
  } else if (type == IMG_TYPE_UNKNOWN) {
    rc = DrvImg_PlaceStep(s.device, dest, rec.fileName);
    if (rc != 0)
      *why = "neither an image, a metafile nor a STEP/SXF drawing the stage reads (" + std::to_string(rc) + ")";
  } else {
    rc = PlaceRasterFile(s, rec, type, dest, mode, why);
  }
  // Each placer's own code collapses to 1; only the words in *why keep the detail.
  if (rc != 0) return 1;
  s.pageHasContent = 1;
  return 0;
}
