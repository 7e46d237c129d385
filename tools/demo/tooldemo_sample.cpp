// The sample drawing and frame file of `vektooldemo --sample DIR`.
#include <cstring>
#include <vector>

#include "base/devdef/device_def.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/error_text.h"
#include "toolframe/placement/layout.h"
#include "toolframe/printsheet/sheet_path.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/frame/frame_file.h"
#include "tools/demo/tooldemo.h"

namespace {

// Both sheets read this machine's device definition, so the suite root must define it or sheet()
// fails.
constexpr int kSampleMachine = 101;
constexpr double kWidth = 400, kHeight = 280;

// Builds a 400 by 280 drawing of nine segments sharing one registered line attribute and saves it;
// the answer and message are DrawDb_Save's.
bool writeDrawing(const std::string& path, std::string* error) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, kWidth, kHeight);
  DrawDb_SetPen(&d, false, 1, 255, 255, 255, 0.25, 1, 1);
  double pitches[3] = {0, 0, 0};
  const int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
  auto segment = [&](double x1, double y1, double x2, double y2) {
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, line).F64(x1).F64(y1).F64(x2).F64(y2).Bytes());
  };
  // The frame, a cross through its centre and a smaller box: enough to see
  // where the drawing lands and which way up it is.
  segment(0, 0, kWidth, 0);
  segment(kWidth, 0, kWidth, kHeight);
  segment(kWidth, kHeight, 0, kHeight);
  segment(0, kHeight, 0, 0);
  segment(0, kHeight / 2, kWidth, kHeight / 2);
  segment(kWidth / 2, 0, kWidth / 2, kHeight);
  segment(20, 20, 120, 20);
  segment(120, 20, 120, 80);
  segment(120, 80, 20, 20);
  return DrawDb_Save(path, d, error);
}

bool sheet(VekSheetRecord* r, const std::string& drawing, const char* name, int orientation, int number,
           std::string* error) {
  // Zeroing first leaves every field not set below at 0; the strncpy copies at most sizeof p.name
  // - 1 bytes, so the zeroed last byte ends the name.
  std::memset(static_cast<void*>(r), 0, sizeof *r);
  VekSheet_SetDrawingPath(r, drawing.c_str());
  VekSheet_SetSheetName(r, name);
  r->drawing_width = kWidth;
  r->drawing_height = kHeight;
  // Failure stops before the print condition is filled.
  if (!device_machine_read(kSampleMachine, &r->device)) {
    *error = "machine 101 is not defined in the suite root";
    return false;
  }
  VekPrintCondition& p = r->print;
  p.version_first = p.version_second = 300;
  std::strncpy(p.name, name, sizeof p.name - 1);
  p.machine_id = kSampleMachine;
  p.output_code = kVekSheetDrawing;
  VekPaper_SetSeries(&p.paper, 2, orientation, number);
  p.extent_x = kWidth;
  p.extent_y = kHeight;
  p.scale_selection = -3;
  p.placement_state = 2;
  p.enlarge = 2;
  p.shrink = 2;
  p.mirror = 1;
  // The layout runs on the finished condition; any answer but 1 means the sheet cannot be placed.
  if (VekPrn_LayoutCalc(&p, 0, nullptr) != 1) {
    *error = std::string("the sheet ") + name + " cannot be placed";
    return false;
  }
  return true;
}

}  // namespace

// Writes the drawing, then FRAME.WF with two sheets, in dir; the first failure stops the rest with
// its message in error, and files already written stay.
bool ToolDemo_WriteSample(const std::string& dir, std::string* error) {
  const std::string given = dir + "/SAMPLE.DRW";
  std::string drawing, why;
  // The sheets must name the drawing as VekSheet_DrawingPathFor forms it, so the drawing is saved
  // under that name rather than under given.
  if (!VekSheet_DrawingPathFor(given.c_str(), &drawing, &why)) {
    *error = why + ": " + Kernel_UserPath(given.c_str());
    return false;
  }
  if (!writeDrawing(drawing, error)) return false;
  std::vector<VekSheetRecord> records(2);
  if (!sheet(&records[0], drawing, "SAMPLE A3", 2, 3, error)) return false;
  if (!sheet(&records[1], drawing, "SAMPLE A4", 1, 4, error)) return false;
  if (!FrameExeFile_Write((dir + "/FRAME.WF").c_str(), records.data(), 2)) {
    *error = "cannot write " + dir + "/FRAME.WF";
    return false;
  }
  return true;
}
