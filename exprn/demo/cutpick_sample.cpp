/*
 * Builds the files a scripted cut or pick runs on. The sample drawing is written at the path the
 * sheet layer gives for CUTPICK.DRW and copied beside it as SELF.C01. Three frame files then go
 * into that drawing's folder, each holding one sheet record from CutPickSample_Sheet: the front
 * and back frames name the drawing, the self frame names the copy, and only the back frame has its
 * mirror set.
 */
#include "exprn/demo/cutpick_sample.h"

#include <cstring>

#include "base/devdef/device_def.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/path_split.h"
#include "toolframe/dos_files.h"
#include "toolframe/placement/layout.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/sheet_path.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/printsheet/sheet_versions.h"
#include "tools/cut/sample/cut_sample.h"
#include "tools/frame/frame_file.h"

void CutPickSample_Sheet(const char* drawing, bool back, VekSheetRecord* out) {
  VekSheetRecord& r = *out;
  // Zeroing first leaves every field that the defaults and setters below do not touch at zero.
  std::memset(&r, 0, sizeof r);
  device_machine_read(kCutPickMachine, &r.device);
  VekPrintCondition& p = r.print;
  VekPrn_SheetDefaults(kVekSheetDrawing, &p);
  // Set after the defaults, so these values override whatever VekPrn_SheetDefaults wrote there.
  p.output_code = kVekSheetDrawing;
  p.machine_id = kCutPickMachine;
  VekPaper_SetSeries(&p.paper, kVekPaperKindA, 2, 3);
  p.extent_x = 300;
  p.extent_y = 100;
  for (int n = 1; n <= 10; ++n) VekPrn_PenRow(&p, n)->holder_kind = static_cast<int16_t>(n <= 4 ? 0 : -1);
  VekPrnBlockPens& pens = p.block.body.pens;
  pens.pen_table_count = 4;
  // Pens are numbered from 1 while pen_table is indexed from 0, hence n - 1.
  for (int n = 1; n <= 4; ++n) {
    pens.pen_table[n - 1].pen = static_cast<int16_t>(n);
    pens.pen_table[n - 1].vek_pen = static_cast<int16_t>(n);
  }
  // No layer pens and no group pen bits, so the four-row pen table is the only pen mapping.
  pens.layer_pen_count = 0;
  std::memset(p.group_pen_use_bits, 0, sizeof p.group_pen_use_bits);
  // Runs once paper, extent and pens are set; the mirror below is set only after it.
  VekPrn_Layout(&p);
  if (back) p.mirror = 2;
  VekSheet_SetDrawingPath(&r, drawing);
  VekSheet_SetSheetName(&r, "CUTPICK");
}

bool CutPickSample_Write(const std::string& folder, std::string* error) {
  const std::string given = folder + "/CUTPICK.DRW";
  std::string drawing, why;
  // On refusal the message pairs the reason with the user form of the path as given, not the
  // resolved one.
  if (!VekSheet_DrawingPathFor(given.c_str(), &drawing, &why)) {
    *error = why + ": " + Kernel_UserPath(given.c_str());
    return false;
  }
  // Files go beside the resolved drawing, which may differ from folder; names are appended to dir
  // directly.
  const std::string dir = Path_Folder(drawing), self = dir + "SELF.C01";
  if (!CutSample_Write(drawing, error)) return false;
  if (!VekDos_CopyFile(drawing.c_str(), self.c_str())) {
    *error = "cannot copy the sample to " + folder + "/SELF.C01";
    return false;
  }
  // Each drawing member refers to a local string and lives only within this function.
  const struct {
    const char* name;
    const std::string& drawing;
    bool back;
  } frames[] = {{"FRAME.WF", drawing, false}, {"BACK.WF", drawing, true}, {"SELF.WF", self, false}};
  for (const auto& f : frames) {
    VekSheetRecord record;
    CutPickSample_Sheet(f.drawing.c_str(), f.back, &record);
    // One record per frame file; a failure leaves frames written earlier in place.
    if (!FrameExeFile_Write((dir + f.name).c_str(), &record, 1)) {
      *error = "cannot write " + folder + "/" + f.name;
      return false;
    }
  }
  return true;
}
