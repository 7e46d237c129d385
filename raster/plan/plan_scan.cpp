/*
 * Refreshes the job from its drawing. Earlier scan results are cleared, the drawing named in the
 * sheet record is opened, and bits of byte 1522 choose what is gathered: outline-text colours (bit
 * 0) and the background and pasted images (bit 2).
 */
#include <cstring>

#include "drawlib/images/paste_list.h"
#include "maker/drawdb/open_drawing.h"
#include "maker/drawdb/reader.h"
#include "raster/plan/outline_texts.h"
#include "raster/plan/plan.h"

bool RastPlan_ScanImages(RasterJob* job) {
  job->textColours.clear();
  job->background.clear();
  job->pasted.clear();
  job->outlineText = false;
  // One extra zero byte ends the string even when the field fills its full width.
  char path[sizeof job->record.drawing_path + 1] = {};
  std::memcpy(path, job->record.drawing_path, sizeof job->record.drawing_path);
  OdbOpenDrawing drawing(path, false);
  if (!drawing.isOpen()) return false;
  const uint8_t content = RastJob_Byte(*job, 1522);
  if (content & 1) {
    job->textColours = RastPlan_OutlineTextColours(*job, drawing.dbcb());
    // Outline text counts only when some printing text brought a colour.
    job->outlineText = !job->textColours.empty();
  }
  if (content & 4) {
    PasteRecord back{};
    // The background has no paste record of its own; it is built as kind 20, crop -1, unscaled.
    back.kind = 20;
    back.crop_flag = -1;
    back.x_factor = back.y_factor = 1.0;
    char name[257] = {};
    int32_t x = 0, y = 0;
    uint8_t four[4] = {};
    if (ODB_GET_IMAGE_File_Inf2(drawing.dbcb(), name, &x, &y, four) == 0) {
      std::memcpy(back.path, name, sizeof name);
      back.x = x;
      back.y = y;
      back.spare = four[0];
      back.red = four[1];
      back.green = four[2];
      back.blue = four[3];
      PasteRecord_Terminate(&back);
      job->background.push_back(back);
    }
    const int count = ODB_GET_IMAGE_File_PasteCount(drawing.dbcb());
    for (int n = 1; n <= count; ++n) {
      PasteRecord record{};
      // Reading stops at the first failed record and keeps those read before it.
      if (VekDb_PasteRec_Read(drawing.dbcb(), n, &record) < 0) break;
      job->pasted.push_back(record);
    }
  }
  return true;
}
