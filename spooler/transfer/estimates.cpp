/*
 * Estimates byte counts as uncompressed BMP sizes. Each page's rows are padded to four bytes, a
 * palette of four bytes per colour is added below 24 bits, and the 40- and 14-byte headers come on
 * top. VekDb_ImageBytes sums this over a drawing's main and pasted images, or measures the path
 * itself as an image. VekPrn_RasterBytes applies the same row rule to a 4-bit raster of the frame
 * as the sheet places it on the paper.
 */
#include "spooler/transfer/estimates.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawlib/images/image_type.h"
#include "maker/imagefile/imagefile.h"
#include "spooler/file_size.h"
#include "spooler/printers/frame_on_paper.h"
#include "toolframe/placement/layout.h"

namespace {

// Where the frame lands on the paper (x0, y0, x1, y1, mm); a frame of
// numbers that are not finite lands nowhere.
bool frameOnPaper(const char* path, const VekPrintCondition& sheet, double box[4]) {
  // Summing the four corners lets one isfinite check catch a NaN or infinity in any of them.
  if (!VekPrn_CalcFrameOnPaper(path, &sheet, &box[0], &box[1], &box[2], &box[3])) return false;
  return std::isfinite(box[0] + box[1] + box[2] + box[3]);
}

}  // namespace

double VekImg_BmpBytes(const char* image_path) {
  if (!image_path || !*image_path) return 0;
  int32_t pages = 0;
  if (GetPageCntImageFile(image_path, &pages) != IMGKT_OK || pages < 1) return 0;
  double largest = 0;
  for (int page = 1; page <= pages; ++page) {
    int32_t w = 0, h = 0, bits = 0;
    // A page whose size cannot be read is skipped, so it neither fails the estimate nor counts as
    // zero.
    if (GetImageFileInfoPage(image_path, page, &w, &h, &bits, nullptr, nullptr) != IMGKT_OK) continue;
    // Depths below 24 bits carry 2^bits palette entries; 24 bits or more carry none.
    const double colours = bits < 24 ? std::ldexp(1.0, bits) : 0;
    // Row bytes padded to a multiple of four: 1000 pixels at 1 bit give trunc(1031/32) = 32 words,
    // so 128 bytes; the tiny addition keeps an exact quotient from truncating one lower.
    const double row = std::trunc((static_cast<double>(w) * bits + 31) * 0.03125 + 0.0000000001) * 4;
    largest = std::max(largest, row * h + (colours * 4 + 40) + 14);
  }
  if (pages >= 2) {
    double bytes = 0;
    VekDos_FileSizeInUnits(image_path, 1, &bytes);
    largest += bytes;
  }
  return largest;
}

double VekDb_ImageBytes(const char* drawing_path) {
  if (!drawing_path) return 0;
  VekPasteList* list = VekDb_PasteList_Open(drawing_path);
  // When no paste list opens, the path counts as an image only if Img_CheckUsable1 returns 0.
  if (!list) return Img_CheckUsable1(drawing_path) == 0 ? VekImg_BmpBytes(drawing_path) : 0;
  double total = 0;
  PasteRecord record;
  if (VekDbImg_GetMainImage(list, &record)) total += VekImg_BmpBytes(record.path);
  const int count = VekImg_PasteTotal(list);
  for (int n = 1; n <= count; ++n)
    if (VekDb_PasteList_Get(list, &record, n)) total += VekImg_BmpBytes(record.path);
  VekDb_PasteList_Free(list);
  return total;
}

double VekPrn_RasterBytes(const char* drawing_path, const VekPrintCondition* sheet) {
  if (!drawing_path || !sheet) return 0;
  VekPrintCondition copy;
  std::memcpy(&copy, sheet, sizeof copy);
  // The layout works on the copy, so the caller's sheet stays untouched even when the layout
  // fails.
  if (VekPrn_Layout(&copy) < 1) return 0;
  double box[4];
  if (!frameOnPaper(drawing_path, copy, box)) return 0;
  double width = box[2] - box[0] + 20;
  const double height = box[3] - box[1] + 20;
  const float extra = copy.extra_length;
  if (std::fabs(extra) > 0.00001) width += extra + 1;
  // 23.622 pixels per mm is 600 dpi; an A4 frame plus border, 230 x 317 mm, gives 5433 x 7488
  // pixels.
  const double x_pixels = std::round(width * 23.622);
  const double y_pixels = std::round(height * 23.622);
  const double row = std::trunc((x_pixels * 4 + 31) * 0.03125 + 0.0000000001) * 4;
  // 118 is the 14- and 40-byte headers plus 16 palette entries of 4 bytes for the 4-bit depth.
  return row * y_pixels + 118;
}
