/*
 * Gives the part size one sheet holds, in millimetres: each side of the paper clipped to the
 * matching side of the machine's drawable area, keeping the paper's orientation.
 */
#include "tools/autodiv/divi_offset.h"

#include <algorithm>

#include "base/devdef/device_def.h"
#include "toolframe/placement/paper_sizes.h"

void VekDraw_DiviOffsetGet(int machine_id, const VekPaperDesc* paper, double* out_width, double* out_height) {
  double width = 0.0, height = 0.0;
  // VekPrn_PaperSize fills height before width. A null paper, a failed lookup, or a side not above
  // 0 (NaN included) gives 0 x 0.
  if (!paper || !VekPrn_PaperSize(paper, &height, &width) || !(width > 0.0) || !(height > 0.0)) {
    width = height = 0.0;
  } else {
    VekDeviceDef def;
    // An unreadable definition, or one without a positive area, leaves the paper's size as it is.
    if (device_machine_read(machine_id, &def)) {
      const double aw = VekDevDef_PaperWidthMm(&def), ah = VekDevDef_PaperHeightMm(&def);
      if (aw > 0.0 && ah > 0.0) {
        const double area_long = std::max(aw, ah), area_short = std::min(aw, ah);
        const double paper_long = std::max(width, height), paper_short = std::min(width, height);
        // For a 1189 x 841 paper on a 1000 x 800 area: long side = min(1189, 1000) = 1000, short
        // side = min(841, 800) = 800. The paper is landscape, so the result is 1000 x 800.
        const double part_long = std::min(paper_long, area_long), part_short = std::min(paper_short, area_short);
        if (width >= height) {
          width = part_long;
          height = part_short;
        } else {
          width = part_short;
          height = part_long;
        }
      }
    }
  }
  if (out_width) *out_width = width;
  if (out_height) *out_height = height;
}
